// A chart file's kind from its name.
#include "chart/format.h"

#include <string>

namespace dsr {

std::optional<ChartFormat> ChartFormatOf(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A name that is only the extension (".svg") names no file to draw into.
  if (dot == 0 || (slash != std::string_view::npos && dot == slash + 1)) return std::nullopt;
  if (extension == "svg") return ChartFormat::Svg;
  if (extension == "png") return ChartFormat::Png;
  return std::nullopt;
}

}  // namespace dsr
