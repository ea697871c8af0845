// Text put into HTML or XML (the simulator's pages, the chart's SVG).
#pragma once

#include <string>
#include <string_view>

namespace dsr {

// `text` as markup character data or an attribute's value: "&", "<", ">",
// '"' and "'" written as entities, and the control characters that XML
// cannot hold (all below 0x20 but tab, LF and CR) left out. Other bytes stay
// as they are, so UTF-8 and GBK texts alike keep their characters (no GBK
// trail byte is below 0x40).
std::string MarkupEscaped(std::string_view text);

}  // namespace dsr
