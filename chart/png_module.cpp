// PaintChartPng through the chart module, loaded with dlopen on the first
// chart and kept for the rest of the run (Qt is not made to unload).
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "chart/module.h"
#include "chart/png.h"

namespace dsr {
namespace {

struct LoadedModule {
  ChartEntry* entry = nullptr;
  std::string error;  // why the module could not be loaded
};

LoadedModule Load() {
  LoadedModule m;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    m.error = "cannot find this program's folder: " + ec.message();
    return m;
  }
  const std::string path = ChartModulePath(exe.string());
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    m.error = why != nullptr ? why : path + ": cannot be loaded";
    return m;
  }
  m.entry = reinterpret_cast<ChartEntry*>(dlsym(handle, kChartEntryName));
  if (m.entry == nullptr) {
    const char* why = dlerror();
    m.error = why != nullptr ? why : path + ": no " + kChartEntryName;
    dlclose(handle);
  }
  return m;
}

}  // namespace

std::string PaintChartPng(const ChartLayout& layout, std::string& png) {
  static std::once_flag once;
  static LoadedModule module;
  std::call_once(once, [] { module = Load(); });
  if (module.entry == nullptr) return "cannot draw charts: " + module.error;
  std::string error;
  if (module.entry(kChartModuleVersion, sizeof(ChartLayout), &layout, &png, &error) != 0) {
    return error.empty() ? "cannot draw charts: the chart module failed" : error;
  }
  return {};
}

}  // namespace dsr
