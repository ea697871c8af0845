// The history chart as an SVG drawing, written from its layout as text: the
// same bytes for the same layout on every system, and no toolkit needed.
#pragma once

#include <string>

#include "chart/layout.h"

namespace dsr {

// The whole SVG document of `layout` (UTF-8): a white canvas, the title
// (also the document's <title>), the legend, both panels with their grid,
// frame, value labels and caption, the time labels, and each rating's lines
// (one <polyline> per run, in a group stroked in the rating's colour) and
// dots.
std::string ChartSvg(const ChartLayout& layout);

}  // namespace dsr
