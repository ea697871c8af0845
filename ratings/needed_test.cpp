// Tests of the five-star count of one rating as the window and the command
// line show it.
#include "ratings/needed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace dsr {
namespace {

TEST(NeededCountOf, CountOrReasonAndTheLine) {
  const struct {
    std::string_view score, raterCount, expected;
    std::optional<std::int64_t> count;
    std::string_view reason, line;
  } cases[] = {
      {"4.8", "1000", "4.99", 19000, "", "所需5分单数：19000"},
      {"4.8", "1000", "4.8", 0, "", "所需5分单数：0"},
      // A shop without ratings has a rater count of 0, which is read.
      {"4.8", "0", "4.99", 1, "", "所需5分单数：1"},
      {"4.8", "1000", "5", std::nullopt, "无法达到", "所需5分单数：无法达到"},
      {"", "1000", "4.99", std::nullopt, "无数据", "所需5分单数：无数据"},
      {"4.8", "", "4.99", std::nullopt, "无数据", "所需5分单数：无数据"},
      {"", "", "5", std::nullopt, "无数据", "所需5分单数：无数据"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.score << " " << c.raterCount << " " << c.expected);
    const NeededCount n = NeededCountOf(c.score, c.raterCount, c.expected);
    EXPECT_EQ(n.count, c.count);
    EXPECT_EQ(n.reason, c.reason);
    EXPECT_EQ(n.line, c.line);
  }
}

}  // namespace
}  // namespace dsr
