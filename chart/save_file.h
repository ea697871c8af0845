// Writing a chart's file so that it appears whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace dsr {

// Writes `bytes` into the file at `path` (UTF-8): into a new file beside it
// first, which is then renamed over `path` (replacing what was there); a
// failure anywhere removes what was written and leaves `path` as it was.
// Returns an empty text on success, else the system's word for why not.
std::string SaveFileWhole(const std::string& path, std::string_view bytes);

}  // namespace dsr
