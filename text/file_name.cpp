// File names through char8_t, which std::filesystem reads and writes as UTF-8
// on every system.
#include "text/file_name.h"

#include <fstream>
#include <iterator>

namespace dsr {

std::filesystem::path PathOf(std::string_view utf8) {
  try {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  } catch (const std::exception&) {
    return std::filesystem::path(u8"?");
  }
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

std::optional<std::string> ReadWholeFile(std::string_view utf8) {
  std::ifstream in(PathOf(utf8), std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace dsr
