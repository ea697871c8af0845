// The alerts of a new reading against the account's kept one.
#include "history/alert.h"

#include "ratings/exact_decimal.h"
#include "text/gbk.h"
#include "text/numbers.h"

namespace dsr {
namespace {

// A decimal number written plainly, with white space around it as a page may
// leave it.
bool IsDecimal(std::string_view t) {
  const std::size_t first = t.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  return IsPlainDecimal(t.substr(first, t.find_last_not_of(" \t\r\n") + 1 - first));
}

bool Fell(const Text& before, const Text& after) {
  return IsDecimal(before) && IsDecimal(after) &&
         CompareExactDecimals(ReadExactDecimal(after), ReadExactDecimal(before)) < 0;
}

// Above the trade average before, below it now; a reading without a
// percentage says neither.
bool TurnedLower(const DsrReading& before, const DsrReading& after) {
  return !before.percentage.empty() && before.direction == Direction::Higher &&
         !after.percentage.empty() && after.direction == Direction::Lower;
}

}  // namespace

std::vector<Alert> Alerts(const AccountResult& previous, const LastReadings& lastRead,
                          const AccountResult& latest) {
  std::vector<Alert> alerts;
  const auto failedTwice = [&](std::size_t i) {
    return !previous.ratingFailures[i].empty() && !latest.ratingFailures[i].empty();
  };
  bool allFailedTwice = true;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) allFailedTwice &= failedTwice(i);
  if (allFailedTwice) {
    alerts.push_back({latest.account, "", AlertKind::UnreadTwice,
                      GbkToUtf8(previous.ratingFailures[0]), GbkToUtf8(latest.ratingFailures[0])});
    return alerts;
  }
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const DsrReading& after = latest.ratings[i].reading;
    const std::string rating = GbkToUtf8(kDsrDimensions[i].marker);
    if (failedTwice(i)) {
      alerts.push_back({latest.account, rating, AlertKind::UnreadTwice,
                        GbkToUtf8(previous.ratingFailures[i]),
                        GbkToUtf8(latest.ratingFailures[i])});
      continue;
    }
    if (!lastRead[i]) continue;
    const DsrReading& before = *lastRead[i];
    if (Fell(before.score, after.score)) {
      alerts.push_back({latest.account, rating, AlertKind::ScoreFell, GbkToUtf8(before.score),
                        GbkToUtf8(after.score)});
    }
    if (TurnedLower(before, after)) {
      alerts.push_back({latest.account, rating, AlertKind::TurnedLower,
                        GbkToUtf8(ComparisonText(before)), GbkToUtf8(ComparisonText(after))});
    }
  }
  return alerts;
}

std::string AlertLine(const Alert& a) {
  const std::string head = a.account + (a.rating.empty() ? "" : " " + a.rating) + " ";
  switch (a.kind) {
    case AlertKind::ScoreFell:
      return head + GbkToUtf8("评分下降：") + a.before + GbkToUtf8(" → ") + a.after;
    case AlertKind::TurnedLower:
      return head + GbkToUtf8("转为低于同行业：") + a.before + GbkToUtf8(" → ") + a.after;
    case AlertKind::UnreadTwice:
      break;
  }
  return head + GbkToUtf8("连续两次无法读取：") + a.after;
}

const char* AlertKindName(AlertKind kind) {
  switch (kind) {
    case AlertKind::ScoreFell:
      return "score_fell";
    case AlertKind::TurnedLower:
      return "turned_lower";
    case AlertKind::UnreadTwice:
      break;
  }
  return "unread_twice";
}

std::vector<std::string> AlertLines(const AccountResult& previous, const LastReadings& lastRead,
                                    const AccountResult& latest) {
  std::vector<std::string> lines;
  for (const Alert& a : Alerts(previous, lastRead, latest)) lines.push_back(AlertLine(a));
  return lines;
}

}  // namespace dsr
