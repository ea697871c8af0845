// The alerts: the changes between an account's kept reading and
// its new one that a seller must act on.
#pragma once

#include <string>
#include <vector>

#include "history/reading.h"

namespace dsr {

// The alert lines of `latest` against the same account's readings kept
// before it: `previous`, the last of them, and `lastRead`, each rating's
// reading in the last of them in which it was read. UTF-8, each without its
// line end, in the order of the ratings:
//   - a score that fell since it was last read ("<account> <rating> 评分下降：
//     4.8 → 4.7"), also across readings that failed, the two texts compared
//     exactly as decimals, so "4.80" and "4.8" are the same; a score that is
//     not a decimal number is never compared;
//   - a comparison that turned from above the trade average, when last read,
//     to below it, both with a percentage ("... 转为低于同行业：高于同行业1.20% →
//     低于同行业0.50%");
//   - a rating that could not be read in `previous` nor in `latest` ("...
//     连续两次无法读取：<this reading's failure line>"); one line for the account,
//     without a rating, when none of its ratings was read either time.
std::vector<std::string> AlertLines(const AccountResult& previous, const LastReadings& lastRead,
                                    const AccountResult& latest);

// The same alerts as records, for receivers that take them one by one.
enum class AlertKind { ScoreFell, TurnedLower, UnreadTwice };
struct Alert {
  std::string account;  // UTF-8
  std::string rating;   // UTF-8; empty for the whole account
  AlertKind kind = AlertKind::ScoreFell;
  // UTF-8: the scores, the comparisons ("高于同行业1.20%"), or the failure
  // lines of the two readings.
  std::string before;
  std::string after;
};
std::vector<Alert> Alerts(const AccountResult& previous, const LastReadings& lastRead,
                          const AccountResult& latest);
// The alert's line, as AlertLines writes it.
std::string AlertLine(const Alert& alert);
// "score_fell", "turned_lower" or "unread_twice".
const char* AlertKindName(AlertKind kind);

}  // namespace dsr
