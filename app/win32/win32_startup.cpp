// The windowed program on Win32 from start to end, in the order of its
// start-up.
#include "app/win32/win32_startup.h"

#include <cstdlib>

#include "announce/announcement.h"
#include "app/win32/win32_window.h"
#include "app/win32/win32_window_ops.h"
#include "web/transport.h"
#include "web/wininet_transport.h"

namespace dsr::win32 {

int RunProgram(HINSTANCE instance) {
  // First of all, so that every way of ending runs it, once.
  std::atexit(ExitRoutine);

  UseTransport(WinInetTransport());
  // Kept until the message loop has returned: a query that is still waiting
  // when the window is closed finishes on the hidden window.
  static MainWindow window;
  if (!CreateMainWindow(window, instance)) return 0;
  UseWindowOperations(Win32WindowOperations(window));
  ShowControls(window);

  CheckAnnouncement();

  ShowCentred(window);
  RunMessageLoop(window);
  UseWindowOperations(WindowOperations());
  return 0;
}

}  // namespace dsr::win32
