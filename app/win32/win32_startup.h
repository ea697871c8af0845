// Start-up and shut-down of the windowed program on Win32.
#pragma once

#include <windows.h>

namespace dsr::win32 {

// Registers the exit routine, builds the window hidden, runs the start-up
// announcement, shows the window centred and runs the message loop until the
// window is closed. Returns the exit code, 0.
int RunProgram(HINSTANCE instance);

}  // namespace dsr::win32
