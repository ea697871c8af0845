// How many further one-star ratings a score can take and still stay at or
// above a floor, decided exactly on the decimal texts, and the line that
// shows the count.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace dsr {

// The one-star count of a score against a floor: a count, none, or no limit.
struct OneStarAllowance {
  // The count; no value when none keeps the score or when there is no limit.
  std::optional<std::int64_t> count;
  // Every count keeps the score at or above the floor (or the largest one
  // lies beyond the signed 64-bit range).
  bool unlimited = false;
};

// The largest whole k >= 0 such that k further ratings of 1, added to
// `raterCount` ratings averaging `score`, keep an average of at least
// `floor`: (S·C + k) / (C + k) >= F, that is k·(F − 1) <= C·(S − F), where S,
// C and F are the exact values of the three texts (`ReadExactDecimal`, as
// the five-star count reads them; S is taken as written, not as a rounded
// value). In order:
//   - C < 0 (a rater count that cannot be): none;
//   - F > 1 and C·(S − F) < 0 (the score already below F): none, no count,
//     not even 0, keeps it at or above F;
//   - F > 1 otherwise: the largest k, or unlimited when it lies beyond the
//     signed 64-bit range; C = 0 (a shop without ratings) gives 0;
//   - F = 1: unlimited when S >= 1 or C = 0, none otherwise;
//   - F < 1 (a floor text without a number included): unlimited.
// Pure and total, exact for any bytes in any of the texts.
OneStarAllowance OneStarsAllowed(std::string_view score, std::string_view raterCount,
                                 std::string_view floor);

// The one-star count of one rating as the window's wording and the command
// line show it.
struct AllowedCount {
  std::optional<std::int64_t> count;
  // "无数据" when the score or the rater count was not read, "无法达到" when
  // no count keeps the score at or above the floor, "无上限" when every
  // count does; empty with a count.
  Text reason;
  // "可承受1分单数：" followed by the count or the reason.
  Text line;
};

// The count for a rating kept as `score` and `raterCount` (texts as cut from
// the rating page) and `floor`: `OneStarsAllowed` when both texts were read,
// none (and "无数据") when either is empty.
AllowedCount AllowedCountOf(std::string_view score, std::string_view raterCount,
                            std::string_view floor);

}  // namespace dsr
