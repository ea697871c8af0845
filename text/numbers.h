// Numbers in GBK text: reading the real or whole number a text begins with,
// truncating a real to a 32-bit integer, and writing an integer's digits.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace dsr {

// The real number the text begins with, after `FoldFullWidth` and white
// space: sign, digits, ".", digits, exponent after e, E, d or D. Stops at the
// first byte that cannot continue the number; 0 when there is none.
double ParseNumber(std::string_view t);
// The parts of the number that `folded` (a text `FoldFullWidth` has already
// folded) begins with, in the grammar of `ParseNumber`: the sign, the digits
// before and after the point, as views into `folded`, and the exponent, whose
// digits stop adding once it reaches 2^40. Both digit runs are empty when the
// text begins with no number.
struct NumberParts {
  bool negative = false;
  std::string_view intDigits;
  std::string_view fracDigits;
  std::int64_t exponent = 0;
};
NumberParts ScanNumber(std::string_view folded);
// The whole number the text begins with, after `FoldFullWidth` and white
// space: sign and decimal digits ("4.99" gives 4). Wraps at 32 bits.
int ParseInteger(std::string_view t);
// Toward zero to 64 bits, then the low 32 bits as a signed number. A value
// that is not finite or lies outside the signed 64-bit range gives 0.
int TruncateToInt(double x);
// Decimal digits, "-" before a negative number, no grouping.
Text IntToDecimal(std::int64_t n);
// Whether `t` writes a decimal number plainly: one or more digits, then
// optionally a point and one or more digits; no sign, blank or exponent.
bool IsPlainDecimal(std::string_view t);
// x to the power y.
double RealPower(double x, double y);

}  // namespace dsr
