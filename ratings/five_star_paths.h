// The two ways `FiveStarsNeeded` counts, on texts already read: on 128-bit
// integers within a bound, and on integers of any length. For the count
// itself and for the tests and fuzz target that hold the two against each
// other.
#pragma once

#include <cstdint>
#include <optional>

#include "ratings/five_star.h"

namespace dsr {

// Whether the three values lie within the bound of the 128-bit count: each
// is a whole number below 10^18 in absolute value once all three are scaled
// by one power 10^k, with 0 <= k <= 18.
bool FitsFixedWidth(const ExactDecimal& score, const ExactDecimal& raterCount,
                    const ExactDecimal& expected);

// The count of `FiveStarsNeeded` on 128-bit integers; only for values that
// `FitsFixedWidth` accepts.
std::optional<std::int64_t> FiveStarsNeededFixedWidth(const ExactDecimal& score,
                                                      const ExactDecimal& raterCount,
                                                      const ExactDecimal& expected);

// The count of `FiveStarsNeeded` on integers of any length, for any values.
std::optional<std::int64_t> FiveStarsNeededBig(const ExactDecimal& score,
                                               const ExactDecimal& raterCount,
                                               const ExactDecimal& expected);

}  // namespace dsr
