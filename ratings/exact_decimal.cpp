// Exact decimals: read from a text, compared, and as terms of an exact sum.
#include "ratings/exact_decimal.h"

#include "text/numbers.h"

namespace dsr {

// The value is the digits read as a big integer times ten to the exponent, with the sign flipped
// when negate is set.
DecimalTerm DecimalTermOf(const ExactDecimal& d, bool negate) {
  return MakeDecimalTerm(d.negative != negate, BigFromDigits(d.digits), d.exponent);
}

// Sums a and minus b exactly, so the result is the sign of their difference.
int CompareExactDecimals(const ExactDecimal& a, const ExactDecimal& b) {
  return SignOfSum({DecimalTermOf(a), DecimalTermOf(b, true)});
}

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
  // Each fraction digit moves the exponent down by one: "４．９９" folds to "4.99", giving digits 499
  // and exponent -2.
  exponent -= static_cast<std::int64_t>(fracDigits.size());
  const std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return out;  // zero, whatever its sign
  const std::size_t last = digits.find_last_not_of('0');
  // Trailing zeros move into the exponent: "12.500" becomes 125 with exponent -1.
  exponent += static_cast<std::int64_t>(digits.size() - 1 - last);
  out.negative = parts.negative;
  // Leading zeros are dropped without changing the exponent: "0.05" becomes 5 with exponent -2.
  out.digits = digits.substr(lead, last + 1 - lead);
  out.exponent = exponent;
  return out;
}

}  // namespace dsr
