// Numbers in GBK text: the number readers after full-width folding, the
// truncation to 32 bits and the decimal writer.
#include "text/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace dsr {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The index after the white space and the sign that begin `t`; `negative`
// tells whether the sign was "-".
std::size_t SkipWhiteSpaceAndSign(std::string_view t, bool& negative) {
  std::size_t i = 0;
  while (i < t.size() && IsWhiteSpace(t[i])) ++i;
  negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  return i;
}

// Decimal exponents beyond these make any nonzero significand overflow to
// infinity or underflow to zero.
constexpr std::int64_t kOverflowExponent = 310;
constexpr std::int64_t kUnderflowExponent = -330;
constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

}  // namespace

NumberParts ScanNumber(std::string_view t) {
  NumberParts parts;
  std::size_t i = SkipWhiteSpaceAndSign(t, parts.negative);
  const std::size_t intBegin = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  parts.intDigits = t.substr(intBegin, i - intBegin);
  if (i < t.size() && t[i] == '.') {
    const std::size_t fracBegin = ++i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    parts.fracDigits = t.substr(fracBegin, i - fracBegin);
  }
  if (parts.intDigits.empty() && parts.fracDigits.empty()) return parts;

  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
      expNegative = t[j] == '-';
      ++j;
    }
    for (; j < t.size() && IsDigit(t[j]); ++j) {
      if (parts.exponent < kExponentCap) parts.exponent = parts.exponent * 10 + (t[j] - '0');
    }
    if (expNegative) parts.exponent = -parts.exponent;
  }
  return parts;
}

double ParseNumber(std::string_view text) {
  const Text folded = FoldFullWidth(text);
  const NumberParts parts = ScanNumber(folded);
  const bool negative = parts.negative;
  const std::string_view intDigits = parts.intDigits;
  const std::string_view fracDigits = parts.fracDigits;
  const std::int64_t exponent = parts.exponent;
  if (intDigits.empty() && fracDigits.empty()) return 0.0;

  const double zero = negative ? -0.0 : 0.0;
  // Decimal exponent of the leading nonzero digit, to settle overflow and
  // underflow before handing the digits on.
  const std::size_t intLead = intDigits.find_first_not_of('0');
  std::int64_t magnitude;
  if (intLead != std::string_view::npos) {
    magnitude = exponent + static_cast<std::int64_t>(intDigits.size() - intLead);
  } else {
    const std::size_t fracLead = fracDigits.find_first_not_of('0');
    if (fracLead == std::string_view::npos) return zero;
    magnitude = exponent - static_cast<std::int64_t>(fracLead);
  }
  if (magnitude > kOverflowExponent) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (magnitude < kUnderflowExponent) return zero;

  std::string number;
  number.reserve(intDigits.size() + fracDigits.size() + 24);
  if (negative) number.push_back('-');
  number.append(intDigits.empty() ? std::string_view("0") : intDigits);
  if (!fracDigits.empty()) {
    number.push_back('.');
    number.append(fracDigits);
  }
  number.push_back('e');
  number.append(std::to_string(exponent));

  // Correctly rounded and independent of the locale.
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    return magnitude > 0 ? (negative ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity())
                         : zero;
  }
  if (error != std::errc()) return 0.0;
  return value;
}

int ParseInteger(std::string_view text) {
  const Text folded = FoldFullWidth(text);
  const std::string_view t = folded;
  bool negative = false;
  std::size_t i = SkipWhiteSpaceAndSign(t, negative);
  std::uint32_t value = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(t[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);  // modulo 2^32
}

int TruncateToInt(double x) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!std::isfinite(x) || x >= kTwoTo63 || x < -kTwoTo63) return 0;
  const auto whole = static_cast<std::int64_t>(x);  // toward zero, in range
  return static_cast<int>(static_cast<std::uint32_t>(whole));
}

bool IsPlainDecimal(std::string_view t) {
  const auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::size_t point = t.find('.');
  if (point == std::string_view::npos) return digits(t);
  return digits(t.substr(0, point)) && digits(t.substr(point + 1));
}

Text IntToDecimal(std::int64_t n) {
  std::array<char, 24> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
  (void)error;
  return Text(buffer.data(), end);
}

double RealPower(double x, double y) { return std::pow(x, y); }

}  // namespace dsr
