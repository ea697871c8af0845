// The kinds of file a chart is written as, told by the name.
#pragma once

#include <optional>
#include <string_view>

namespace dsr {

// The files a chart is written as, told by the name's extension
// (".svg" or ".png", in any letter case); no value for any other name.
enum class ChartFormat { Svg, Png };
std::optional<ChartFormat> ChartFormatOf(std::string_view path);

}  // namespace dsr
