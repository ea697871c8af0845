// Whole numbers of any length in base 10^9 limbs, and the sign of a sum of
// decimal terms, taken group by group from the largest term down.
#include "ratings/big_number.h"

#include <algorithm>
#include <utility>

namespace dsr {
namespace {

constexpr std::uint32_t kBase = 1000000000;
constexpr int kBaseDigits = 9;

void Trim(BigNatural& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

}  // namespace

BigNatural BigFromDigits(std::string_view digits) {
  BigNatural out;
  out.reserve(digits.size() / kBaseDigits + 1);
  std::size_t end = digits.size();
  while (end > 0) {
    const std::size_t begin = end > kBaseDigits ? end - kBaseDigits : 0;
    std::uint32_t limb = 0;
    for (std::size_t i = begin; i < end; ++i) limb = limb * 10 + (digits[i] - '0');
    out.push_back(limb);
    end = begin;
  }
  Trim(out);
  return out;
}

BigNatural BigFromUint(std::uint64_t v) {
  BigNatural out;
  while (v != 0) {
    out.push_back(static_cast<std::uint32_t>(v % kBase));
    v /= kBase;
  }
  return out;
}

void BigMulSmall(BigNatural& a, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : a) {
    const std::uint64_t v = std::uint64_t{limb} * m + carry;
    limb = static_cast<std::uint32_t>(v % kBase);
    carry = v / kBase;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
  Trim(a);
}

BigNatural BigMul(const BigNatural& a, const BigNatural& b) {
  if (a.empty() || b.empty()) return {};
  std::vector<std::uint64_t> acc(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::uint64_t v = acc[i + j] + std::uint64_t{a[i]} * b[j] + carry;
      acc[i + j] = v % kBase;
      carry = v / kBase;
    }
    for (std::size_t k = i + b.size(); carry != 0; ++k) {
      const std::uint64_t v = acc[k] + carry;
      acc[k] = v % kBase;
      carry = v / kBase;
    }
  }
  BigNatural out(acc.begin(), acc.end());
  Trim(out);
  return out;
}

BigNatural BigShiftDecimal(const BigNatural& a, std::int64_t k) {
  if (a.empty()) return {};
  BigNatural out = a;
  std::uint32_t m = 1;
  for (std::int64_t i = 0; i < k % kBaseDigits; ++i) m *= 10;
  BigMulSmall(out, m);
  out.insert(out.begin(), static_cast<std::size_t>(k / kBaseDigits), 0);
  return out;
}

void BigAddTo(BigNatural& a, const BigNatural& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  std::uint32_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint32_t v = a[i] + (i < b.size() ? b[i] : 0) + carry;
    a[i] = v % kBase;
    carry = v / kBase;
    if (i >= b.size() && carry == 0) break;
  }
  if (carry != 0) a.push_back(carry);
}

int BigCompare(const BigNatural& a, const BigNatural& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

std::int64_t BigDecimalDigits(const BigNatural& a) {
  if (a.empty()) return 0;
  std::int64_t n = static_cast<std::int64_t>(a.size() - 1) * kBaseDigits;
  for (std::uint32_t top = a.back(); top != 0; top /= 10) ++n;
  return n;
}

DecimalTerm MakeDecimalTerm(bool negative, BigNatural mantissa, std::int64_t exponent) {
  DecimalTerm t;
  t.negative = negative;
  t.mantissa = std::move(mantissa);
  t.exponent = exponent;
  t.magnitude = exponent + BigDecimalDigits(t.mantissa) - 1;
  return t;
}

// Terms are grouped from the largest down: a term joins the group while its
// leading digit reaches past the group's lowest digit by less than two
// places. A group whose sum is not 0 is at least 10^(lowest exponent) in
// size, and the at most ten terms after it are each below
// 10^(lowest exponent − 1), so it decides.
int SignOfSum(std::vector<DecimalTerm> terms) {
  std::erase_if(terms, [](const DecimalTerm& t) { return t.mantissa.empty(); });
  std::sort(terms.begin(), terms.end(),
            [](const DecimalTerm& a, const DecimalTerm& b) { return a.magnitude > b.magnitude; });
  std::size_t begin = 0;
  while (begin < terms.size()) {
    std::int64_t lowest = terms[begin].exponent;
    std::size_t end = begin + 1;
    while (end < terms.size() && terms[end].magnitude >= lowest - 1) {
      lowest = std::min(lowest, terms[end].exponent);
      ++end;
    }
    BigNatural positive, negative;
    for (std::size_t i = begin; i < end; ++i) {
      BigAddTo(terms[i].negative ? negative : positive,
               BigShiftDecimal(terms[i].mantissa, terms[i].exponent - lowest));
    }
    if (const int c = BigCompare(positive, negative); c != 0) return c;
    begin = end;
  }
  return 0;
}

}  // namespace dsr
