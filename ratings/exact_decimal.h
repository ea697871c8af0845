// Decimal numbers exactly as texts write them, read and compared without
// rounding: the five-star and one-star counts and the alerts decide on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ratings/big_number.h"

namespace dsr {

// A decimal number exactly as a text writes it: (-1)^negative × digits ×
// 10^exponent. `digits` holds the significant digits, with no leading and no
// trailing zero; it is empty for zero, and zero is never negative.
struct ExactDecimal {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;

  friend bool operator==(const ExactDecimal&, const ExactDecimal&) = default;
};

// Reads a text with the grammar of `ParseNumber`: `FoldFullWidth`, white
// space, sign, digits, ".", digits, exponent after e, E, d or D (its digits
// capped as `ParseNumber` caps them); stops at the first byte that cannot
// continue the number; zero when there is none. Nothing is rounded.
ExactDecimal ReadExactDecimal(std::string_view text);

// The sign of a − b, exactly: -1, 0 or 1.
int CompareExactDecimals(const ExactDecimal& a, const ExactDecimal& b);

// `d` (negated with `negate`) as a term of `SignOfSum`.
DecimalTerm DecimalTermOf(const ExactDecimal& d, bool negate = false);

}  // namespace dsr
