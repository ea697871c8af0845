// Times of the history in UTC: reading, the clock, seconds and days.
#include "history/utc_time.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace dsr {
namespace {

bool Digits(std::string_view t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view t) { return std::atoi(std::string(t).c_str()); }

}  // namespace

std::optional<std::string> HistoryTime(std::string_view text, bool endOfDay) {
  std::string t(text);
  if (t.size() == 10) t += endOfDay ? "T23:59:59Z" : "T00:00:00Z";
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z') {
    return std::nullopt;
  }
  const std::string_view v = t;
  for (std::size_t at : {0u, 5u, 8u, 11u, 14u, 17u}) {
    if (!Digits(v.substr(at, at == 0 ? 4 : 2))) return std::nullopt;
  }
  const int year = Number(v.substr(0, 4));
  const int month = Number(v.substr(5, 2));
  const int day = Number(v.substr(8, 2));
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 ||
      day > kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0) ||
      Number(v.substr(11, 2)) > 23 || Number(v.substr(14, 2)) > 59 ||
      Number(v.substr(17, 2)) > 59) {
    return std::nullopt;
  }
  return t;
}

std::optional<std::string> HistoryNow() {
  // A time in full: a date alone names no moment of a run.
  if (const char* fixed = std::getenv("DSR_CLI_NOW")) {
    const std::optional<std::string> time = HistoryTime(fixed);
    if (!time || *time != fixed) return std::nullopt;
    return time;
  }
  return UtcTimeText(std::time(nullptr));
}

std::string UtcTimeText(std::int64_t seconds) {
  constexpr std::int64_t kDay = 86400;
  const std::int64_t days = seconds / kDay - (seconds % kDay < 0 ? 1 : 0);
  const std::int64_t inDay = seconds - days * kDay;
  const CivilDay d = CivilDayOf(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", d.year, d.month, d.day,
                static_cast<int>(inDay / 3600), static_cast<int>(inDay % 3600 / 60),
                static_cast<int>(inDay % 60));
  return text;
}

std::optional<std::int64_t> UtcSeconds(std::string_view utcTime) {
  const std::optional<std::string> t = HistoryTime(utcTime);
  if (!t || *t != utcTime) return std::nullopt;
  const std::int64_t days =
      DaysOf({Number(utcTime.substr(0, 4)), static_cast<unsigned>(Number(utcTime.substr(5, 2))),
              static_cast<unsigned>(Number(utcTime.substr(8, 2)))});
  return ((days * 24 + Number(utcTime.substr(11, 2))) * 60 + Number(utcTime.substr(14, 2))) * 60 +
         Number(utcTime.substr(17, 2));
}

CivilDay CivilDayOf(std::int64_t days) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day())};
}

std::int64_t DaysOf(const CivilDay& day) {
  const std::chrono::sys_days d{std::chrono::year{day.year} / std::chrono::month{day.month} /
                                std::chrono::day{day.day}};
  return d.time_since_epoch().count();
}

}  // namespace dsr
