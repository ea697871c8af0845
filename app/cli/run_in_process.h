// For the tests: dsrscope-cli's whole command run in this process, with what
// it writes and the pauses it asks for captured.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/cli/run.h"
#include "web/curl_transport.h"

namespace dsr {

struct CliOutcome {
  int code = -1;
  std::string out;             // standard output
  std::string err;             // standard error
  std::vector<double> sleeps;  // the pauses asked for, in seconds; none taken
};

inline CliOutcome RunWith(const std::vector<std::string>& args, bool errIsTerminal = false) {
  CliOutcome run;
  CliIo io;
  io.out = [&run](std::string_view t) { run.out += t; };
  io.err = [&run](std::string_view t) { run.err += t; };
  io.errIsTerminal = errIsTerminal;
  io.sleep = [&run](double s) { run.sleeps.push_back(s); };
  io.route = [](std::vector<std::string> rules) { SetCurlConnectTo(std::move(rules)); };
  io.post = PostHttpsCurl;
  io.nowMilliseconds = [] { return std::int64_t{1700000000000}; };
  run.code = RunCli(args, io);
  return run;
}

}  // namespace dsr
