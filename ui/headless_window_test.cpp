// The headless window: start state, the waiting-event queue, message boxes
// and the end of the program.
#include "ui/headless_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/gbk.h"
#include "ui/window_fixture.h"
#include "ui/window_ops.h"

namespace dsr {
namespace {

using testing::ElementsAre;

using HeadlessWindowTest = WindowTest;

TEST_F(HeadlessWindowTest, StartsWithTheControlTable) {
  for (const ControlInfo& info : kControlTable) {
    // The texts hold exactly the table's start bytes, and visibility matches ShownAtStart row by
    // row.
    EXPECT_EQ(window.TextOf(info.control), info.startText);
    EXPECT_EQ(window.VisibleOf(info.control), ShownAtStart(info.control));
  }
  EXPECT_EQ(ReadEditText(Control::编辑框1), "");
  EXPECT_EQ(ReadEditText(Control::编辑框2), "4.99");
  EXPECT_EQ(ReadLabelCaption(Control::标签5), "");
  // 标签20 is the one row the table itself marks hidden at start.
  EXPECT_FALSE(window.VisibleOf(Control::标签20));

  SetLabelCaption(Control::标签5, "4.8分--");
  EXPECT_EQ(ReadLabelCaption(Control::标签5), "4.8分--");
  // Setting an empty caption replaces the earlier text rather than keeping it.
  SetLabelCaption(Control::标签5, "");
  EXPECT_EQ(ReadLabelCaption(Control::标签5), "");
  SetLabelVisible(Control::标签20, true);
  EXPECT_TRUE(window.VisibleOf(Control::标签20));
}

TEST_F(HeadlessWindowTest, WaitingEventsRunInOrderIncludingOnesQueuedMeanwhile) {
  std::vector<std::string> ran;
  window.pendingEvents.push_back([&] {
    ran.push_back("a");
    window.pendingEvents.push_back([&] { ran.push_back("c"); });
  });
  window.pendingEvents.push_back([&] {
    ran.push_back("b");
    // A handler that lets events run itself takes the rest of the queue.
    RunPendingEvents();
    ran.push_back("b-end");
  });
  window.pendingEvents.push_back([&] { ran.push_back("d"); });

  RunPendingEvents();
  // The outer run takes a, which queues c behind b and d; b then takes d and c through its own run
  // before b-end, so there are two calls in all.
  EXPECT_THAT(ran, ElementsAre("a", "b", "d", "c", "b-end"));
  EXPECT_TRUE(window.pendingEvents.empty());
  EXPECT_EQ(window.runPendingEventsCalls, 2);

  // An empty queue still counts as a call.
  RunPendingEvents();  // nothing waiting
  EXPECT_EQ(ran.size(), 5u);
  EXPECT_EQ(window.runPendingEventsCalls, 3);
}

TEST_F(HeadlessWindowTest, MessageBoxReturnsAfterItsHook) {
  std::vector<std::string> hooked;
  window.onMessageBox = [&](std::string_view text) {
    hooked.emplace_back(text);
    // Text typed while the box is open is what a later read returns.
    window.TextOf(Control::编辑框1) = "typed while open";
  };
  ShowMessageBox("请先输入要查询的淘宝卖家帐号名称！");
  ShowMessageBox("");
  EXPECT_THAT(window.messages, ElementsAre("请先输入要查询的淘宝卖家帐号名称！", ""));
  // The hook saw each text, the empty one included, in the order shown.
  EXPECT_EQ(hooked, window.messages);
  EXPECT_EQ(ReadEditText(Control::编辑框1), "typed while open");
  OpenAddress("http://bbs.example");
  EXPECT_THAT(window.openedAddresses, ElementsAre("http://bbs.example"));
}

TEST_F(HeadlessWindowTest, EndProgramThrowsAndLeavesLaterEventsWaiting) {
  bool later = false;
  window.pendingEvents.push_back([] { EndProgram(); });
  window.pendingEvents.push_back([&] { later = true; });
  // The ending event was already popped, so only the later one stays waiting.
  EXPECT_THROW(RunPendingEvents(), ProgramEnded);
  EXPECT_TRUE(window.ended);
  EXPECT_FALSE(later);
  EXPECT_EQ(window.pendingEvents.size(), 1u);
}

// Unbinding leaves nothing of the window that was bound before: its texts are
// no longer read, and no call reaches it.
// A build names the maker's forum and contact, or neither: either way the
// caption says nothing that the build does not give.
TEST(WindowCaption, KeepsTheFormWithAForumAndIsTheMakerAloneWithout) {
  struct Case {
    std::string_view forum, contact, caption;
  };
  // A forum without a contact still keeps the closing bracket and arrow; only both empty leave the
  // name alone.
  const Case cases[] = {
      {"bbs.dsrscope.test", "QQ:1", "Kestrin Vrenlo出品（bbs.dsrscope.test) →QQ:1"},
      {"127.0.0.1:18080", "", "Kestrin Vrenlo出品（127.0.0.1:18080) →"},
      {"", "", "Kestrin Vrenlo出品"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionOf(c.forum, c.contact), c.caption) << c.forum;
  }
  // Which way this goes depends on whether the build names a forum.
  EXPECT_EQ(ShownAtStart(Control::按钮3), HasMakerForum());
  EXPECT_FALSE(ShownAtStart(Control::标签20));
}

TEST(UnboundWindowOperations, ReadEmptyAndDoNothing) {
  HeadlessWindow window;
  window.TextOf(Control::编辑框2) = "4.99";
  window.TextOf(Control::标签5) = "kept";
  bool eventRan = false;
  window.pendingEvents.push_back([&] { eventRan = true; });
  UseWindowOperations(window.Operations());
  // The empty record replaces the window's operations; the window itself keeps its texts and its
  // waiting event.
  UseWindowOperations(WindowOperations{});
  // A copy taken here is what every later check compares against.
  const HeadlessWindow before = window;

  // The stored 4.99 is not seen: an unbound read gives an empty text.
  EXPECT_EQ(ReadEditText(Control::编辑框2), "");
  EXPECT_EQ(ReadLabelCaption(Control::标签5), "");
  EXPECT_EQ(ReadLabelCaption(Control::标签1), "");
  SetLabelCaption(Control::标签5, "x");
  SetLabelVisible(Control::标签20, true);
  ShowMessageBox("x");
  RunPendingEvents();
  OpenAddress("x");

  EXPECT_EQ(window.texts, before.texts);
  EXPECT_EQ(window.visible, before.visible);
  EXPECT_TRUE(window.messages.empty());
  EXPECT_TRUE(window.openedAddresses.empty());
  EXPECT_EQ(window.runPendingEventsCalls, 0);
  EXPECT_FALSE(eventRan);
  // Unbound RunPendingEvents runs nothing, so the event still waits.
  EXPECT_EQ(window.pendingEvents.size(), 1u);
  EXPECT_FALSE(window.ended);
}

// With no window bound, the end of the program is still the end: exit code 0.
TEST(UnboundWindowOperationsDeathTest, EndProgramEndsTheProcessWithZero) {
  UseWindowOperations(WindowOperations{});
  // The threadsafe style starts the death test in a fresh child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No endProgram is bound, so EndProgram falls through to std::exit(0).
  EXPECT_EXIT(EndProgram(), ::testing::ExitedWithCode(0), "");
}

TEST(Gbk, StartTextsOfTheWindowSurviveTheRoundTrip) {
  for (const ControlInfo& info : kControlTable) {
    const std::u16string shown = GbkToUtf16(info.startText);
    // A U+FFFD in the decoded text would mark bytes that GBK could not read.
    EXPECT_EQ(shown.find(u'\uFFFD'), std::u16string::npos) << info.startText;
    EXPECT_EQ(Utf16ToGbk(shown), info.startText);
  }
}

}  // namespace
}  // namespace dsr
