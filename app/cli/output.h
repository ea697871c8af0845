// dsrscope-cli's results: one account's ratings and five-star counts, and
// their text, JSON and CSV forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/reading.h"
#include "text/text.h"

namespace dsr {

// The window's lines of one account, UTF-8, each ended by "\n": the account,
// then per rating its caption, result line and needed-count line, and its
// one-star line with a floor.
std::string FormatTextResult(const AccountResult& result);
// One JSON object on one line, ended by "\n"; with a floor each rating
// also has "floor", "allowed" and "allowed_reason".
std::string FormatJsonResult(const AccountResult& result);
// The header row and one account's row, each ended by CR LF; with a floor
// each rating also has the columns floor and allowed after needed.
std::string CsvHeader(bool withFloor = false);
std::string FormatCsvResult(const AccountResult& result);

// The same forms of a kept reading, read at `time` (UTC,
// "YYYY-MM-DDTHH:MM:SSZ"): the text form's account line begins with the time
// and a blank, the JSON object's first member is "time", the CSV form's
// first column is "time".
std::string FormatTextHistoryRow(std::string_view time, const AccountResult& result);
std::string FormatJsonHistoryRow(std::string_view time, const AccountResult& result);
std::string CsvHistoryHeader();
std::string FormatCsvHistoryRow(std::string_view time, const AccountResult& result);

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// `text` (UTF-8) as one RFC 4180 field: quoted when it holds a comma, a
// quote, CR or LF, with each quote doubled.
std::string CsvField(std::string_view text);

}  // namespace dsr
