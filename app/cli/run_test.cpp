// The whole command against the simulator in-process: the three output forms
// of the seeded accounts, failures among good accounts, accounts files, the
// pause and progress between accounts, usage errors and the maker's stop.
#include "app/cli/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "announce/addresses.h"
#include "announce/announcement.h"
#include "app/cli/output.h"
#include "app/cli/run_in_process.h"
#include "simulator/local_routes.h"
#include "simulator/simulator_site.h"
#include "text/gbk.h"
#include "web/curl_transport.h"
#include "web/url.h"

namespace dsr {
namespace {

std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

std::vector<std::string> Lines(std::string_view text, std::string_view end = "\n") {
  std::vector<std::string> lines;
  for (std::size_t at; (at = text.find(end)) != std::string_view::npos;) {
    lines.emplace_back(text.substr(0, at));
    text.remove_prefix(at + end.size());
  }
  EXPECT_EQ(text, "") << "the output does not end with a line end";
  return lines;
}

class CliRun : public testing::Test {
 protected:
  explicit CliRun(SimulatorOptions options = {}) : simulator_(WithAnyPort(std::move(options))) {
    simulator_.RouteConfiguredHosts();
  }
  static SimulatorOptions WithAnyPort(SimulatorOptions options) {
    options.port = 0;
    return options;
  }
  SimulatorThread simulator_;
};

// The simulator's advertisement line, which a text run shows first when the
// build reads an announcement.
const std::string kAdLine = kAnnouncementAddress.empty()
                                ? std::string()
                                : U("演示模式：数据来自本机的淘宝模拟站点，均为虚构。\n");

// Text runs print the window's lines of each account, whole.
TEST_F(CliRun, TextShowsTheWindowLinesOfEachAccount) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;
    std::vector<double> sleeps;
  } cases[] = {
      {"two accounts, a second apart",
       {"vrenlo_shop", U("张记小铺")},
       kCliAllRead,
       kAdLine +
           U("vrenlo_shop\n"
             "宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446\n"
             "卖家的服务态度DSR当前值：4.7分--1230人--低于同行业5.67%  所需5分单数：35670\n"
             "卖家发货的速度DSR当前值：4.9分--1229人--高于同行业20.01%  所需5分单数：11061\n"
             "\n"
             "张记小铺\n"
             "宝贝与描述相符DSR当前值：4.95分--12345人--高于同行业30.12%  所需5分单数：49380\n"
             "卖家的服务态度DSR当前值：4.86分--12001人--高于同行业8.45%  所需5分单数：156013\n"
             "卖家发货的速度DSR当前值：4.79分--11987人--低于同行业2.10%  所需5分单数：239740\n"),
       {1.0}},
      {"failure lines and seven-digit counts",
       {"--interval", "0", "bigmall_store", "newlayout_shop"},
       kCliSomeFailed,
       kAdLine +
           U("bigmall_store\n"
             "宝贝与描述相符DSR当前值：4.82分--2345664人--高于同行业123.45%  "
             "所需5分单数：39876288\n"
             "卖家的服务态度DSR当前值：4.79分--2345001人--低于同行业8.02%  "
             "所需5分单数：46900020\n"
             "卖家发货的速度DSR当前值：4.9分--2344987人--高于同行业20.00%  "
             "所需5分单数：21104883\n"
             "\n"
             "newlayout_shop\n"
             "宝贝与描述相符DSR当前值：无法读取评分，页面格式可能已改变  所需5分单数：无数据\n"
             "卖家的服务态度DSR当前值：无法读取评分，页面格式可能已改变  所需5分单数：无数据\n"
             "卖家发货的速度DSR当前值：无法读取评分，页面格式可能已改变  所需5分单数：无数据\n"),
       {}},
      // vrenlo_shop: 4.8 of 1234, 4.7 of 1230 (below 4.75), 4.9 of 1229.
      {"a floor",
       {"--floor", "4.75", "vrenlo_shop"},
       kCliAllRead,
       kAdLine + U("vrenlo_shop\n"
                   "宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446  "
                   "可承受1分单数：16\n"
                   "卖家的服务态度DSR当前值：4.7分--1230人--低于同行业5.67%  所需5分单数：35670  "
                   "可承受1分单数：无法达到\n"
                   "卖家发货的速度DSR当前值：4.9分--1229人--高于同行业20.01%  所需5分单数：11061  "
                   "可承受1分单数：49\n"),
       {}},
  };
  for (const auto& c : cases) {
    const CliOutcome run = RunWith(c.args);
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.sleeps, c.sleeps) << c.name;
  }
}

