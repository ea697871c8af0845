// dsrscope-cli.exe: the seller query for many accounts, from the command
// line on Windows. Arguments are read as Unicode; what it writes is UTF-8,
// shown as Unicode text on a console whatever its code page.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/run.h"
#include "web/https_post.h"
#include "web/transport.h"
#include "web/wininet_transport.h"

namespace {

std::string Utf8Of(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring WideOf(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

// One of the standard streams: a console gets the text as UTF-16 through
// WriteConsoleW; a file or a pipe gets its UTF-8 bytes.
struct Stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool console = false;
  bool failed = false;

  explicit Stream(DWORD which) : handle(GetStdHandle(which)) {
    DWORD mode = 0;
    console = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
  }

  void Write(std::string_view utf8) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      failed = failed || !utf8.empty();
      return;
    }
    if (console) {
      const std::wstring wide = WideOf(utf8);
      for (std::size_t done = 0; done < wide.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) {
          failed = true;
          return;
        }
        done += written;
      }
      return;
    }
    for (std::size_t done = 0; done < utf8.size();) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(utf8.size() - done, 1 << 20));
      if (!WriteFile(handle, utf8.data() + done, chunk, &written, nullptr) || written == 0) {
        failed = true;
        return;
      }
      done += written;
    }
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8Of(argv[i]));
  dsr::UseTransport(dsr::WinInetTransport());
  Stream out(STD_OUTPUT_HANDLE);
  Stream err(STD_ERROR_HANDLE);
  dsr::CliIo io;
  io.out = [&out](std::string_view t) { out.Write(t); };
  io.err = [&err](std::string_view t) { err.Write(t); };
  io.errIsTerminal = err.console;
  io.sleep = [](double s) { Sleep(static_cast<DWORD>(s * 1000 + 0.5)); };
  io.route = [](std::vector<std::string> rules) { dsr::SetWinInetConnectTo(std::move(rules)); };
  io.post = dsr::PostHttpsWinInet;
  io.postTakesCaFile = false;
  io.nowMilliseconds = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  int code = dsr::RunCli(args, io);
  // Results that did not reach their file are not a success.
  if (out.failed) {
    err.Write("dsrscope-cli: cannot write the results\n");
    if (code == dsr::kCliAllRead || code == dsr::kCliAlerted) code = dsr::kCliSomeFailed;
  }
  return code;
}
