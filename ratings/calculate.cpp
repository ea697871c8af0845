// The five-star calculation over the readings of the last query.
#include "ratings/calculate.h"

#include <array>

#include "ratings/dsr.h"
#include "ratings/needed.h"
#include "ratings/query.h"
#include "ratings/rows.h"
#include "text/numbers.h"
#include "ui/controls.h"
#include "ui/window_ops.h"

namespace dsr {

// Every expected box is checked before any needed label is written, so a refused value leaves all
// three labels as they were.
void ComputeFiveStarNeeds() {
  // Only the description result label is checked; an empty caption there is taken to mean no query
  // has run yet.
  if (ReadLabelCaption(Control::标签5).empty()) {
    ShowMessageBox("先点击查询后在点击计算喔！");
    return;
  }
  std::array<Text, kDsrDimensions.size()> expected;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    expected[i] = ReadEditText(kDsrWindowRows[i].expectedBox);
    // Only the integer reading is compared with 5: " 5", "５" and "5.5" are refused, while "4.9e1"
    // gets through to the count.
    if (ParseInteger(expected[i]) >= 5) {
      ShowMessageBox("预估值不能为5或超过5，希望达到5分请输入4.99即可！！！");
      return;
    }
  }
  const SessionReadings& session = CurrentSessionReadings();
  std::array<Text, kDsrDimensions.size()> lines;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const DsrDimension d = kDsrDimensions[i].dimension;
    lines[i] = NeededCountOf(ScoreOf(session, d), RaterCountOf(session, d), expected[i]).line;
  }
  for (std::size_t i = 0; i < kDsrWindowRows.size(); ++i) {
    SetLabelCaption(kDsrWindowRows[i].neededLabel, lines[i]);
  }
}

}  // namespace dsr
