// Tests of the history's UTC times: what a user may type, the seconds and
// days the chart places them by, and the text form back.
#include "history/utc_time.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace dsr {
namespace {

TEST(HistoryTime, TakesValidTimesAndDatesOnly) {
  const struct {
    std::string_view text;
    bool endOfDay;
    std::optional<std::string> time;
  } cases[] = {
      {"2026-03-01T08:00:00Z", false, "2026-03-01T08:00:00Z"},
      {"2026-03-01", false, "2026-03-01T00:00:00Z"},
      {"2026-03-01", true, "2026-03-01T23:59:59Z"},
      {"2024-02-29", false, "2024-02-29T00:00:00Z"},  // a leap year
      {"2000-02-29T12:00:00Z", false, "2000-02-29T12:00:00Z"},
      {"2100-02-29", false, std::nullopt},  // divisible by 100, not by 400
      {"2026-02-29", false, std::nullopt},
      {"2026-04-31", false, std::nullopt},
      {"2026-13-01", false, std::nullopt},
      {"2026-00-10", false, std::nullopt},
      {"2026-01-00", false, std::nullopt},
      {"2026-03-01T24:00:00Z", false, std::nullopt},
      {"2026-03-01T23:60:00Z", false, std::nullopt},
      {"2026-03-01T23:59:60Z", false, std::nullopt},  // no leap seconds
      {"2026/03/01", false, std::nullopt},
      {"2026-03-01 08:00:00Z", false, std::nullopt},
      {"2026-03-01T08:00:00", false, std::nullopt},
      {"2026-03-01T08:00:00+08:00", false, std::nullopt},
      {"2026-3-1", false, std::nullopt},
      {"+026-03-01", false, std::nullopt},
      {"２０２６-03-01", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryTime(c.text, c.endOfDay), c.time) << c.text << " " << c.endOfDay;
  }
}

TEST(UtcSeconds, CountsFromTheEpochAndRoundTrips) {
  const struct {
    std::string_view time;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-02T00:00:01Z", 86401},
      {"2000-03-01T00:00:00Z", 951868800},
      {"2024-02-29T23:59:59Z", 1709251199},
      {"2026-03-01T08:00:00Z", 1772352000},
      {"1969-12-31T23:59:59Z", -1},
      {"2026-03-01", std::nullopt},  // a date is not a time of the history
      {"2026-02-30T00:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtcSeconds(c.time), c.seconds) << c.time;
    if (c.seconds) {
      EXPECT_EQ(UtcTimeText(*c.seconds), c.time);
    }
  }
}

TEST(CivilDay, DaysAndDatesBothWays) {
  for (const std::int64_t days : {-719468, -1, 0, 59, 11016, 19782, 47482}) {
    EXPECT_EQ(DaysOf(CivilDayOf(days)), days);
  }
  const CivilDay leap = CivilDayOf(19782);  // 2024-02-29
  EXPECT_EQ(leap.year, 2024);
  EXPECT_EQ(leap.month, 2u);
  EXPECT_EQ(leap.day, 29u);
}

}  // namespace
}  // namespace dsr
