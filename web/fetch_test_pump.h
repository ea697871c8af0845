// The page fetch's pump for tests and fuzzing, in place of the window's: it
// counts its runs and runs the events queued for it, so that a test can press
// a button while a fetch reads.
#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "web/fetch.h"

namespace dsr {

struct TestPump {
  // Events waiting: each run of the pump runs them in order, including any
  // queued while it runs, until none is left.
  std::deque<std::function<void()>> pendingEvents;
  // Runs at the start of every run, before the waiting events; empty by
  // default.
  std::function<void()> onRun;
  int runs = 0;
};

inline TestPump*& BoundTestPump() {
  static TestPump* pump = nullptr;
  return pump;
}

inline void RunTestPump() {
  TestPump* pump = BoundTestPump();
  if (pump == nullptr) return;
  ++pump->runs;
  if (pump->onRun) pump->onRun();
  while (!pump->pendingEvents.empty()) {
    std::function<void()> event = std::move(pump->pendingEvents.front());
    pump->pendingEvents.pop_front();
    event();
  }
}

// Binds `pump` as the fetch's pump; it must outlive the binding.
inline void BindTestPump(TestPump& pump) {
  BoundTestPump() = &pump;
  SetFetchPump(&RunTestPump);
}

inline void UnbindTestPump() {
  SetFetchPump(nullptr);
  BoundTestPump() = nullptr;
}

}  // namespace dsr
