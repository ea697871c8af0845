// The five-star count on exact decimals.
//
// Whether n ratings of 5 reach E is the sign of
//   5·n − E·n − C·E + C·S  (that is, n·(5 − E) − C·(E − S)),
// a sum of four terms, each an integer mantissa times a power of ten, whose
// sign `SignOfSum` finds exactly, however far apart their exponents lie.
// The least n is then found by bisection over the 64-bit range; the test
// rises with n, because 5 − E > 0 there.
//
// Texts of ordinary length take a shorter road first: scaled by one power of
// ten to whole numbers below 10^18, the three values give the least n as one
// quotient on 128-bit integers (see `FiveStarsNeededFixedWidth`).
#include "ratings/five_star.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "ratings/big_number.h"
#include "ratings/five_star_paths.h"
#include "text/numbers.h"

namespace dsr {

namespace {

ExactDecimal Whole(std::string digits) {
  ExactDecimal d;
  d.digits = std::move(digits);
  return d;
}

// The three values as whole numbers at one scale: value × 10^scale.
struct ScaledValues {
  std::int64_t s = 0, c = 0, e = 0;
  int scale = 0;
};

constexpr int kMaxScaledDigits = 18;  // every scaled value below 10^18
constexpr int kMaxScale = 18;         // 10^scale <= 10^18

// The values scaled by the least power of ten that makes all three whole, or
// nothing when that power exceeds 10^18 or a scaled value reaches 10^18.
std::optional<ScaledValues> ScaleToWhole(const ExactDecimal& s, const ExactDecimal& c,
                                         const ExactDecimal& e) {
  const ExactDecimal* values[] = {&s, &c, &e};
  int scale = 0;
  for (const ExactDecimal* v : values) {
    if (v->digits.empty()) continue;  // zero
    if (v->exponent < -kMaxScale || v->exponent > kMaxScaledDigits) return std::nullopt;
    scale = std::max(scale, static_cast<int>(-v->exponent));
  }
  std::int64_t scaled[3] = {};
  for (int i = 0; i < 3; ++i) {
    const ExactDecimal& v = *values[i];
    if (v.digits.empty()) continue;
    const std::int64_t shift = v.exponent + scale;  // >= 0
    if (static_cast<std::int64_t>(v.digits.size()) + shift > kMaxScaledDigits) return std::nullopt;
    std::int64_t m = 0;
    for (const char d : v.digits) m = m * 10 + (d - '0');
    for (std::int64_t k = 0; k < shift; ++k) m *= 10;
    scaled[i] = v.negative ? -m : m;
  }
  return ScaledValues{scaled[0], scaled[1], scaled[2], scale};
}

}  // namespace

bool FitsFixedWidth(const ExactDecimal& score, const ExactDecimal& raterCount,
                    const ExactDecimal& expected) {
  return ScaleToWhole(score, raterCount, expected).has_value();
}

// With S = s/10^k, C = c/10^k and E = e/10^k, n·(5 − E) >= C·(E − S) is, times
// 10^2k, n·(5·10^k − e)·10^k >= c·(e − s). Within the bound (|s|, |c|, |e| <
// 10^18, 10^k <= 10^18) and in the last case (0 < e < 5·10^k, c > 0, s < e):
//   c·(e − s) < 10^18 · (5·10^18 + 10^18) = 6·10^36,
//   (5·10^k − e)·10^k < 5·10^18 · 10^18 = 5·10^36,
// both below 2^127 > 1.7·10^38, so neither product overflows, and the least
// n is the quotient rounded up.
std::optional<std::int64_t> FiveStarsNeededFixedWidth(const ExactDecimal& score,
                                                      const ExactDecimal& raterCount,
                                                      const ExactDecimal& expected) {
  const ScaledValues v = *ScaleToWhole(score, raterCount, expected);
  std::int64_t unit = 1;
  for (int k = 0; k < v.scale; ++k) unit *= 10;
  const std::int64_t five = 5 * unit;  // <= 5·10^18 < 2^63

  if (v.e <= 0) return 0;
  if (v.c > 0 && v.s >= v.e) return 0;
  if (v.e >= five) return std::nullopt;
  if (v.c < 0) return std::nullopt;
  if (v.c == 0) return 1;

  const __int128 shortfall = static_cast<__int128>(v.c) * (static_cast<__int128>(v.e) - v.s);
  const __int128 perRating = static_cast<__int128>(five - v.e) * unit;
  const __int128 n = (shortfall + perRating - 1) / perRating;
  if (n > std::numeric_limits<std::int64_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(n);
}

std::optional<std::int64_t> FiveStarsNeededBig(const ExactDecimal& s, const ExactDecimal& c,
                                               const ExactDecimal& e) {
  const ExactDecimal zero;
  const ExactDecimal five = Whole("5");

  const int cSign = CompareExactDecimals(c, zero);
  if (CompareExactDecimals(e, zero) <= 0) return 0;
  if (cSign > 0 && CompareExactDecimals(s, e) >= 0) return 0;
  if (CompareExactDecimals(e, five) >= 0) return std::nullopt;
  if (cSign < 0) return std::nullopt;
  if (cSign == 0) return 1;

  // 0 < E < 5, C > 0, S < E: none reaches at n = 0, and the test rises with n.
  const BigNatural cm = BigFromDigits(c.digits);
  const BigNatural sm = BigFromDigits(s.digits);
  const BigNatural em = BigFromDigits(e.digits);
  const DecimalTerm cTimesS =
      MakeDecimalTerm(c.negative != s.negative, BigMul(cm, sm), c.exponent + s.exponent);
  const DecimalTerm cTimesE =
      MakeDecimalTerm(true, BigMul(cm, em), c.exponent + e.exponent);  // −C·E; C, E > 0
  const auto reaches = [&](std::uint64_t n) {
    BigNatural fiveN = BigFromUint(n);
    BigMulSmall(fiveN, 5);
    return SignOfSum({MakeDecimalTerm(false, std::move(fiveN), 0),
                      MakeDecimalTerm(true, BigMul(BigFromUint(n), em), e.exponent), cTimesE,
                      cTimesS}) >= 0;
  };
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (!reaches(kMax)) return std::nullopt;
  std::uint64_t lo = 0, hi = kMax;  // lo does not reach, hi does
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (reaches(mid) ? hi : lo) = mid;
  }
  return static_cast<std::int64_t>(hi);
}

std::optional<std::int64_t> FiveStarsNeeded(std::string_view score, std::string_view raterCount,
                                            std::string_view expected) {
  const ExactDecimal s = ReadExactDecimal(score);
  const ExactDecimal c = ReadExactDecimal(raterCount);
  const ExactDecimal e = ReadExactDecimal(expected);
  if (FitsFixedWidth(s, c, e)) return FiveStarsNeededFixedWidth(s, c, e);
  return FiveStarsNeededBig(s, c, e);
}

Text FormatNeededLine(std::optional<std::int64_t> needed) {
  if (!needed) return "所需5分单数：无法达到";
  return Join({"所需5分单数：", IntToDecimal(*needed)});
}

}  // namespace dsr
