// The window operations on the Win32 window, its message loop and the exit
// routine.
#pragma once

#include <windows.h>

#include <string_view>

#include "app/win32/win32_window.h"
#include "ui/window_ops.h"

namespace dsr::win32 {

// MessageBoxW with no owner, the caption "信息：", MB_OK | MB_TASKMODAL.
void ShowInfoBox(std::string_view text);

// The window operations over `w`; `showMessageBox` is ShowInfoBox unless a
// test hands another one.
WindowOperations Win32WindowOperations(MainWindow& w);

// Runs messages until WM_QUIT, each through IsDialogMessageW first so that
// Tab moves the focus.
void RunMessageLoop(MainWindow& w);

// Runs ReleaseSessionValues once however the program ends: at EndProgram,
// or at exit after the message loop.
void ExitRoutine();

}  // namespace dsr::win32
