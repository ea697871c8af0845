// The headless window: operations on texts held in memory.
#include "ui/headless_window.h"

#include <string>

namespace dsr {

// Each row fills the slot of its enum value; visibility comes from ShownAtStart, so 按钮3 starts
// hidden in a build without a forum.
HeadlessWindow::HeadlessWindow() {
  for (const ControlInfo& info : kControlTable) {
    TextOf(info.control) = Text(info.startText);
    VisibleOf(info.control) = ShownAtStart(info.control);
  }
}

WindowOperations HeadlessWindow::Operations() {
  WindowOperations ops;
  ops.readEditText = [this](Control c) { return TextOf(c); };
  ops.editTextIsGbk = [this](Control c) { return !typedOutsideGbk[static_cast<int>(c)]; };
  ops.readLabelCaption = [this](Control c) { return TextOf(c); };
  ops.setLabelCaption = [this](Control c, std::string_view t) { TextOf(c) = Text(t); };
  ops.setLabelVisible = [this](Control c, bool v) { VisibleOf(c) = v; };
  ops.showMessageBox = [this](std::string_view t) {
    messages.emplace_back(t);
    // The hook runs before the operation returns, as if the box were still open.
    if (onMessageBox) onMessageBox(t);
  };
  ops.endProgram = [this] {
    ended = true;
    // Throwing keeps EndProgram from reaching its std::exit(0).
    throw ProgramEnded{};
  };
  ops.runPendingEvents = [this] {
    ++runPendingEventsCalls;
    while (!pendingEvents.empty()) {
      // The event leaves the queue before it runs, so one it queues, or a nested call here, sees
      // only what is still waiting.
      std::function<void()> event = std::move(pendingEvents.front());
      pendingEvents.pop_front();
      event();
    }
  };
  ops.openAddress = [this](std::string_view a) { openedAddresses.emplace_back(a); };
  return ops;
}

}  // namespace dsr
