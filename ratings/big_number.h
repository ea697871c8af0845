// Whole numbers of any length, and the exact sign of a sum of signed decimal
// terms (a whole mantissa times a power of ten) built on them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace dsr {

// An unsigned whole number of any length: base 10^9 limbs, lowest first, no
// zero limb at the top; empty for zero.
using BigNatural = std::vector<std::uint32_t>;

// The number that `digits` (only '0' to '9', leading zeros allowed) writes.
BigNatural BigFromDigits(std::string_view digits);
BigNatural BigFromUint(std::uint64_t v);

// a × m, for m < 10^9.
void BigMulSmall(BigNatural& a, std::uint32_t m);
// a × b.
BigNatural BigMul(const BigNatural& a, const BigNatural& b);
// a × 10^k, for k >= 0.
BigNatural BigShiftDecimal(const BigNatural& a, std::int64_t k);
// a + b, into a.
void BigAddTo(BigNatural& a, const BigNatural& b);
// -1, 0 or 1 as a is below, equal to or above b.
int BigCompare(const BigNatural& a, const BigNatural& b);
// The number of decimal digits of a; 0 for zero.
std::int64_t BigDecimalDigits(const BigNatural& a);

// A signed decimal term: (-1)^negative × mantissa × 10^exponent.
struct DecimalTerm {
  bool negative = false;
  BigNatural mantissa;
  std::int64_t exponent = 0;
  std::int64_t magnitude = 0;  // exponent of the leading digit
};
DecimalTerm MakeDecimalTerm(bool negative, BigNatural mantissa, std::int64_t exponent);

// The sign (-1, 0 or 1) of a sum of up to eleven terms, exact; a term with a
// zero mantissa counts for nothing. Exponents far apart cost no more than
// close ones: only terms whose digits overlap are ever added up.
int SignOfSum(std::vector<DecimalTerm> terms);

}  // namespace dsr
