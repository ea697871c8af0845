// Random decimal texts for the property tests of the rating counts, with
// their exact values in millionths.
#pragma once

#include <random>
#include <string>

namespace dsr {

// A decimal text from `low` to `whole`.999999 with up to six fractional
// digits, and its value in millionths.
struct RandomDecimal {
  std::string text;
  __int128 millionths;
};

inline RandomDecimal MakeDecimal(std::mt19937_64& rng, int low, int whole) {
  const int intPart = low + static_cast<int>(rng() % (whole - low + 1));
  const int fracDigits = static_cast<int>(rng() % 7);
  std::string text = std::to_string(intPart);
  __int128 value = intPart;
  int written = 0;
  if (fracDigits > 0) {
    text += '.';
    for (; written < fracDigits; ++written) {
      const int d = static_cast<int>(rng() % 10);
      text += static_cast<char>('0' + d);
      value = value * 10 + d;
    }
  }
  for (; written < 6; ++written) value *= 10;
  return {text, value};
}

}  // namespace dsr
