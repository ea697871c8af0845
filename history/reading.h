// One account's result of one run, as the command line prints it and the
// history keeps it: per rating the reading as cut from the page, its lines,
// its five-star count and, with a floor, its one-star count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ratings/dsr.h"
#include "ratings/one_star.h"
#include "ratings/seller_query.h"
#include "text/text.h"

namespace dsr {

// One rating of one account, GBK texts.
struct RatingResult {
  DsrReading reading;
  // The window's result line of the rating (the failure line where there is
  // one).
  Text resultLine;
  Text target;
  // The five-star count, or no value with `reason` ("无法达到", "无数据").
  std::optional<std::int64_t> needed;
  Text reason;
  // The window's needed-count line of the rating.
  Text neededLine;
};

struct AccountResult {
  std::string account;  // UTF-8, as queried
  std::array<RatingResult, kDsrDimensions.size()> ratings;
  Text failure;  // GBK; empty when the ratings were read
  // Per rating, its result line when it could not be read; empty when it was.
  std::array<Text, kDsrDimensions.size()> ratingFailures;
  // The floor of the one-star counts (`--floor`), GBK; empty without one.
  Text floor;
  // With a floor, per rating: the one-star count, or no value with a reason
  // ("无法达到", "无上限", "无数据"), and its line.
  std::array<AllowedCount, kDsrDimensions.size()> allowed;
};

// The three ratings' column prefixes in the order of `kDsrDimensions`: the
// CSV forms' and the history file's.
inline constexpr std::array<std::string_view, kDsrDimensions.size()> kRatingColumnPrefixes = {
    "description_", "service_", "shipping_"};

// "higher" or "lower", as the output forms and the history give a reading's
// standing; empty without a percentage.
std::string_view DirectionWord(const DsrReading& reading);

// One account's result from what its query found: per rating the reading,
// its result line, its five-star count for its target and, with a `floor`
// (empty for none), its one-star count; the account's failure is the line
// of its first rating that was not read. `account` is UTF-8, as queried.
AccountResult ResultOf(std::string account, const SellerQueryResult& query,
                       const std::array<Text, kDsrDimensions.size()>& targets, const Text& floor);

// Per rating, its reading in the newest kept reading of an account in which
// it was read; no value where it was never read.
using LastReadings = std::array<std::optional<DsrReading>, kDsrDimensions.size()>;

// Folds `older`, kept before the readings already folded in, into `last`:
// each rating that has no reading yet takes `older`'s, if it was read there.
void FoldLastRead(const AccountResult& older, LastReadings& last);

// A kept reading.
struct HistoryRow {
  std::string time;  // "YYYY-MM-DDTHH:MM:SSZ"
  AccountResult result;
};

}  // namespace dsr
