// The one-star count on exact decimals.
//
// Whether k ratings of 1 keep the average at or above F is the sign of
//   C·S − C·F − F·k + k  (that is, C·(S − F) − k·(F − 1)),
// a sum of four terms whose sign `SignOfSum` finds exactly. For F > 1 the
// test falls as k grows, so the largest k is found by bisection over the
// 64-bit range.
#include "ratings/one_star.h"

#include <limits>

#include "ratings/big_number.h"
#include "ratings/exact_decimal.h"
#include "text/numbers.h"

namespace dsr {

namespace {

// a·b as a term, negated when `flip`.
DecimalTerm Product(const ExactDecimal& a, const ExactDecimal& b, bool flip) {
  return MakeDecimalTerm((a.negative != b.negative) != flip,
                         BigMul(BigFromDigits(a.digits), BigFromDigits(b.digits)),
                         a.exponent + b.exponent);
}

constexpr std::string_view kAllowedCaption = "可承受1分单数：";

}  // namespace

OneStarAllowance OneStarsAllowed(std::string_view score, std::string_view raterCount,
                                 std::string_view floor) {
  const ExactDecimal s = ReadExactDecimal(score);
  const ExactDecimal c = ReadExactDecimal(raterCount);
  const ExactDecimal f = ReadExactDecimal(floor);
  ExactDecimal one;
  one.digits = "1";

  OneStarAllowance none;
  OneStarAllowance unlimited;
  unlimited.unlimited = true;
  if (c.negative) return none;
  const DecimalTerm cTimesS = Product(c, s, false);
  const DecimalTerm cTimesF = Product(c, f, true);   // −C·F
  const int margin = SignOfSum({cTimesS, cTimesF});  // sign of C·(S − F)
  const int aboveOne = CompareExactDecimals(f, one);
  if (aboveOne < 0) return unlimited;
  if (aboveOne == 0) return margin >= 0 ? unlimited : none;
  if (margin < 0) return none;

  // F > 1, C·(S − F) >= 0: k = 0 keeps it, and the test falls as k grows.
  const BigNatural fm = BigFromDigits(f.digits);
  const auto keeps = [&](std::uint64_t k) {
    return SignOfSum({cTimesS, cTimesF,
                      MakeDecimalTerm(true, BigMul(BigFromUint(k), fm), f.exponent),
                      MakeDecimalTerm(false, BigFromUint(k), 0)}) >= 0;
  };
  constexpr std::uint64_t kBeyond = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + 1;
  if (keeps(kBeyond)) return unlimited;
  std::uint64_t lo = 0, hi = kBeyond;  // lo keeps it, hi does not
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (keeps(mid) ? lo : hi) = mid;
  }
  OneStarAllowance out;
  out.count = static_cast<std::int64_t>(lo);
  return out;
}

AllowedCount AllowedCountOf(std::string_view score, std::string_view raterCount,
                            std::string_view floor) {
  AllowedCount allowed;
  if (score.empty() || raterCount.empty()) {
    allowed.reason = "无数据";
  } else {
    const OneStarAllowance a = OneStarsAllowed(score, raterCount, floor);
    allowed.count = a.count;
    if (!a.count) allowed.reason = a.unlimited ? "无上限" : "无法达到";
  }
  allowed.line =
      Join({kAllowedCaption, allowed.count ? IntToDecimal(*allowed.count) : allowed.reason});
  return allowed;
}

}  // namespace dsr
