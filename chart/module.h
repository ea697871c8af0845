// The boundary between dsrscope-cli and its chart module, dsrscope-chart.so,
// which paints PNG charts on Linux: the module alone links Qt, so a run that
// draws no PNG chart never loads it.
// Both sides are built from these sources in one build; the version and the
// layout's size guard against a module left from another one.
#pragma once

#include <cstddef>
#include <string>

#include "chart/layout.h"

namespace dsr {

// Raised whenever ChartLayout or the entry point's meaning changes.
inline constexpr unsigned kChartModuleVersion = 2;

// The module's file name.
inline constexpr char kChartModuleFile[] = "dsrscope-chart.so";

// The module's one entry point, by this name: paints *layout as a PNG image
// into *png. Returns 0 on success, else 1 with why not (one line) in *error.
inline constexpr char kChartEntryName[] = "dsr_chart_png";
extern "C" {
using ChartEntry = int(unsigned version, std::size_t layoutSize, const ChartLayout* layout,
                       std::string* png, std::string* error);
}

// The module's path for the program at `exe`: in the folder above, under the
// module's private folder (the build tree and the installed package alike:
// bin/dsrscope-cli and lib/<triplet>/dsrscope/).
std::string ChartModulePath(const std::string& exe);

}  // namespace dsr
