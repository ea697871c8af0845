// The fixture of the tests of whatever works on the window (the handlers, the
// headless window itself): a headless window bound to the window operations
// for each test, and nothing bound after it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "text/text.h"
#include "ui/headless_window.h"

namespace dsr {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { UseWindowOperations(window.Operations()); }
  void TearDown() override { UseWindowOperations({}); }

  // A window as at start in place of this one, for the next case of a table.
  void NewWindow() {
    window = HeadlessWindow();
    UseWindowOperations(window.Operations());
  }

  // The texts of `controls`, in order.
  std::vector<Text> TextsOf(std::initializer_list<Control> controls) {
    std::vector<Text> texts;
    for (Control c : controls) texts.push_back(window.TextOf(c));
    return texts;
  }

  HeadlessWindow window;
};

}  // namespace dsr
