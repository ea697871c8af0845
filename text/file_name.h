// File names as the program holds them, UTF-8 bytes, and as the system's file
// calls take them (std::filesystem::path): bytes as they are on POSIX,
// UTF-16 on Windows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dsr {

// The path of the UTF-8 name `utf8`. On Windows a name that is not UTF-8
// (which no argument read as Unicode gives) becomes "?", which names no file.
std::filesystem::path PathOf(std::string_view utf8);

// The UTF-8 name of `path`.
std::string Utf8Of(const std::filesystem::path& path);

// The bytes of the file named `utf8`; no value when it cannot be opened or
// read (errno says why).
std::optional<std::string> ReadWholeFile(std::string_view utf8);

}  // namespace dsr
