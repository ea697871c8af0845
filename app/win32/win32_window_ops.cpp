// The window operations on Win32: control texts through the GBK conversion, a
// task-modal message box, the thread's message queue for waiting events, the
// shell for addresses; the message loop and the exit routine.
#include "app/win32/win32_window_ops.h"

#include <shellapi.h>

#include "ratings/query.h"
#include "text/gbk.h"

namespace dsr::win32 {
namespace {

void RunOneMessage(MainWindow& w, MSG& msg) {
  if (w.window != nullptr && IsWindow(w.window) && IsDialogMessageW(w.window, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

void ExitRoutine() {
  static bool done = false;
  if (done) return;
  done = true;
  ReleaseSessionValues();
}

void ShowInfoBox(std::string_view text) {
  MessageBoxW(nullptr, ShownText(text).c_str(), ShownText("信息：").c_str(), MB_OK | MB_TASKMODAL);
}

// The edit box's content as typed.
std::wstring EditBoxText(MainWindow& w, Control box) {
  HWND edit = ControlWindow(w, box);
  std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  shown.resize(
      static_cast<std::size_t>(GetWindowTextW(edit, shown.data(), static_cast<int>(shown.size()))));
  return shown;
}

WindowOperations Win32WindowOperations(MainWindow& w) {
  WindowOperations ops;
  ops.readEditText = [&w](Control box) {
    if (InfoOf(box).kind != ControlKind::EditBox) return Text();
    return TypedText(EditBoxText(w, box));
  };
  ops.editTextIsGbk = [&w](Control box) {
    if (InfoOf(box).kind != ControlKind::EditBox) return true;
    const std::wstring typed = EditBoxText(w, box);
    return GbkHolds(std::u16string(typed.begin(), typed.end()));
  };
  ops.readLabelCaption = [&w](Control label) { return w.captions[static_cast<int>(label)]; };
  ops.setLabelCaption = [&w](Control label, std::string_view text) { SetCaption(w, label, text); };
  ops.setLabelVisible = [&w](Control label, bool visible) {
    if (InfoOf(label).kind == ControlKind::Label) {
      ShowWindow(ControlWindow(w, label), visible ? SW_SHOW : SW_HIDE);
    }
  };
  ops.showMessageBox = [&w](std::string_view text) {
    ++w.messageBoxDepth;
    ShowInfoBox(text);
    --w.messageBoxDepth;
  };
  ops.endProgram = [] {
    ExitRoutine();
    ExitProcess(0);
  };
  // A WM_QUIT met here stays in the queue for the message loop.
  ops.runPendingEvents = [&w] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
      if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
      if (msg.message == WM_QUIT) {  // came in between the two looks: put it back
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      RunOneMessage(w, msg);
    }
  };
  ops.openAddress = [](std::string_view address) {
    HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
    ShellExecuteW(owner, L"open", ShownText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  };
  return ops;
}

void RunMessageLoop(MainWindow& w) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) RunOneMessage(w, msg);
}

}  // namespace dsr::win32
