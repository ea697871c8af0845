// Drawing the history chart with Qt, offscreen: an SVG drawing or a PNG
// image of a chart layout. Nothing here needs a display. The drawing is done
// by the chart module (chart/module.h), which is loaded on the first chart.
#pragma once

#include <string>

#include "chart/layout.h"

namespace dsr {

// Draws `layout` into the file at `path`, as `format` says. The file appears
// whole or not at all: it is written beside its final name and renamed at
// the end. Returns an empty text on success, else why not (one line):
// "cannot draw charts: ..." when the chart module cannot be loaded.
std::string DrawChart(const ChartLayout& layout, const std::string& path, ChartFormat format);

}  // namespace dsr
