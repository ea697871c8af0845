// The history chart painted as a PNG image, anti-aliased, with its Chinese
// text: by the chart module (Qt, offscreen; chart/module.h) on Linux, through
// GDI+ on Windows.
#pragma once

#include <string>

#include "chart/layout.h"

namespace dsr {

// Paints `layout` into `png` (the file's bytes). Returns an empty text on
// success, else why not, one line beginning "cannot draw charts: ".
std::string PaintChartPng(const ChartLayout& layout, std::string& png);

}  // namespace dsr