TEST_F(CliRun, JsonGivesOneObjectPerAccountAndNoAdLine) {
  const CliOutcome run = RunWith({"--format", "json", "--targets", "4.9,4.99,4.5", "vrenlo_shop",
                                  "lowscore_store", U("张记小铺")});
  EXPECT_EQ(run.code, kCliAllRead) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0],
            U("{\"account\":\"vrenlo_shop\",\"ratings\":["
              "{\"name\":\"宝贝与描述相符\",\"score\":4.8,\"raters\":1234,\"direction\":\"higher\","
              "\"percentage\":\"12.34%\",\"target\":4.9,\"needed\":1234,\"reason\":null},"
              "{\"name\":\"卖家的服务态度\",\"score\":4.7,\"raters\":1230,\"direction\":\"lower\","
              "\"percentage\":\"5.67%\",\"target\":4.99,\"needed\":35670,\"reason\":null},"
              "{\"name\":\"卖家发货的速度\",\"score\":4.9,\"raters\":1229,\"direction\":\"higher\","
              "\"percentage\":\"20.01%\",\"target\":4.5,\"needed\":0,\"reason\":null}],"
              "\"failure\":null}"));
  EXPECT_TRUE(lines[1].starts_with("{\"account\":\"lowscore_store\"")) << lines[1];
  // 88 ratings at 4.6 to 4.9: 88·0.3/0.1.
  EXPECT_NE(lines[1].find("\"target\":4.9,\"needed\":264,"), std::string::npos) << lines[1];
  EXPECT_TRUE(lines[2].starts_with(U("{\"account\":\"张记小铺\""))) << lines[2];
  EXPECT_EQ(run.out.find(U("演示模式")), std::string::npos);
  EXPECT_EQ(run.sleeps, (std::vector<double>{1.0, 1.0}));
}

TEST_F(CliRun, CsvHasAHeaderAndOneRowPerAccount) {
  for (bool excel : {false, true}) {
    std::vector<std::string> args = {"--format", "csv",         "--interval",
                                     "0",        U("张记小铺"), "a,\"b\""};
    if (excel) args.push_back("--excel");
    const CliOutcome run = RunWith(args);
    // The second account does not exist.
    EXPECT_EQ(run.code, kCliSomeFailed);
    const std::string bom = excel ? "\xEF\xBB\xBF" : "";
    ASSERT_TRUE(run.out.starts_with(bom + "account,")) << excel;
    const std::vector<std::string> rows =
        Lines(std::string_view(run.out).substr(bom.size()), "\r\n");
    ASSERT_EQ(rows.size(), 3u) << run.out;
    EXPECT_EQ(rows[0] + "\r\n", CsvHeader());
    EXPECT_EQ(rows[1], U("张记小铺,4.95,12345,higher,30.12%,4.99,49380,"
                         "4.86,12001,higher,8.45%,4.99,156013,"
                         "4.79,11987,lower,2.10%,4.99,239740,"));
    EXPECT_EQ(rows[2], U("\"a,\"\"b\"\"\",,,,,4.99,无数据,,,,,4.99,无数据,,,,,4.99,无数据,"
                         "找不到该卖家，请检查帐号名称"));
    EXPECT_TRUE(run.sleeps.empty());
  }
}

