// The window's buttons and the handlers they run: the one table by which each
// window wires its buttons.
#pragma once

#include <array>

#include "ui/controls.h"

namespace dsr {

struct ButtonAction {
  Control button;
  // Takes no arguments and returns nothing.
  void (*handler)();
  // Whether the window shows the busy cursor while the handler runs: for a
  // handler that waits on the network.
  bool busy;
};

// 按钮1, 按钮2 and 按钮3, in control order.
extern const std::array<ButtonAction, 3> kButtonActions;

// The row of `button`; null for a control that is not a button.
const ButtonAction* ActionOf(Control button);

}  // namespace dsr
