// DrawChart: the drawing made in memory (SVG from the layout here, PNG by the
// system's painter), then saved whole.
#include "chart/draw.h"

#include "chart/png.h"
#include "chart/save_file.h"
#include "chart/svg.h"

namespace dsr {

std::string DrawChart(const ChartLayout& layout, const std::string& path, ChartFormat format) {
  std::string bytes;
  if (format == ChartFormat::Svg) {
    bytes = ChartSvg(layout);
  } else if (std::string error = PaintChartPng(layout, bytes); !error.empty()) {
    return error;
  }
  if (std::string why = SaveFileWhole(path, bytes); !why.empty()) {
    return "cannot write the chart " + path + ": " + why;
  }
  return {};
}

}  // namespace dsr
