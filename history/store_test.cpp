// Tests of the store's reads: the reading an account had before a new one.
#include "history/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dsr {
namespace {

namespace fs = std::filesystem;

AccountResult ReadingOf(const std::string& account, const char* score) {
  AccountResult r;
  r.account = account;
  r.ratings[0].reading.score = score;
  return r;
}

// The score of each rating in the last reading where it was read; "" where
// none was.
std::vector<std::string> LastScores(const PreviousReading& p) {
  std::vector<std::string> scores;
  for (const auto& r : p.lastRead) scores.push_back(r ? r->score : "");
  return scores;
}

TEST(ReadPreviousReading, IsTheLastKeptAtOrBeforeTheTime) {
  const fs::path file =
      fs::path(testing::TempDir()) / ("previous_" + std::to_string(getpid()) + ".sqlite");
  HistoryFile history = OpenHistory(file.string(), true);
  ASSERT_EQ(history.status, HistoryOpen::Ready) << history.message;
  const struct {
    const char* time;
    const char* account;
    const char* score;
  } kept[] = {
      {"2026-03-01T08:00:00Z", "a_shop", "4.81"}, {"2026-03-02T08:00:00Z", "a_shop", "4.82"},
      {"2026-03-02T08:00:00Z", "a_shop", "4.83"},  // the same second, kept later
      {"2026-03-03T08:00:00Z", "b_shop", "4.90"}, {"2026-03-04T08:00:00Z", "a_shop", "4.84"},
  };
  for (const auto& k : kept) {
    ASSERT_EQ(AppendReading(history.db.get(), k.time, ReadingOf(k.account, k.score)), "");
  }
  const struct {
    const char* account;
    const char* time;
    std::optional<std::string> score;  // none: no previous reading
  } cases[] = {
      {"a_shop", "2026-02-28T08:00:00Z", std::nullopt}, {"a_shop", "2026-03-01T08:00:00Z", "4.81"},
      {"a_shop", "2026-03-01T23:59:59Z", "4.81"},       {"a_shop", "2026-03-02T08:00:00Z", "4.83"},
      {"a_shop", "2026-03-03T12:00:00Z", "4.83"},       {"a_shop", "2026-03-05T08:00:00Z", "4.84"},
      {"b_shop", "2026-03-03T07:59:59Z", std::nullopt}, {"b_shop", "2026-03-04T08:00:00Z", "4.90"},
      {"c_shop", "2026-03-05T08:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) {
    const PreviousReading previous = ReadPreviousReading(history.db.get(), c.account, c.time);
    EXPECT_EQ(previous.error, "") << c.account << " " << c.time;
    ASSERT_EQ(previous.row.has_value(), c.score.has_value()) << c.account << " " << c.time;
    if (c.score) {
      EXPECT_EQ(previous.row->result.ratings[0].reading.score, *c.score)
          << c.account << " " << c.time;
    }
  }
  history.db.reset();  // closed first: Windows removes no open file
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

// A rating's last read reading lies behind the readings that failed.
TEST(ReadPreviousReading, FindsEachRatingsLastReadReadingPastFailures) {
  const fs::path file =
      fs::path(testing::TempDir()) / ("last_read_" + std::to_string(getpid()) + ".sqlite");
  HistoryFile history = OpenHistory(file.string(), true);
  ASSERT_EQ(history.status, HistoryOpen::Ready) << history.message;
  // Day 1 all read; day 2 the first rating failed; day 3 the account failed.
  AccountResult day1 = ReadingOf("a_shop", "4.79");
  day1.ratings[1].reading.score = "4.70";
  day1.ratings[2].reading.score = "4.60";
  AccountResult day2 = day1;
  day2.ratings[0].reading = {};
  day2.ratingFailures[0] = "无法读取评分，页面格式可能已改变";
  day2.ratings[1].reading.score = "4.71";
  day2.ratings[2].reading.score = "4.61";
  AccountResult day3 = ReadingOf("a_shop", "");
  day3.ratingFailures.fill("找不到该卖家，请检查帐号名称");
  for (const auto& [time, reading] :
       {std::pair{"2026-03-01T08:00:00Z", day1}, std::pair{"2026-03-02T08:00:00Z", day2},
        std::pair{"2026-03-03T08:00:00Z", day3}}) {
    ASSERT_EQ(AppendReading(history.db.get(), time, reading), "");
  }
  const struct {
    const char* time;
    std::vector<std::string> scores;
  } cases[] = {
      {"2026-02-28T08:00:00Z", {"", "", ""}},
      {"2026-03-01T08:00:00Z", {"4.79", "4.70", "4.60"}},
      {"2026-03-02T08:00:00Z", {"4.79", "4.71", "4.61"}},
      {"2026-03-04T08:00:00Z", {"4.79", "4.71", "4.61"}},
  };
  for (const auto& c : cases) {
    const PreviousReading previous = ReadPreviousReading(history.db.get(), "a_shop", c.time);
    EXPECT_EQ(previous.error, "") << c.time;
    EXPECT_EQ(LastScores(previous), c.scores) << c.time;
  }
  history.db.reset();  // closed first: Windows removes no open file
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

}  // namespace
}  // namespace dsr
