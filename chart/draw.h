// Drawing the history chart into its file: an SVG drawing (chart/svg.h) or a
// PNG image (chart/png.h) of a chart layout. Nothing here needs a display.
#pragma once

#include <string>

#include "chart/layout.h"

namespace dsr {

// Draws `layout` into the file at `path` (UTF-8), as `format` says. The file
// appears whole or not at all (SaveFileWhole). Returns an empty text on
// success, else why not (one line): "cannot draw charts: ..." when no PNG
// painter can be had, "cannot write the chart PATH: ..." when the file cannot
// be written.
std::string DrawChart(const ChartLayout& layout, const std::string& path, ChartFormat format);

}  // namespace dsr