TEST_F(CliRun, AFailedAccountLeavesTheOthersIntact) {
  // Routed by the option rather than by the test.
  SetCurlConnectTo({});
  std::vector<std::string> args;
  for (std::string& option : LocalRouteOptions(simulator_.Port())) args.push_back(option);
  for (const char* arg :
       {"--format", "json", "vrenlo_shop", "nobody_here", "lowscore_store", "newlayout_shop"}) {
    args.push_back(arg);
  }
  const CliOutcome run = RunWith(args);
  EXPECT_EQ(run.code, kCliSomeFailed) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_NE(lines[0].find("\"needed\":23446,"), std::string::npos) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("\"failure\":null}"));
  EXPECT_EQ(lines[1],
            U("{\"account\":\"nobody_here\",\"ratings\":["
              "{\"name\":\"宝贝与描述相符\",\"score\":null,\"raters\":null,\"direction\":null,"
              "\"percentage\":null,\"target\":4.99,\"needed\":null,\"reason\":\"无数据\"},"
              "{\"name\":\"卖家的服务态度\",\"score\":null,\"raters\":null,\"direction\":null,"
              "\"percentage\":null,\"target\":4.99,\"needed\":null,\"reason\":\"无数据\"},"
              "{\"name\":\"卖家发货的速度\",\"score\":null,\"raters\":null,\"direction\":null,"
              "\"percentage\":null,\"target\":4.99,\"needed\":null,\"reason\":\"无数据\"}],"
              "\"failure\":\"找不到该卖家，请检查帐号名称\"}"));
  EXPECT_NE(lines[2].find("\"needed\":3432,"), std::string::npos) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("\"failure\":null}"));
  EXPECT_TRUE(lines[3].ends_with(U("\"failure\":\"无法读取评分，页面格式可能已改变\"}")))
      << lines[3];
}

// A name GBK cannot hold would be queried as another with "?" in its place:
// it is a usage error that names it, and nothing is queried.
TEST_F(CliRun, AnAccountGbkCannotHoldIsAUsageError) {
  for (const std::string name :
       {"shop\xF0\x9F\x99\x82", "\xF0\x9F\x9B\x92\xF0\x9F\x99\x82", "bad\xFFname"}) {
    const CliOutcome run = RunWith({"--format", "json", "vrenlo_shop", name});
    EXPECT_EQ(run.code, kCliUsageError) << name;
    EXPECT_EQ(run.out, "") << name;
    EXPECT_NE(run.err.find("GBK cannot hold the account name " + name), std::string::npos)
        << run.err;
  }
}

TEST_F(CliRun, AccountsFileWithCommentsAndAChineseAccount) {
  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / "cli_run_test_accounts.txt";
  std::ofstream(path, std::ios::binary)
      << "# the shops I watch\r\n\r\n"
      << U("张记小铺") << "\r\n#lowscore_store\r\nvrenlo_shop\r\n";
  const CliOutcome run = RunWith({"--accounts-file", path.string(), "--format", "csv"}, true);
  std::filesystem::remove(path);
  EXPECT_EQ(run.code, kCliAllRead);
  const std::vector<std::string> rows = Lines(run.out, "\r\n");
  ASSERT_EQ(rows.size(), 3u) << run.out;
  EXPECT_TRUE(rows[1].starts_with(U("张记小铺,4.95,"))) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("vrenlo_shop,4.8,")) << rows[2];
  // On a terminal, with more than one account: progress.
  EXPECT_EQ(run.err, U("[1/2] 张记小铺\n[2/2] vrenlo_shop\n"));
}

// With a floor, JSON and CSV carry the one-star counts too (the text form is
// among the whole texts above).
TEST_F(CliRun, AFloorAddsTheOneStarCountsInEveryForm) {
  const std::vector<std::string> floor = {"--floor", "4.75", "vrenlo_shop"};
  std::vector<std::string> json = {"--format", "json"};
  json.insert(json.end(), floor.begin(), floor.end());
  const CliOutcome j = RunWith(json);
  EXPECT_EQ(j.code, kCliAllRead) << j.err;
  for (const char* part : {"\"needed\":23446,\"reason\":null,\"floor\":4.75,\"allowed\":16,"
                           "\"allowed_reason\":null}",
                           "\"needed\":35670,\"reason\":null,\"floor\":4.75,\"allowed\":null,"
                           "\"allowed_reason\":\"无法达到\"}",
                           "\"needed\":11061,\"reason\":null,\"floor\":4.75,\"allowed\":49,"
                           "\"allowed_reason\":null}],\"failure\":null}\n"}) {
    EXPECT_NE(j.out.find(U(part)), std::string::npos) << part << "\n" << j.out;
  }

  std::vector<std::string> csv = {"--format", "csv"};
  csv.insert(csv.end(), floor.begin(), floor.end());
  const CliOutcome c = RunWith(csv);
  EXPECT_EQ(c.code, kCliAllRead) << c.err;
  const std::vector<std::string> rows = Lines(c.out, "\r\n");
  ASSERT_EQ(rows.size(), 2u) << c.out;
  EXPECT_EQ(rows[0] + "\r\n", CsvHeader(true));
  EXPECT_EQ(rows[1], U("vrenlo_shop,4.8,1234,higher,12.34%,4.99,23446,4.75,16,"
                       "4.7,1230,lower,5.67%,4.99,35670,4.75,无法达到,"
                       "4.9,1229,higher,20.01%,4.99,11061,4.75,49,"));
}

