// Starts a Windows program as the Start menu or Explorer would and reports on
// standard output (UTF-8) whether its window came up and painted: the check of
// a dsrscope.exe installed by the setup or unpacked from the portable zip.
//
//   win32-launch-probe PROGRAM [ARGUMENT...]
//
// Exit codes and what is printed:
//   0  "painted after N ms": a visible top-level window of the program other
//      than a message box, and every visible control in it, has no region
//      left to paint, and the window answers messages; the window is then
//      closed and the program ended with exit code 0
//   1  "message: TEXT": a message box of the program came first (the
//      program is ended)
//   2  "ended with exit code N" before any window painted
//   3  "no window after 60 s" (the program is ended)
//   4  "could not start PROGRAM"
//   5  "closed, but ...": the program did not end with exit code 0 within
//      10 s of its window being closed
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr ULONGLONG kWindowWaitMs = 60000;
constexpr DWORD kCloseWaitMs = 10000;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The visible top-level windows of one process: its first message box and its
// first other window.
struct ProcessWindows {
  DWORD processId = 0;
  HWND box = nullptr;
  HWND main = nullptr;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM data) {
  auto& windows = *reinterpret_cast<ProcessWindows*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != windows.processId || !IsWindowVisible(hwnd)) return TRUE;
  if (ClassOf(hwnd) == L"#32770") {
    if (windows.box == nullptr) windows.box = hwnd;
  } else if (windows.main == nullptr) {
    windows.main = hwnd;
  }
  return TRUE;
}

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM data) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(data) = true;
    return FALSE;
  }
  return TRUE;
}

// Whether the window and its visible controls have painted all there is.
bool Painted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(window, FindUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
  if (unpainted) return false;
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

std::wstring Quoted(const wchar_t* argument) { return L"\"" + std::wstring(argument) + L"\""; }

// Waits until `process` (started at `start`) has painted its window, and
// sets `window` to it; else says why not and returns the probe's exit code.
int WaitForPaintedWindow(const PROCESS_INFORMATION& process, ULONGLONG start, HWND& window) {
  while (window == nullptr) {
    if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      Say("ended with exit code " + std::to_string(code));
      return 2;
    }
    ProcessWindows windows{process.dwProcessId};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    if (windows.box != nullptr) {
      wchar_t text[1024] = {};
      GetDlgItemTextW(windows.box, 0xFFFF, text, 1024);
      Say("message: " + Utf8(text));
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
    if (windows.main != nullptr && Painted(windows.main)) {
      window = windows.main;
    } else if (GetTickCount64() - start > kWindowWaitMs) {
      Say("no window after " + std::to_string(kWindowWaitMs / 1000) + " s");
      TerminateProcess(process.hProcess, 1);
      return 3;
    }
  }
  return 0;
}

// Closes `window` of `process` and waits for it to end with exit code 0;
// else says why not and returns the probe's exit code.
int CloseAndWait(const PROCESS_INFORMATION& process, HWND window) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, kCloseWaitMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  if (code == 0) return 0;
  Say("closed, but " +
      (code == STILL_ACTIVE ? std::string("still running") : "exit code " + std::to_string(code)));
  return 5;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    Say("usage: win32-launch-probe PROGRAM [ARGUMENT...]");
    return 4;
  }
  std::wstring commandLine = Quoted(argv[1]);
  for (int i = 2; i < argc; ++i) commandLine += L" " + Quoted(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const ULONGLONG start = GetTickCount64();
  if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    Say("could not start " + Utf8(argv[1]) + " (error " + std::to_string(GetLastError()) + ")");
    return 4;
  }
  CloseHandle(process.hThread);
  HWND window = nullptr;
  if (const int code = WaitForPaintedWindow(process, start, window); code != 0) return code;
  Say("painted after " + std::to_string(GetTickCount64() - start) + " ms");
  return CloseAndWait(process, window);
}
