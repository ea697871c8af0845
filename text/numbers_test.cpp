// Tests of the number readers, the truncation to 32 bits and the decimal
// writer.
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace dsr {
namespace {

// Overflowing exponents must read as these infinities; the NaN is used only as a TruncateToInt
// input.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the ParseNumber table: the text read and the exact double it must give.
struct NumberCase {
  std::string_view text;
  double expected;
};

// Rows cover leading white space, a sign, digits missing on one side of the point, D as an
// exponent letter and full-width forms. An exponent letter with no digit after it, as in "1e+", is
// not part of the number, so the reading stops before it and gives 1. "1,5" gives 1 because the
// comma ends the number. Too large an exponent gives an infinity; too small a one gives zero.
TEST(ParseNumber, Table) {
  const NumberCase cases[] = {
      {"4.99", 4.99},
      {"0.1", 0.1},
      {"4.8", 4.8},
      {"1234", 1234.0},
      {"", 0.0},
      {"abc", 0.0},
      {"  -3.5x", -3.5},
      {"+2", 2.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"-", 0.0},
      {"+.e5", 0.0},
      {"1.2.3", 1.2},
      {"1,5", 1.0},
      {"0x10", 0.0},
      {"\t\r\n 8", 8.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"2d2", 200.0},
      {"2D+1", 20.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1ex", 1.0},
      {"1e-x", 1.0},
      {"007.50", 7.5},
      {"12345678901234567890", 12345678901234567890.0},
      {"0.000000000000000000000000000001e30", 1.0},
      {"1e308", 1e308},
      {"4.9e-324", 4.9e-324},
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1e-999", 0.0},
      {"1e99999999999999999999999", kInf},
      {"0e99999999999999999999999", 0.0},
      // A four, a point and twenty nines is exactly 5.0.
      {"4.99999999999999999999", 5.0},
      // Full-width digits, point and space read as their ASCII forms.
      {"\xA3\xB4\xA3\xAE\xA3\xB9\xA3\xB9", 4.99},
      {"\xA1\xA1\xA3\xAD\xA3\xB7", -7.0},
      {"\xC8\xCB"
       "5",
       0.0},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(ParseNumber(c.text), c.expected) << "\"" << c.text << "\"";
  }
  // EXPECT_EQ compares doubles with ==, so -0.0 passes as 0.0; the sign bit is checked here on its
  // own.
  EXPECT_TRUE(std::signbit(ParseNumber("-0")));
  // A default view has no data at all: the empty text.
  EXPECT_EQ(ParseNumber(std::string_view()), 0.0);
}

struct IntegerCase {
  std::string_view text;
  int expected;
};

// The integer part is kept modulo 2^32 as a signed number, and an exponent is ignored ("1e5" gives
// 1). For example, 4294967297 is 2^32 + 1 and gives 1, while 2147483648 is 2^31 and wraps to
// INT_MIN.
TEST(ParseInteger, Table) {
  const IntegerCase cases[] = {
      {"4.99", 4},
      {"5.5", 5},
      {"", 0},
      {"abc", 0},
      {" -12x", -12},
      {"+7", 7},
      {"1e5", 1},
      {"\xA3\xB5", 5},
      {"\xA1\xA1\xA3\xAD\xA3\xB6", -6},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},
      {"-2147483648", INT_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"99999999999999999999", 1661992959},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << "\"" << c.text << "\"";
  }
  EXPECT_EQ(ParseInteger(std::string_view()), 0);
}

// Values are cut toward zero and then wrapped modulo 2^32. Any value outside [-2^63, 2^63), an
// infinity or a NaN gives 0. For example, 3000000000 - 4294967296 gives -1294967296. The double
// just below 2^63 is 2^63 - 1024, whose low 32 bits give -1024.
TEST(TruncateToInt, Table) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  const struct {
    double x;
    int expected;
  } cases[] = {
      {-3.7, -3},
      {3.7, 3},
      {0.0, 0},
      {-0.0, 0},
      {0.999, 0},
      {-0.999, 0},
      {2147483647.0, INT_MAX},
      {2147483648.0, INT_MIN},
      {3000000000.0, -1294967296},
      {4294967295.9, -1},
      {4294967301.0, 5},
      {-4294967301.0, -5},
      {std::nextafter(kTwoTo63, 0.0), -1024},
      {kTwoTo63, 0},
      {-kTwoTo63, 0},
      {std::nextafter(-kTwoTo63, -kInf), 0},
      {1e300, 0},
      {kInf, 0},
      {-kInf, 0},
      {kNaN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.x), c.expected) << c.x;
}

// The argument is 64-bit: 3000000000 and both int64 extremes are written exactly, without
// wrapping.
TEST(IntToDecimal, Table) {
  EXPECT_EQ(IntToDecimal(0), "0");
  EXPECT_EQ(IntToDecimal(-333), "-333");
  EXPECT_EQ(IntToDecimal(3000000000), "3000000000");
  EXPECT_EQ(IntToDecimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToDecimal(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
}

// What every reader of kept and typed numbers takes as a plain decimal.
TEST(IsPlainDecimal, Table) {
  // Only digits count, with at most one point, and that point needs digits on both sides. Leading
  // zeros are allowed ("007"). A sign, a space, an exponent, a comma or full-width forms make the
  // text not plain.
  const struct {
    std::string_view text;
    bool plain;
  } cases[] = {
      {"4", true},      {"4.82", true},  {"0.5", true},   {"1234", true},   {"007", true},
      {"", false},      {".5", false},   {"4.", false},   {"4.8.2", false}, {"-4.8", false},
      {"+4", false},    {" 4.8", false}, {"4.8 ", false}, {"4e2", false},   {"4,8", false},
      {"４.８", false}, {".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainDecimal(c.text), c.plain) << c.text;
}

// 16^3 is 4096, which a double holds exactly, so equality can be required.
TEST(RealPower, WholePowers) { EXPECT_EQ(RealPower(16, 3), 4096.0); }

}  // namespace
}  // namespace dsr
