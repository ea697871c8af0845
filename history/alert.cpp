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

std::vector<std::string> AlertLines(const AccountResult& previous, const LastReadings& lastRead,
                                    const AccountResult& latest) {
  std::vector<std::string> lines;
  const auto failedTwice = [&](std::size_t i) {
    return !previous.ratingFailures[i].empty() && !latest.ratingFailures[i].empty();
  };
  bool allFailedTwice = true;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) allFailedTwice &= failedTwice(i);
  if (allFailedTwice) {
    lines.push_back(latest.account +
                    GbkToUtf8(Join({" 连续两次无法读取：", latest.ratingFailures[0]})));
    return lines;
  }
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const DsrReading& after = latest.ratings[i].reading;
    const Text head = Join({" ", kDsrDimensions[i].marker, " "});
    if (failedTwice(i)) {
      lines.push_back(latest.account +
                      GbkToUtf8(Join({head, "连续两次无法读取：", latest.ratingFailures[i]})));
      continue;
    }
    if (!lastRead[i]) continue;
    const DsrReading& before = *lastRead[i];
    if (Fell(before.score, after.score)) {
      lines.push_back(latest.account +
                      GbkToUtf8(Join({head, "评分下降：", before.score, " → ", after.score})));
    }
    if (TurnedLower(before, after)) {
      lines.push_back(latest.account +
                      GbkToUtf8(Join({head, "转为低于同行业：", ComparisonText(before), " → ",
                                      ComparisonText(after)})));
    }
  }
  return lines;
}

}  // namespace dsr
