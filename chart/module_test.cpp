// Where the command line finds its chart module: beside its own folder, as
// the build tree and the package lay them out.
#include "chart/module.h"

#include <gtest/gtest.h>

#include <string>

namespace dsr {
namespace {

TEST(ChartModulePath, IsTheModuleFolderBesideTheProgramsFolder) {
  const std::string dir = DSR_CHART_MODULE_DIR;
  const struct {
    std::string exe, module;
  } cases[] = {
      {"/usr/bin/dsrscope-cli", "/usr/" + dir + "/dsrscope-chart.so"},
      {"/work/build/dev/app/dsrscope-cli", "/work/build/dev/" + dir + "/dsrscope-chart.so"},
      {"/opt/x/../bin/dsrscope-cli", "/opt/" + dir + "/dsrscope-chart.so"},
      {"/home/卖家/工具 1/bin/dsrscope-cli", "/home/卖家/工具 1/" + dir + "/dsrscope-chart.so"},
      {"bin/dsrscope-cli", dir + "/dsrscope-chart.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChartModulePath(c.exe), c.module) << c.exe;
}

}  // namespace
}  // namespace dsr
