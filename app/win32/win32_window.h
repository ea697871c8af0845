// The tool's one window on Win32: its twenty-one controls built from the
// control table and scaled by the screen's DPI.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "text/text.h"
#include "ui/controls.h"
#include "ui/label_fit.h"

namespace dsr::win32 {

// A GBK text as the window shows it (UTF-16), and what the user typed as GBK.
std::wstring ShownText(std::string_view gbk);
Text TypedText(std::wstring_view shown);
// A label's text on one line: each line break shown as a space.
std::wstring ShownLine(std::string_view gbk);

// A length at 96 DPI at `dpi`.
int Scaled(int length, int dpi);

struct MainWindow {
  HWND window = nullptr;
  std::array<HWND, kControlCount> controls{};
  // The caption last set on a label, else its start text, byte for byte.
  std::array<Text, kControlCount> captions{};
  // The fit each label shows (for the other controls: table width, start font).
  std::array<LabelFit, kControlCount> fits{};
  // The whole text of a label whose text is cut; made for the first such text.
  HWND tooltip = nullptr;
  HDC measureDc = nullptr;  // where label texts are measured
  int dpi = 96;
  int clientWidth = 0;  // of the client area, at 96 DPI
  int busyDepth = 0;
  int messageBoxDepth = 0;
  // The close box was pressed while a handler ran: the window is destroyed
  // once the outermost handler has returned.
  bool closeWaiting = false;
};

// The window and its controls, hidden, with the start texts, at the screen's
// DPI; false when Windows refuses the window.
bool CreateMainWindow(MainWindow& w, HINSTANCE instance);
// Every control but 标签20 made visible inside the (still hidden) window.
void ShowControls(MainWindow& w);
// Shows the window at the centre of the primary screen.
void ShowCentred(MainWindow& w);
void SetCaption(MainWindow& w, Control label, std::string_view text);
HWND ControlWindow(const MainWindow& w, Control c);

}  // namespace dsr::win32
