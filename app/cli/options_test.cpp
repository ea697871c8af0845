// The command line's options and accounts files.
#include "app/cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "text/gbk.h"

namespace dsr {
namespace {

// Literals here are GBK; what the command reads and writes is UTF-8.
std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

CliParse Parse(std::vector<std::string> args) { return ParseCliArguments(args); }

TEST(ParseCliArguments, ReadsEveryOption) {
  const CliParse p = Parse({"--format", "json", "--targets=4.9,4.8,4.7", "--interval", "0.5", "a",
                            "--", "-b", "--connect-to", "x:80:127.0.0.1:1"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.format, CliFormat::Json);
  EXPECT_EQ(p.options.targets, (std::array<std::string, 3>{"4.9", "4.8", "4.7"}));
  EXPECT_EQ(p.options.intervalSeconds, 0.5);
  // After "--" everything is an account.
  EXPECT_EQ(p.options.accounts,
            (std::vector<std::string>{"a", "-b", "--connect-to", "x:80:127.0.0.1:1"}));
  EXPECT_TRUE(p.options.connectTo.empty());

  const CliParse d = Parse({"shop"});
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.options.format, CliFormat::Text);
  EXPECT_EQ(d.options.targets, (std::array<std::string, 3>{"4.99", "4.99", "4.99"}));
  EXPECT_EQ(d.options.intervalSeconds, 1);
  EXPECT_FALSE(d.options.excel);

  const CliParse t = Parse(
      {"--target", "4.5", "--format=csv", "--excel", "--connect-to", "h:80:127.0.0.1:9", "shop"});
  ASSERT_EQ(t.error, "");
  EXPECT_EQ(t.options.targets, (std::array<std::string, 3>{"4.5", "4.5", "4.5"}));
  EXPECT_TRUE(t.options.excel);
  EXPECT_EQ(t.options.connectTo, std::vector<std::string>{"h:80:127.0.0.1:9"});

  // Help and version need no account.
  EXPECT_TRUE(Parse({"--help"}).options.help);
  EXPECT_TRUE(Parse({"-h"}).options.help);
  EXPECT_TRUE(Parse({"--version"}).options.version);
  EXPECT_EQ(Parse({"--version"}).error, "");
}

TEST(ParseCliArguments, RefusesWhatIsNotACommand) {
  const struct {
    std::vector<std::string> args;
    std::string error;  // a part of the message
  } cases[] = {
      {{}, "no account"},
      {{"--format", "json"}, "no account"},
      {{"--format", "xml", "a"}, "unknown format"},
      {{"--format"}, "--format needs a value"},
      {{"--bogus", "a"}, "unknown option: --bogus"},
      {{"--targetx=4", "a"}, "unknown option"},
      {{"--target", "5", "a"}, "below 5"},
      {{"--target", "5.0", "a"}, "below 5"},
      {{"--target", "abc", "a"}, "below 5"},
      {{"--target", "-1", "a"}, "below 5"},
      {{"--target", "4.", "a"}, "below 5"},
      {{"--target", "", "a"}, "below 5"},
      {{"--targets", "4.9,4.8", "a"}, "three targets"},
      {{"--targets", "4.9,4.8,4.7,4.6", "a"}, "three targets"},
      {{"--targets", "4.9,,4.7", "a"}, "below 5"},
      {{"--target", "4.9", "--targets", "4.9,4.8,4.7", "a"}, "cannot both"},
      // Numbers past 2^31 and 2^32 are refused, not wrapped into the range.
      {{"--target", "2147483648", "a"}, "below 5"},
      {{"--target", "4294967300", "a"}, "below 5"},
      {{"--target", "4294967296.5", "a"}, "below 5"},
      {{"--targets", "4.9,4.9,18446744073709551620", "a"}, "below 5"},
      {{"--floor", "4294967300", "a"}, "a floor is"},
      {{"--floor", "4294967297", "a"}, "a floor is"},
      {{"--floor", "5", "a"}, "a floor is"},
      {{"--floor", "0.99", "a"}, "a floor is"},
      {{"--floor", "4,5", "a"}, "a floor is"},
      {{"--floor=", "a"}, "a floor is"},
      {{"--floor"}, "--floor needs a value"},
      {{"--interval", "-1", "a"}, "--interval"},
      {{"--interval", "1e9", "a"}, "--interval"},
      {{"--interval", "100000", "a"}, "--interval"},
      {{"--interval", "x", "a"}, "--interval"},
      {{"--excel", "a"}, "--excel goes with --format csv"},
      {{"--format", "json", "--excel", "a"}, "--excel goes with --format csv"},
      {{"--alert", "a"}, "--alert needs --history FILE"},
      {{"history", "--history", "h.db", "--alert"}, "--alert goes with a query"},
      {{""}, "empty"},
      {{"--accounts-file", "/nonexistent/accounts.txt"}, "cannot read the accounts file"},
      {{"--chart", "a.svg", "shop"}, "--chart goes with the history command"},
      {{"history", "--history", "h.db", "--chart", "a.svg"}, "name exactly one (0 given)"},
      {{"history", "--history", "h.db", "--chart", "a.png", "a", "b"}, "exactly one (2 given)"},
      {{"history", "--history", "h.db", "--chart", "a.jpg", "a"}, "FILE.svg or FILE.png: a.jpg"},
      {{"history", "--history", "h.db", "--chart", "svg", "a"}, "FILE.svg or FILE.png"},
      {{"history", "--history", "h.db", "--chart", "out/.png", "a"}, "FILE.svg or FILE.png"},
      {{"history", "--history", "h.db", "--chart", "a.svg.txt", "a"}, "FILE.svg or FILE.png"},
      {{"history", "--history", "h.db", "--chart="}, "FILE.svg or FILE.png"},
      {{"history", "--history", "h.db", "--chart"}, "--chart needs a value"},
      {{"history", "--chart", "a.svg", "a"}, "needs --history FILE"},
      {{"history", "--history", "h.db", "--since", "2026-03-02", "--until", "2026-03-01"},
       "--since 2026-03-02 comes after --until 2026-03-01"},
      {{"history", "--history", "h.db", "--since", "2026-03-01T12:00:00Z", "--until",
        "2026-03-01T11:59:59Z"},
       "comes after"},
      // The receivers of alerts: only with --alert, and only over HTTPS.
      {{"--notify", "https://h/x", "a"}, "--notify sends the alerts of --alert"},
      {{"--history", "h.db", "--alert", "--notify", "http://h/x?key=s3cret", "a"},
       "--notify: a receiver is"},
      {{"--history", "h.db", "--alert", "--notify", "teams:https://h/x", "a"},
       "--notify: a receiver is"},
      {{"--history", "h.db", "--alert", "--notify-secret-file", "s.txt", "a"}, "go with --notify"},
      {{"notify-test"}, "notify-test needs --notify"},
      {{"notify-test", "--notify", "https://h/x", "a"}, "queries nothing"},
      {{"notify-test", "--notify", "https://h/x", "--history", "h.db"}, "queries nothing"},
  };
  for (const auto& c : cases) {
    const CliParse p = Parse(c.args);
    EXPECT_NE(p.error.find(c.error), std::string::npos)
        << testing::PrintToString(c.args) << " gave \"" << p.error << "\"";
  }
}

TEST(ParseCliArguments, AFloorFromOneToBelowFive) {
  EXPECT_EQ(Parse({"shop"}).options.floor, "");
  for (const char* floor : {"1", "4.7", "4.999", "1.0", "4.99999999999999999999"}) {
    const CliParse p = Parse({"--floor", floor, "shop"});
    EXPECT_EQ(p.error, "") << floor;
    EXPECT_EQ(p.options.floor, floor);
  }
  EXPECT_EQ(Parse({"--floor=4.5", "shop"}).options.floor, "4.5");
}

TEST(ParseCliArguments, AChartIsAnSvgOrPngFileOfOneAccount) {
  for (const char* chart : {"a.svg", "out/A.SVG", "x.PnG", "dir.d/trend.png"}) {
    const CliParse p = Parse({"history", "--history", "h.db", "--chart", chart, "shop"});
    EXPECT_EQ(p.error, "") << chart;
    EXPECT_EQ(p.options.chart, chart);
  }
  EXPECT_EQ(Parse({"history", "--history", "h.db", "shop"}).options.chart, "");
}

TEST(AccountsOfFileText, SkipsCommentsAndBlankLines) {
  const std::string text = "\xEF\xBB\xBF# shops of mine\r\nvrenlo_shop\r\n\r\n  \n" +
                           U("张记小铺") +
                           "\n  # not a comment: it does not begin with #\n#last\nno end";
  EXPECT_EQ(AccountsOfFileText(text),
            (std::vector<std::string>{"vrenlo_shop", U("张记小铺"),
                                      "  # not a comment: it does not begin with #", "no end"}));
  EXPECT_TRUE(AccountsOfFileText("").empty());
  EXPECT_TRUE(AccountsOfFileText("\n\n# only\n").empty());
}

TEST(ParseCliArguments, AddsTheAccountsFileAfterTheCommandLine) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "cli_test_accounts.txt";
  std::ofstream(path, std::ios::binary) << "# mine\n" << U("张记小铺") << "\n\nlowscore_store\n";
  const CliParse p = Parse({"first", "--accounts-file", path.string()});
  std::filesystem::remove(path);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.accounts,
            (std::vector<std::string>{"first", U("张记小铺"), "lowscore_store"}));
}

}  // namespace
}  // namespace dsr