TEST_F(CliRun, ProgressOnlyOnATerminalAndForMoreThanOneAccount) {
  EXPECT_EQ(RunWith({"vrenlo_shop"}, true).err, "");
  EXPECT_EQ(RunWith({"vrenlo_shop", "lowscore_store"}, false).err, "");
}

TEST_F(CliRun, UsageErrorsWriteNothingToStandardOutput) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{},
                                             {"--format", "yaml", "a"},
                                             {"--target", "5", "a"},
                                             {"--floor", "5", "a"},
                                             {"--floor", "0.5", "a"}}) {
    const CliOutcome run = RunWith(args);
    EXPECT_EQ(run.code, kCliUsageError);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("dsrscope-cli: ")) << run.err;
    EXPECT_NE(run.err.find("usage: dsrscope-cli"), std::string::npos) << run.err;
  }
  const CliOutcome help = RunWith({"--help"});
  EXPECT_EQ(help.code, kCliAllRead);
  EXPECT_TRUE(help.out.starts_with("usage: dsrscope-cli")) << help.out;
}

class CliStopped : public CliRun {
 protected:
  CliStopped() : CliRun(Stopped()) {}
  static SimulatorOptions Stopped() {
    SimulatorOptions options;
    options.announcement.status = "1";
    options.announcement.notice = "请升级";
    return options;
  }
};

TEST_F(CliStopped, TheMakersStopEndsBeforeAnyQuery) {
  if (kAnnouncementAddress.empty()) GTEST_SKIP() << "this build reads no announcement";
  for (const char* format : {"text", "json", "csv"}) {
    const CliOutcome run = RunWith({"--format", format, "vrenlo_shop", U("张记小铺")}, true);
    EXPECT_EQ(run.code, kCliStopped) << format;
    EXPECT_EQ(run.out, "") << format;
    // No progress line: no account was begun.
    EXPECT_EQ(run.err, U("请升级\n")) << format;
    EXPECT_TRUE(run.sleeps.empty());
  }
}

// A configured page that cannot be read fails the run (exit 1), as no network
// does; it is not the maker's stop (exit 3).
class CliAnnouncementUnreadable : public CliRun {
 protected:
  CliAnnouncementUnreadable() : CliRun(WithoutRecord()) {}
  static SimulatorOptions WithoutRecord() {
    SimulatorOptions options;
    options.announcement = {};  // the markers with nothing between them
    return options;
  }
};

TEST_F(CliAnnouncementUnreadable, FailsBeforeAnyQuery) {
  if (kAnnouncementAddress.empty()) GTEST_SKIP() << "this build reads no announcement";
  const std::string message = Join({U(kAnnouncementUnreadable), " (", kAnnouncementAddress, ")\n"});
  struct Case {
    const char* name;
    int announcementPort;  // where the announcement's host is routed
  };
  // Nothing listens on port 1 of 127.0.0.1: a network that is down.
  for (const Case& c :
       {Case{"a page without the record", simulator_.Port()}, Case{"no answer at all", 1}}) {
    // The announcement page's route comes last.
    std::vector<std::string> routes = LocalRoutes(simulator_.Port());
    routes.back() = LocalRouteRule(kAnnouncementAddress, c.announcementPort);
    SetCurlConnectTo(routes);
    const CliOutcome run = RunWith({"--format", "json", "vrenlo_shop", U("张记小铺")}, true);
    EXPECT_EQ(run.code, kCliSomeFailed) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, message) << c.name;
  }
}

}  // namespace
}  // namespace dsr
