// dsrscope-cli's run: the query of each account in turn, its results written
// as they come (and kept, and compared, with a history); or the kept readings
// listed or drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/https_post.h"

namespace dsr {

// Exit codes of the command.
inline constexpr int kCliAllRead = 0;
inline constexpr int kCliSomeFailed = 1;
inline constexpr int kCliUsageError = 2;
inline constexpr int kCliStopped = 3;
// Every account read, and --alert wrote at least one alert line.
inline constexpr int kCliAlerted = 4;

struct CliIo {
  std::function<void(std::string_view)> out;  // standard output
  std::function<void(std::string_view)> err;  // standard error
  bool errIsTerminal = false;
  std::function<void(double seconds)> sleep;
  // Binds the --connect-to rules to the transport (SetCurlConnectTo,
  // SetWinInetConnectTo).
  std::function<void(std::vector<std::string> rules)> route;
  // The HTTPS post of --notify (PostHttpsCurl, PostHttpsWinInet); whether it
  // takes a CA file (--notify-ca); the clock of the robots' signatures.
  HttpsPost post;
  bool postTakesCaFile = true;
  std::function<std::int64_t()> nowMilliseconds;
};

// The whole command over the bound transport: parses `args` (without the
// program name); then either lists or draws the kept readings, or reads the
// build's announcement (if it has a page), queries every account in turn and
// writes, keeps and compares its result as it comes. Returns the exit code.
int RunCli(std::span<const std::string> args, const CliIo& io);

}  // namespace dsr
