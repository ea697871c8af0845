// ChartRuns alone: the chart module paints the lines with it and takes
// nothing else of the layout (nor the history and SQLite behind it).
#include "chart/layout.h"

namespace dsr {

std::vector<std::vector<ChartPoint>> ChartRuns(std::span<const std::optional<ChartPoint>> points) {
  std::vector<std::vector<ChartPoint>> runs;
  bool open = false;
  for (const std::optional<ChartPoint>& p : points) {
    if (!p) {
      open = false;
      continue;
    }
    if (!open) runs.emplace_back();
    runs.back().push_back(*p);
    open = true;
  }
  return runs;
}

}  // namespace dsr
