// The fixture of the tests of the handlers of 按钮1 and 按钮2: a headless
// window bound, and no readings kept, before each test and after it.
#pragma once

#include "ratings/query.h"
#include "ui/window_fixture.h"

namespace dsr {

class HandlerTest : public WindowTest {
 protected:
  void SetUp() override {
    ReleaseSessionValues();
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    ReleaseSessionValues();
  }
};

}  // namespace dsr
