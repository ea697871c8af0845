// Where the program finds its chart module.
#include "chart/module.h"

#include <filesystem>

namespace dsr {

std::string ChartModulePath(const std::string& exe) {
  return (std::filesystem::path(exe).parent_path() / ".." / DSR_CHART_MODULE_DIR / kChartModuleFile)
      .lexically_normal()
      .string();
}

}  // namespace dsr
