// Reads a shell link (.lnk) the way Windows does and prints on standard output
// (UTF-8) what it holds, one line each:
//
//   target: PATH
//   arguments: TEXT
//   working directory: PATH
//   icon: PATH,INDEX
//
//   win32-shortcut FILE.lnk     exit code 1 when FILE is not a shell link
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void Print(const char* what, const wchar_t* value) {
  std::printf("%s: %s\n", what, Utf8(value).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: win32-shortcut FILE.lnk\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  int status = 1;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(argv[1], STGM_READ))) {
    wchar_t text[MAX_PATH * 2] = {};
    int icon = 0;
    link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    Print("target", text);
    text[0] = 0;
    link->GetArguments(text, MAX_PATH * 2);
    Print("arguments", text);
    text[0] = 0;
    link->GetWorkingDirectory(text, MAX_PATH * 2);
    Print("working directory", text);
    text[0] = 0;
    link->GetIconLocation(text, MAX_PATH * 2, &icon);
    std::printf("icon: %s,%d\n", Utf8(text).c_str(), icon);
    status = 0;
  } else {
    std::fprintf(stderr, "win32-shortcut: %s is not a shell link\n", Utf8(argv[1]).c_str());
  }
  if (file != nullptr) file->Release();
  if (link != nullptr) link->Release();
  CoUninitialize();
  return status;
}
