// dsrscope.exe: the windowed tool on Windows.
#include <windows.h>

#include "app/win32/win32_startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  return dsr::win32::RunProgram(instance);
}
