// The five-star count of one rating as the window and the command line show
// it: the count or the reason there is none, and its needed-count line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text.h"

namespace dsr {

struct NeededCount {
  // The five-star count; no value when there is a `reason`.
  std::optional<std::int64_t> count;
  // "无数据" when the score or the rater count was not read, "无法达到" when
  // no count reaches the expected value; empty with a count.
  Text reason;
  // The needed-count line: `FormatNeededLine` of the count, or
  // `kNoDataLine`.
  Text line;
};

// The count for a rating kept as `score` and `raterCount` (texts as cut from
// the rating page) and the `expected` value: `FiveStarsNeeded` when both
// texts were read, none (and "无数据") when either is empty.
NeededCount NeededCountOf(std::string_view score, std::string_view raterCount,
                          std::string_view expected);

}  // namespace dsr
