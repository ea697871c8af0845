// One account's result, filled from its query.
#include "history/reading.h"

#include <utility>

#include "ratings/needed.h"

namespace dsr {

std::string_view DirectionWord(const DsrReading& r) {
  if (r.percentage.empty()) return {};
  return r.direction == Direction::Higher ? "higher" : "lower";
}

void FoldLastRead(const AccountResult& older, LastReadings& last) {
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    if (!last[i] && older.ratingFailures[i].empty()) last[i] = older.ratings[i].reading;
  }
}

AccountResult ResultOf(std::string account, const SellerQueryResult& query,
                       const std::array<Text, kDsrDimensions.size()>& targets, const Text& floor) {
  AccountResult result;
  result.account = std::move(account);
  result.floor = floor;
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    RatingResult& r = result.ratings[i];
    r.reading = query.readings[i];
    r.resultLine = FormatResultLine(r.reading, query.failures[i]);
    r.target = targets[i];
    const NeededCount needed = NeededCountOf(r.reading.score, r.reading.raterCount, r.target);
    r.needed = needed.count;
    r.reason = needed.reason;
    r.neededLine = needed.line;
    if (!floor.empty()) {
      result.allowed[i] = AllowedCountOf(r.reading.score, r.reading.raterCount, floor);
    }
    if (query.failures[i] != QueryFailure::None) result.ratingFailures[i] = r.resultLine;
    if (result.failure.empty()) result.failure = result.ratingFailures[i];
  }
  return result;
}

}  // namespace dsr
