// The five-star count of one rating and its needed-count line.
#include "ratings/needed.h"

#include "ratings/five_star.h"

namespace dsr {

NeededCount NeededCountOf(std::string_view score, std::string_view raterCount,
                          std::string_view expected) {
  NeededCount needed;
  // A count from a reading that is not there would answer nothing.
  if (score.empty() || raterCount.empty()) {
    needed.reason = "无数据";
    needed.line = Text(kNoDataLine);
    return needed;
  }
  needed.count = FiveStarsNeeded(score, raterCount, expected);
  if (!needed.count) needed.reason = "无法达到";
  needed.line = FormatNeededLine(needed.count);
  return needed;
}

}  // namespace dsr
