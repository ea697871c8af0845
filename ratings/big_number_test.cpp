// Tests of the whole numbers of any length and of the sign of a sum of
// decimal terms: carries across limbs, zero, sums that cancel, exponents far
// apart, and the largest values that the five-star count feeds them.
#include "ratings/big_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace dsr {
namespace {

constexpr std::uint64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The decimal digits of `a`, "0" for zero; a limb of 10^9 or more, or a zero
// limb at the top, fails the test.
std::string Digits(const BigNatural& a) {
  if (a.empty()) return "0";
  EXPECT_NE(a.back(), 0u) << "zero limb at the top";
  std::string out;
  for (std::size_t i = a.size(); i-- > 0;) {
    EXPECT_LT(a[i], 1000000000u) << "limb " << i;
    const std::string limb = std::to_string(a[i]);
    if (i + 1 < a.size()) out.append(9 - limb.size(), '0');
    out += limb;
  }
  return out;
}

BigNatural N(std::string_view digits) { return BigFromDigits(digits); }

BigNatural Sum(std::string_view a, std::string_view b) {
  BigNatural sum = N(a);
  BigAddTo(sum, N(b));
  return sum;
}

BigNatural TimesSmall(BigNatural a, std::uint32_t m) {
  BigMulSmall(a, m);
  return a;
}

struct ArithmeticCase {
  const char* what;
  BigNatural actual;
  std::string expected;
};

TEST(BigNatural, Arithmetic) {
  const std::string zeros(300, '0');
  const ArithmeticCase cases[] = {
      // Reading.
      {"digits across limbs", N("1234567890123456789"), "1234567890123456789"},
      {"leading zeros", N("000000000000000042"), "42"},
      {"zeros only", N("0000000000"), "0"},
      {"no digits", N(""), "0"},
      {"one limb from an integer", BigFromUint(999999999), "999999999"},
      {"two limbs from an integer", BigFromUint(1000000000), "1000000000"},
      {"largest integer", BigFromUint(std::numeric_limits<std::uint64_t>::max()),
       "18446744073709551615"},
      {"zero from an integer", BigFromUint(0), "0"},
      // Addition.
      {"carry into a new limb", Sum("999999999", "1"), "1000000000"},
      {"carry through two limbs", Sum("999999999999999999", "1"), "1000000000000000000"},
      {"carry into an upper limb", Sum("1999999999", "1"), "2000000000"},
      {"carry through a limb into an upper one", Sum("1999999999999999999", "1"),
       "2000000000000000000"},
      {"upper limbs kept", Sum("5000000000000000000", "1"), "5000000000000000001"},
      {"longer addend", Sum("1", "999999999999999999999"), "1000000000000000000000"},
      {"zero plus zero", Sum("0", "0"), "0"},
      {"plus zero", Sum("123", "0"), "123"},
      {"zero plus", Sum("0", "123"), "123"},
      // Multiplication by a factor below 10^9.
      {"carry out of each limb", TimesSmall(N("999999999999999999"), 999999999),
       "999999998999999999000000001"},
      {"by zero", TimesSmall(N("123456789123"), 0), "0"},
      {"zero by five", TimesSmall(N("0"), 5), "0"},
      {"5 times the largest count", TimesSmall(BigFromUint(kInt64Max), 5), "46116860184273879035"},
      // Multiplication.
      {"carries across limbs", BigMul(N("999999999999999999"), N("999999999999999999")),
       "999999999999999998000000000000000001"},
      {"by zero", BigMul(N("123"), N("0")), "0"},
      {"zero by", BigMul(N("0"), N("123")), "0"},
      {"by one", BigMul(N("1"), N("987654321987654321")), "987654321987654321"},
      {"the largest count by 4.99999999999999999999",
       BigMul(BigFromUint(kInt64Max), N("499999999999999999999")),
       "4611686018427387903490776627963145224193"},
      {"hundreds of digits", BigMul(N("1" + zeros), N("48" + zeros)), "48" + zeros + zeros},
      // Multiplication by a power of ten.
      {"by 10^0", BigShiftDecimal(N("123"), 0), "123"},
      {"by a whole limb", BigShiftDecimal(N("1"), 9), "1000000000"},
      {"by a limb and a part", BigShiftDecimal(N("123456789"), 10), "1234567890000000000"},
      {"into the next limb", BigShiftDecimal(N("999999999"), 8), "99999999900000000"},
      {"by 10^300", BigShiftDecimal(N("5"), 300), "5" + zeros},
      {"zero", BigShiftDecimal(N("0"), 40), "0"},
  };
  for (const ArithmeticCase& c : cases) EXPECT_EQ(Digits(c.actual), c.expected) << c.what;
}

TEST(BigNatural, OrderAndDigitCount) {
  const struct {
    std::string_view a, b;
    int sign;
  } orders[] = {
      {"0", "0", 0},
      {"0", "1", -1},
      {"999999999", "1000000000", -1},
      {"1000000001", "1000000000", 1},
      {"2000000000", "1999999999", 1},
      {"123456789123456789", "123456789123456789", 0},
      {"000123", "123", 0},
  };
  for (const auto& o : orders) {
    EXPECT_EQ(BigCompare(N(o.a), N(o.b)), o.sign) << o.a << " vs " << o.b;
    EXPECT_EQ(BigCompare(N(o.b), N(o.a)), -o.sign) << o.b << " vs " << o.a;
  }
  const struct {
    std::string digits;
    std::int64_t count;
  } counts[] = {
      {"0", 0},
      {"1", 1},
      {"999999999", 9},
      {"1000000000", 10},
      {"9223372036854775807", 19},
      {"1" + std::string(300, '0'), 301},
  };
  for (const auto& c : counts) EXPECT_EQ(BigDecimalDigits(N(c.digits)), c.count) << c.digits;
}

// ± digits × 10^exponent.
DecimalTerm Plus(std::string_view digits, std::int64_t exponent) {
  return MakeDecimalTerm(false, N(digits), exponent);
}
DecimalTerm Minus(std::string_view digits, std::int64_t exponent) {
  return MakeDecimalTerm(true, N(digits), exponent);
}

TEST(SignOfSum, Table) {
  constexpr std::int64_t kFar = 99999999999;
  const struct {
    const char* what;
    std::vector<DecimalTerm> terms;
    int sign;
  } cases[] = {
      {"no terms", {}, 0},
      {"zero terms", {Plus("0", 5), Minus("0", -7)}, 0},
      {"one", {Plus("1", 0)}, 1},
      {"minus one", {Minus("1", 0)}, -1},
      {"1 - 1", {Plus("1", 0), Minus("1", 0)}, 0},
      {"10 tenths - 1", {Plus("10", -1), Minus("1", 0)}, 0},
      {"5 - 4.9", {Plus("5", 0), Minus("49", -1)}, 1},
      {"10^9 - 999999999", {Plus("1", 9), Minus("999999999", 0)}, 1},
      {"10^9 - 1000000001", {Plus("1", 9), Minus("1000000001", 0)}, -1},
      // Borrows down a chain of smaller terms.
      {"1000 - 999 - 0.9 - 0.1",
       {Plus("1", 3), Minus("999", 0), Minus("9", -1), Minus("1", -1)},
       0},
      {"1000 - 999 - 0.9 - 0.09",
       {Plus("1", 3), Minus("999", 0), Minus("9", -1), Minus("9", -2)},
       1},
      {"1000 - 999 - 0.9 - 0.11",
       {Plus("1", 3), Minus("999", 0), Minus("9", -1), Minus("11", -2)},
       -1},
      // Smaller terms after a group that does not cancel cannot turn it.
      {"1 - 3 times 0.09", {Plus("1", 0), Minus("9", -2), Minus("9", -2), Minus("9", -2)}, 1},
      // Exponents far apart.
      {"1 - 10^-99999999999", {Plus("1", 0), Minus("1", -kFar)}, 1},
      {"1 - 1 + 10^-99999999999", {Plus("1", 0), Minus("1", 0), Plus("1", -kFar)}, 1},
      {"1 - 1 - 10^-99999999999", {Plus("1", 0), Minus("1", 0), Minus("1", -kFar)}, -1},
      {"10^99999999999 - 10^99999999999 + 1", {Plus("1", kFar), Minus("1", kFar), Plus("1", 0)}, 1},
      // 5n - E·n - C·E + C·S with S = 4.8, C = 1000, E = 4.99.
      {"19000 further ratings reach 4.99",
       {Plus("95000", 0), Minus("9481000", -2), Minus("499000", -2), Plus("48000", -1)},
       0},
      {"18999 do not",
       {Plus("94995", 0), Minus("9480501", -2), Minus("499000", -2), Plus("48000", -1)},
       -1},
      // The largest count against E = 4.99999999999999999999 (20 nines), with
      // C = 1 and S = 4.8: n·(5 - E) is about 0.09, C·(E - S) about 0.2.
      {"5n - E·n at the largest n",
       {Plus("46116860184273879035", 0), Minus("4611686018427387903490776627963145224193", -20)},
       1},
      {"5n - E·n - C·E + C·S at the largest n",
       {Plus("46116860184273879035", 0), Minus("4611686018427387903490776627963145224193", -20),
        Minus("499999999999999999999", -20), Plus("48", -1)},
       -1},
  };
  for (const auto& c : cases) EXPECT_EQ(SignOfSum(c.terms), c.sign) << c.what;
}

}  // namespace
}  // namespace dsr
