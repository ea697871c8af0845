// The five-star count on exact decimals.
//
// Whether n ratings of 5 reach E is the sign of
//   5·n − E·n − C·E + C·S  (that is, n·(5 − E) − C·(E − S)),
// a sum of four terms, each an integer mantissa times a power of ten, whose
// sign `SignOfSum` finds exactly, however far apart their exponents lie.
// The least n is then found by bisection over the 64-bit range; the test
// rises with n, because 5 − E > 0 there.
#include "ratings/five_star.h"

#include <limits>
#include <utility>
#include <vector>

#include "ratings/big_number.h"
#include "text/numbers.h"

namespace dsr {

namespace {

// A decimal as a term (an empty mantissa for zero).
DecimalTerm AsTerm(const ExactDecimal& d, bool flip = false) {
  return MakeDecimalTerm(d.negative != flip, BigFromDigits(d.digits), d.exponent);
}

// Sign of a − b.
int CompareDecimals(const ExactDecimal& a, const ExactDecimal& b) {
  return SignOfSum({AsTerm(a), AsTerm(b, true)});
}

ExactDecimal Whole(std::string digits) {
  ExactDecimal d;
  d.digits = std::move(digits);
  return d;
}

}  // namespace

ExactDecimal ReadExactDecimal(std::string_view text) {
  const Text folded = FoldFullWidth(text);
  const NumberParts parts = ScanNumber(folded);
  const std::string_view intDigits = parts.intDigits;
  const std::string_view fracDigits = parts.fracDigits;
  ExactDecimal out;
  if (intDigits.empty() && fracDigits.empty()) return out;
  std::int64_t exponent = parts.exponent;

  std::string digits;
  digits.reserve(intDigits.size() + fracDigits.size());
  digits.append(intDigits);
  digits.append(fracDigits);
  exponent -= static_cast<std::int64_t>(fracDigits.size());
  const std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return out;  // zero, whatever its sign
  const std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  out.negative = parts.negative;
  out.digits = digits.substr(lead, last + 1 - lead);
  out.exponent = exponent;
  return out;
}

std::optional<std::int64_t> FiveStarsNeeded(std::string_view score, std::string_view raterCount,
                                            std::string_view expected) {
  const ExactDecimal s = ReadExactDecimal(score);
  const ExactDecimal c = ReadExactDecimal(raterCount);
  const ExactDecimal e = ReadExactDecimal(expected);
  const ExactDecimal zero;
  const ExactDecimal five = Whole("5");

  const int cSign = CompareDecimals(c, zero);
  if (CompareDecimals(e, zero) <= 0) return 0;
  if (cSign > 0 && CompareDecimals(s, e) >= 0) return 0;
  if (CompareDecimals(e, five) >= 0) return std::nullopt;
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

Text FormatNeededLine(std::optional<std::int64_t> needed) {
  if (!needed) return "所需5分单数：无法达到";
  return Join({"所需5分单数：", IntToDecimal(*needed)});
}

}  // namespace dsr
