// dsrscope-cli's results: one account's ratings and five-star counts, and
// their text, JSON and CSV forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ratings/dsr.h"
#include "ratings/one_star.h"
#include "text/text.h"

namespace dsr {

// One rating of one account, GBK texts.
struct CliRating {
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

struct CliAccountResult {
  std::string account;  // UTF-8, as queried
  std::array<CliRating, kDsrDimensions.size()> ratings;
  Text failure;  // GBK; empty when the ratings were read
  // Per rating, its result line when it could not be read; empty when it was.
  std::array<Text, kDsrDimensions.size()> ratingFailures;
  // The floor of the one-star counts (`--floor`), GBK; empty without one.
  Text floor;
  // With a floor, per rating: the one-star count, or no value with a reason
  // ("无法达到", "无上限", "无数据"), and its line.
  std::array<AllowedCount, kDsrDimensions.size()> allowed;
};

// The window's lines of one account, UTF-8, each ended by "\n": the account,
// then per rating its caption, result line and needed-count line, and its
// one-star line with a floor.
std::string FormatTextResult(const CliAccountResult& result);
// One JSON object on one line, ended by "\n"; with a floor each rating
// also has "floor", "allowed" and "allowed_reason".
std::string FormatJsonResult(const CliAccountResult& result);
// The header row and one account's row, each ended by CR LF; with a floor
// each rating also has the columns floor and allowed after needed.
std::string CsvHeader(bool withFloor = false);
std::string FormatCsvResult(const CliAccountResult& result);

// The same forms of a kept reading, read at `time` (UTC,
// "YYYY-MM-DDTHH:MM:SSZ"): the text form's account line begins with the time
// and a blank, the JSON object's first member is "time", the CSV form's
// first column is "time".
std::string FormatTextHistoryRow(std::string_view time, const CliAccountResult& result);
std::string FormatJsonHistoryRow(std::string_view time, const CliAccountResult& result);
std::string CsvHistoryHeader();
std::string FormatCsvHistoryRow(std::string_view time, const CliAccountResult& result);

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// `text` (UTF-8) as one RFC 4180 field: quoted when it holds a comma, a
// quote, CR or LF, with each quote doubled.
std::string CsvField(std::string_view text);

}  // namespace dsr
