// The text, JSON and CSV forms of the command's results.
#include "app/cli/output.h"

#include "ratings/rows.h"
#include "text/gbk.h"
#include "text/numbers.h"

namespace dsr {
namespace {

// A JSON number when `t` is written as one without sign or exponent, else
// the text as a JSON string; null when empty.
std::string JsonNumberOrText(std::string_view gbk) {
  if (gbk.empty()) return "null";
  // JSON writes no leading zero before another digit.
  const bool json = IsPlainDecimal(gbk) && !(gbk.size() > 1 && gbk[0] == '0' && gbk[1] != '.');
  return json ? std::string(gbk) : JsonString(GbkToUtf8(gbk));
}

}  // namespace

std::string FormatTextResult(const AccountResult& result) {
  std::string out = result.account + "\n";
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const RatingResult& r = result.ratings[i];
    out += GbkToUtf8(Join({kDsrWindowRows[i].nameCaption, r.resultLine, "  ", r.neededLine}));
    if (!result.floor.empty()) out += GbkToUtf8(Join({"  ", result.allowed[i].line}));
    out += "\n";
  }
  return out;
}

std::string FormatJsonResult(const AccountResult& result) {
  std::string out = "{\"account\":" + JsonString(result.account) + ",\"ratings\":[";
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const RatingResult& r = result.ratings[i];
    const std::string_view direction = DirectionWord(r.reading);
    const Text& percentage = r.reading.percentage;
    if (i > 0) out += ",";
    out += "{\"name\":" + JsonString(GbkToUtf8(kDsrDimensions[i].marker));
    out += ",\"score\":" + JsonNumberOrText(r.reading.score);
    out += ",\"raters\":" + JsonNumberOrText(r.reading.raterCount);
    out += ",\"direction\":" + (direction.empty() ? "null" : JsonString(direction));
    out += ",\"percentage\":" + (percentage.empty() ? "null" : JsonString(GbkToUtf8(percentage)));
    out += ",\"target\":" + JsonNumberOrText(r.target);
    out += ",\"needed\":" + (r.needed ? IntToDecimal(*r.needed) : Text("null"));
    out += ",\"reason\":" + (r.needed ? "null" : JsonString(GbkToUtf8(r.reason)));
    if (!result.floor.empty()) {
      const AllowedCount& a = result.allowed[i];
      out += ",\"floor\":" + JsonNumberOrText(result.floor);
      out += ",\"allowed\":" + (a.count ? IntToDecimal(*a.count) : Text("null"));
      out += ",\"allowed_reason\":" + (a.count ? "null" : JsonString(GbkToUtf8(a.reason)));
    }
    out += "}";
  }
  out += "],\"failure\":";
  out += result.failure.empty() ? "null" : JsonString(GbkToUtf8(result.failure));
  return out + "}\n";
}

std::string CsvHeader(bool withFloor) {
  std::string out = "account";
  for (std::string_view prefix : kRatingColumnPrefixes) {
    for (std::string_view column :
         {"score", "raters", "direction", "percentage", "target", "needed", "floor", "allowed"}) {
      if (!withFloor && (column == "floor" || column == "allowed")) continue;
      out += ",";
      out += prefix;
      out += column;
    }
  }
  return out + ",failure\r\n";
}

std::string FormatCsvResult(const AccountResult& result) {
  std::string out = CsvField(result.account);
  for (std::size_t i = 0; i < kDsrDimensions.size(); ++i) {
    const RatingResult& r = result.ratings[i];
    for (const Text& field :
         {r.reading.score, r.reading.raterCount, Text(DirectionWord(r.reading)),
          r.reading.percentage, r.target, r.needed ? IntToDecimal(*r.needed) : r.reason}) {
      out += ",";
      out += CsvField(GbkToUtf8(field));
    }
    if (result.floor.empty()) continue;
    const AllowedCount& a = result.allowed[i];
    for (const Text& field : {result.floor, a.count ? IntToDecimal(*a.count) : a.reason}) {
      out += ",";
      out += CsvField(GbkToUtf8(field));
    }
  }
  return out + "," + CsvField(GbkToUtf8(result.failure)) + "\r\n";
}

std::string FormatTextHistoryRow(std::string_view time, const AccountResult& result) {
  return std::string(time) + " " + FormatTextResult(result);
}

std::string FormatJsonHistoryRow(std::string_view time, const AccountResult& result) {
  // After the object's opening brace.
  return "{\"time\":" + JsonString(time) + "," + FormatJsonResult(result).substr(1);
}

std::string CsvHistoryHeader() { return "time," + CsvHeader(); }

std::string FormatCsvHistoryRow(std::string_view time, const AccountResult& result) {
  return CsvField(time) + "," + FormatCsvResult(result);
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace dsr
