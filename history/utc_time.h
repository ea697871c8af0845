// Times of the history, in UTC: the text form "YYYY-MM-DDTHH:MM:SSZ" that the
// history keeps and lists, read from what a user types, the time of a run,
// and the seconds and calendar days that the chart places them by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dsr {

// "YYYY-MM-DDTHH:MM:SSZ" for a time written so or as "YYYY-MM-DD" (the start
// of the day, or with `endOfDay` its last second); no value when `text` is
// neither or names no valid time.
std::optional<std::string> HistoryTime(std::string_view text, bool endOfDay = false);

// The time of a run: DSR_CLI_NOW when set, which must be a time in full
// ("YYYY-MM-DDTHH:MM:SSZ"; no value when it is not), else the system clock.
std::optional<std::string> HistoryNow();

// Seconds since 1970-01-01T00:00:00Z of a time "YYYY-MM-DDTHH:MM:SSZ"; no
// value for anything else.
std::optional<std::int64_t> UtcSeconds(std::string_view utcTime);

// "YYYY-MM-DDTHH:MM:SSZ" of `seconds` since 1970-01-01T00:00:00Z.
std::string UtcTimeText(std::int64_t seconds);

// A calendar day.
struct CivilDay {
  int year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

// The day `days` days after 1970-01-01, and back.
CivilDay CivilDayOf(std::int64_t days);
std::int64_t DaysOf(const CivilDay& day);

}  // namespace dsr
