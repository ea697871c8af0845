// The command's output forms: CSV fields, JSON strings, and one account's
// result as text, JSON and CSV.
#include "app/cli/output.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace dsr {
namespace {

// Literals here are GBK; what the command reads and writes is UTF-8.
std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {U("张记小铺"), U("张记小铺")},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {" spaced ", " spaced "},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(JsonString, EscapesQuotesBackslashesAndControls) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "\"abc\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"tab\tnl\n", "\"tab\\u0009nl\\u000a\""},
      {std::string("\0x", 2), "\"\\u0000x\""},
      {"\x7F", "\"\\u007f\""},
      {U("无法达到"), U("\"无法达到\"")},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// A result as the run builds it: the first rating read, the second read
// without a percentage and out of reach, the third not read.
AccountResult MixedResult() {
  AccountResult r;
  r.account = "a,\"b\"";
  r.ratings[0] = {{"4.8", "1234", Direction::Higher, "12.34%"},
                  "4.8分--1234人--高于同行业12.34%",
                  "4.99",
                  23446,
                  "",
                  "所需5分单数：23446"};
  r.ratings[1] = {{"4.7", "1,230", Direction::Lower, ""},
                  "4.7分--1,230人",
                  "4.99999999",
                  std::nullopt,
                  "无法达到",
                  "所需5分单数：无法达到"};
  r.ratings[2] = {{"", "", Direction::Lower, ""},
                  "无法读取评分，页面格式可能已改变",
                  "04.9",
                  std::nullopt,
                  "无数据",
                  "所需5分单数：无数据"};
  r.failure = "无法读取评分，页面格式可能已改变";
  return r;
}

TEST(FormatResult, TextShowsTheWindowLines) {
  EXPECT_EQ(FormatTextResult(MixedResult()),
            U("a,\"b\"\n"
              "宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446\n"
              "卖家的服务态度DSR当前值：4.7分--1,230人  所需5分单数：无法达到\n"
              "卖家发货的速度DSR当前值：无法读取评分，页面格式可能已改变  所需5分单数：无数据\n"));
}

TEST(FormatResult, JsonGivesNumbersNullsAndReasons) {
  EXPECT_EQ(FormatJsonResult(MixedResult()),
            U("{\"account\":\"a,\\\"b\\\"\",\"ratings\":["
              "{\"name\":\"宝贝与描述相符\",\"score\":4.8,\"raters\":1234,\"direction\":\"higher\","
              "\"percentage\":\"12.34%\",\"target\":4.99,\"needed\":23446,\"reason\":null},"
              "{\"name\":\"卖家的服务态度\",\"score\":4.7,\"raters\":\"1,230\",\"direction\":null,"
              "\"percentage\":null,\"target\":4.99999999,\"needed\":null,\"reason\":\"无法达到\"},"
              "{\"name\":\"卖家发货的速度\",\"score\":null,\"raters\":null,\"direction\":null,"
              "\"percentage\":null,\"target\":\"04.9\",\"needed\":null,\"reason\":\"无数据\"}],"
              "\"failure\":\"无法读取评分，页面格式可能已改变\"}\n"));

  AccountResult read = MixedResult();
  read.failure.clear();
  read.ratings[1].reading.direction = Direction::Lower;
  read.ratings[1].reading.percentage = "5.67%";
  const std::string json = FormatJsonResult(read);
  EXPECT_NE(json.find("\"direction\":\"lower\",\"percentage\":\"5.67%\""), std::string::npos);
  EXPECT_TRUE(json.ends_with(",\"failure\":null}\n")) << json;
}

// The CSV header names each column of the rows, in order, with and without
// the one-star columns.
TEST(CsvHeader, NamesEveryColumnOfTheRows) {
  const struct {
    bool floor;
    const char* header;
  } cases[] = {
      {false,
       "account,"
       "description_score,description_raters,description_direction,description_percentage,"
       "description_target,description_needed,"
       "service_score,service_raters,service_direction,service_percentage,"
       "service_target,service_needed,"
       "shipping_score,shipping_raters,shipping_direction,shipping_percentage,"
       "shipping_target,shipping_needed,"
       "failure\r\n"},
      {true,
       "account,"
       "description_score,description_raters,description_direction,description_percentage,"
       "description_target,description_needed,description_floor,description_allowed,"
       "service_score,service_raters,service_direction,service_percentage,"
       "service_target,service_needed,service_floor,service_allowed,"
       "shipping_score,shipping_raters,shipping_direction,shipping_percentage,"
       "shipping_target,shipping_needed,shipping_floor,shipping_allowed,"
       "failure\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvHeader(c.floor), c.header) << c.floor;
}

TEST(FormatResult, CsvRowMatchesTheHeader) {
  EXPECT_EQ(FormatCsvResult(MixedResult()),
            U("\"a,\"\"b\"\"\",4.8,1234,higher,12.34%,4.99,23446,"
              "4.7,\"1,230\",,,4.99999999,无法达到,"
              ",,,,04.9,无数据,无法读取评分，页面格式可能已改变\r\n"));
}

// MixedResult with a floor: the first rating's count, the second already
// below the floor, the third not read.
AccountResult WithFloor() {
  AccountResult r = MixedResult();
  r.floor = "4.75";
  r.allowed = {AllowedCount{16, "", "可承受1分单数：16"},
               AllowedCount{std::nullopt, "无法达到", "可承受1分单数：无法达到"},
               AllowedCount{std::nullopt, "无数据", "可承受1分单数：无数据"}};
  return r;
}

TEST(FormatResult, AFloorAddsTheOneStarCountAfterTheNeededCount) {
  EXPECT_EQ(FormatTextResult(WithFloor()),
            U("a,\"b\"\n"
              "宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446  "
              "可承受1分单数：16\n"
              "卖家的服务态度DSR当前值：4.7分--1,230人  所需5分单数：无法达到  "
              "可承受1分单数：无法达到\n"
              "卖家发货的速度DSR当前值：无法读取评分，页面格式可能已改变  所需5分单数：无数据  "
              "可承受1分单数：无数据\n"));

  const std::string json = FormatJsonResult(WithFloor());
  for (const char* rating :
       {"\"needed\":23446,\"reason\":null,\"floor\":4.75,\"allowed\":16,\"allowed_reason\":null}",
        "\"reason\":\"无法达到\",\"floor\":4.75,\"allowed\":null,\"allowed_reason\":\"无法达到\"}",
        "\"reason\":\"无数据\",\"floor\":4.75,\"allowed\":null,\"allowed_reason\":\"无数据\"}]"}) {
    EXPECT_NE(json.find(U(rating)), std::string::npos) << rating << "\n" << json;
  }

  EXPECT_EQ(FormatCsvResult(WithFloor()),
            U("\"a,\"\"b\"\"\",4.8,1234,higher,12.34%,4.99,23446,4.75,16,"
              "4.7,\"1,230\",,,4.99999999,无法达到,4.75,无法达到,"
              ",,,,04.9,无数据,4.75,无数据,无法读取评分，页面格式可能已改变\r\n"));
}

}  // namespace
}  // namespace dsr
