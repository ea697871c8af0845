// The rating history against the simulator in-process: what a run keeps and
// how, the listing of kept readings, files that are not a history or
// cannot be written, two runs on one file at once, and the alerts of a run
// against the readings kept before it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/run_in_process.h"
#include "history/store.h"
#include "ratings/query.h"
#include "simulator/local_routes.h"
#include "simulator/simulator_site.h"
#include "text/gbk.h"

namespace dsr {
namespace {

namespace fs = std::filesystem;

// Expected texts below pass through GbkToUtf8, so each is compared in the UTF-8 that the CLI
// prints and that the history stores.
std::string U(std::string_view gbk) { return GbkToUtf8(gbk); }

// Reads the whole file in binary. Tests take these bytes before and after a run to show that a
// refused file is left byte for byte as it was.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// The rows of `sql` on the file at `path`, each a line of its columns
// joined by "|" (NULL as "NULL").
std::vector<std::string> Query(const fs::path& path, const std::string& sql) {
  // Opened read-only, without SQLITE_OPEN_CREATE, so a check cannot change the rows under test,
  // and a missing file fails the open instead of being created.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> rows;
  sqlite3_stmt* s = nullptr;
  // If preparing fails, `s` stays null and the loop below is skipped. The result is then an empty
  // vector, and the failure is already recorded by this EXPECT.
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const auto* t = sqlite3_column_text(s, c);
      if (c > 0) row += '|';
      // sqlite3_column_text gives a null pointer for an SQL NULL. It is written as "NULL" so that
      // rows match the expected strings literally.
      row += t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    rows.push_back(row);
  }
  // sqlite3_finalize accepts a null statement, so this runs even when preparing failed.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// A read-write open that creates the file if it is missing. Tests use it to build foreign
// databases, damage state or triggers before the CLI sees the file.
void Exec(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Each test gets its own simulator, a folder named after this process, and a fixed clock. Runs
// therefore store a known taken_at, and parallel test processes do not share files.
class History : public testing::Test {
 protected:
  History() : simulator_(AnyPort()) {
    // In-process runs reach the simulator through this routing. Runs in a separate shell process
    // need RouteOptions instead.
    simulator_.RouteConfiguredHosts();
    fs::create_directories(dir_);
    // The default time of a run. Keep and the loops below overwrite it, and each value stays in
    // force for every later RunWith in the same test.
    setenv("DSR_CLI_NOW", "2026-03-01T08:00:00Z", 1);
  }
  // Tests make files and folders read-only. Owner permissions are restored first, or remove_all
  // could not delete inside them. The error_code overloads keep teardown from throwing.
  ~History() override {
    unsetenv("DSR_CLI_NOW");
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  static SimulatorOptions AnyPort() {
    SimulatorOptions options;
    // Port 0 lets the system choose a free port, so concurrent test processes do not collide.
    options.port = 0;
    return options;
  }
  // A run at `now` that keeps its results in `file_`.
  CliOutcome Keep(const char* now, std::vector<std::string> args) {
    // Set before RunWith so the run stamps its readings with `now`. The value persists after the
    // call.
    setenv("DSR_CLI_NOW", now, 1);
    // The history options go in front of the caller's arguments. "--interval 0" removes the pause
    // between accounts, so tests do not wait.
    args.insert(args.begin(), {"--history", file_.string(), "--interval", "0"});
    return RunWith(args);
  }
  // The --connect-to options that route the configured hosts to the
  // simulator, for a run in a process of its own.
  std::string RouteOptions() const {
    std::string options;
    // Each option is prefixed by a space, so the result can be appended directly to a shell
    // command line.
    for (const std::string& option : LocalRouteOptions(simulator_.Port())) options += " " + option;
    return options;
  }

  SimulatorThread simulator_;
  // The process id in the folder name keeps test processes that run at once from touching each
  // other's files.
  const fs::path dir_ = fs::path(testing::TempDir()) / ("cli_history_" + std::to_string(getpid()));
  const fs::path file_ = dir_ / "history.db";
};

TEST_F(History, EachAccountIsKeptWithTheTextsAsReadAndTheirNumbers) {
  // The targets are given in the order description, service, shipping, as the *_target columns
  // below show. no_such_seller fails, so the run ends with kCliSomeFailed even though the other
  // two accounts are kept.
  const CliOutcome run = Keep("2026-03-01T08:00:00Z", {"--targets", "4.9,4.99,4.5", "vrenlo_shop",
                                                       "no_such_seller", U("张记小铺")});
  EXPECT_EQ(run.code, kCliSomeFailed) << run.err;
  EXPECT_EQ(Query(file_, "PRAGMA user_version"), std::vector<std::string>{"1"});
  EXPECT_EQ(Query(file_, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(Query(file_, "PRAGMA application_id"), std::vector<std::string>{"1146311251"});
  // Worked check of description_needed for vrenlo_shop: 4.8 from 1234 raters reaches 4.9 when
  // (4.8·1234 + 5n)/(1234 + n) ≥ 4.9. That means 0.1n ≥ 123.4, so n = 1234. 张记小铺 already stands at
  // 4.95 against 4.9, and shipping is above 4.5, so both need 0. The failed account keeps its
  // failure text in the failure and description_failure columns, and the targets are stored even
  // without a reading.
  EXPECT_EQ(Query(file_,
                  "SELECT taken_at, account, failure, description_score, "
                  "description_score_value, description_raters, description_raters_value, "
                  "description_direction, description_percentage, "
                  "description_percentage_value, description_target, description_needed, "
                  "description_reason, description_failure, service_score, service_target, "
                  "service_needed, shipping_target, shipping_needed FROM dsr_reading ORDER BY id"),
            (std::vector<std::string>{
                "2026-03-01T08:00:00Z|vrenlo_shop|NULL|4.8|4.8|1234|1234|higher|12.34%|12.34|4.9|"
                "1234|NULL|NULL|4.7|4.99|35670|4.5|0",
                U("2026-03-01T08:00:00Z|no_such_seller|找不到该卖家，请检查帐号名称|NULL|NULL|"
                  "NULL|NULL|NULL|NULL|NULL|4.9|NULL|无数据|找不到该卖家，请检查帐号名称|NULL|"
                  "4.99|NULL|4.5|NULL"),
                U("2026-03-01T08:00:00Z|张记小铺|NULL|4.95|4.95|12345|12345|higher|30.12%|30.12|"
                  "4.9|0|NULL|NULL|4.86|4.99|156013|4.5|0")}));
  // One account's readings over a time range come from the index.
  const std::vector<std::string> plan =
      Query(file_,
            "EXPLAIN QUERY PLAN SELECT * FROM dsr_reading WHERE account = 'a' AND taken_at "
            "BETWEEN '2026-01-01' AND '2026-02-01' ORDER BY taken_at");
  // SQLite reports the BETWEEN range as taken_at>? AND taken_at<? on the index. The single plan
  // row proves the query needs no separate sort step for ORDER BY taken_at.
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_NE(plan[0].find("USING INDEX dsr_reading_by_account_time (account=? AND taken_at>? "
                         "AND taken_at<?)"),
            std::string::npos)
      << plan[0];
}

TEST_F(History, TheListingIsTheQuerysFormWithTheTime) {
  const CliOutcome first = Keep("2026-03-01T08:00:00Z", {"--format", "json", "vrenlo_shop"});
  const CliOutcome second =
      Keep("2026-03-02T08:00:00Z", {"--format", "json", "vrenlo_shop", U("张记小铺")});
  ASSERT_EQ(first.code, kCliAllRead) << first.err;
  ASSERT_EQ(second.code, kCliAllRead) << second.err;
  // `a` is the first run's single JSON line. The second run printed two lines, split at the first
  // newline into `b` (vrenlo_shop) and `c` (张记小铺).
  const std::string a = first.out;
  const std::string b = second.out.substr(0, second.out.find('\n') + 1);
  const std::string c = second.out.substr(b.size());
  // Turns a run's line into a listing line by putting the time first. For example, {"account":"x"}
  // at 08:00 becomes {"time":"…08:00:00Z","account":"x"}.
  const auto timed = [](const char* time, const std::string& line) {
    return "{\"time\":\"" + std::string(time) + "\"," + line.substr(1);
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // A date given to --since starts the listing at that day. A date given to --until still includes
  // the 08:00 reading of that day, so it covers the whole day. A window that holds no reading, or
  // an account never kept, lists nothing and still exits with kCliAllRead.
  const Case cases[] = {
      {{},
       timed("2026-03-01T08:00:00Z", a) + timed("2026-03-02T08:00:00Z", b) +
           timed("2026-03-02T08:00:00Z", c)},
      {{U("张记小铺")}, timed("2026-03-02T08:00:00Z", c)},
      {{"--since", "2026-03-02"},
       timed("2026-03-02T08:00:00Z", b) + timed("2026-03-02T08:00:00Z", c)},
      {{"--until", "2026-03-01", "vrenlo_shop"}, timed("2026-03-01T08:00:00Z", a)},
      {{"--since", "2026-03-01T08:00:01Z", "--until", "2026-03-02T07:59:59Z"}, ""},
      {{"no_such_seller"}, ""},
  };
  for (const Case& t : cases) {
    std::vector<std::string> args = {"history", "--history", file_.string(), "--format", "json"};
    args.insert(args.end(), t.args.begin(), t.args.end());
    const CliOutcome run = RunWith(args);
    EXPECT_EQ(run.code, kCliAllRead) << run.err;
    EXPECT_EQ(run.out, t.out) << testing::PrintToString(t.args);
  }
  // The text form puts a line of time and account above the rating lines, in the same wording as a
  // query run.
  const CliOutcome text = RunWith({"history", "--history", file_.string(), "vrenlo_shop"});
  EXPECT_TRUE(text.out.starts_with(
      U("2026-03-01T08:00:00Z vrenlo_shop\n"
        "宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446\n")))
      << text.out;
  // A blank line separates one kept reading from the next.
  EXPECT_NE(text.out.find("\n\n2026-03-02T08:00:00Z vrenlo_shop\n"), std::string::npos);
  const CliOutcome csv =
      RunWith({"history", "--history", file_.string(), "--format", "csv", U("张记小铺")});
  // Only the first 22 characters of the CSV header are fixed here. Rows end in CRLF, as the "\r\n"
  // before the row shows.
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1).substr(0, 22), "time,account,descripti");
  // No --targets was given here, yet 4.99 appears as the description target. The 49380 follows
  // from it: (4.95·12345 + 5n)/(12345 + n) ≥ 4.99 gives 0.01n ≥ 493.8, so n = 49380.
  EXPECT_NE(
      csv.out.find(U("\r\n2026-03-02T08:00:00Z,张记小铺,4.95,12345,higher,30.12%,4.99,49380,")),
      std::string::npos)
      << csv.out;
}

// Readings added in bulk are the rows a run keeps, column for column, and
// are listed back the same.
TEST_F(History, ReadingsAddedInBulkAreTheRowsARunKeeps) {
  // Three accounts, one of them failing, then two more on the next day: five rows in all, one of
  // them a failure row.
  ASSERT_EQ(Keep("2026-03-01T08:00:00Z",
                 {"--targets", "4.9,4.99,4.5", "vrenlo_shop", "no_such_seller", U("张记小铺")})
                .code,
            kCliSomeFailed);
  ASSERT_EQ(Keep("2026-03-02T08:00:00Z", {"lowscore_store", "bigmall_store"}).code, kCliAllRead);
  std::vector<HistoryRow> rows;
  {
    // The flag is false for the file that already exists and true below for bulk.db, which does
    // not exist yet.
    const HistoryFile kept = OpenHistory(file_.string(), false);
    ASSERT_EQ(kept.status, HistoryOpen::Ready) << kept.message;
    // An empty filter reads every kept row. An empty returned string means success.
    ASSERT_EQ(ReadHistory(kept.db.get(), {}, rows), "");
  }
  ASSERT_EQ(rows.size(), 5u);
  const fs::path bulk = dir_ / "bulk.db";
  {
    const HistoryFile file = OpenHistory(bulk.string(), true);
    ASSERT_EQ(file.status, HistoryOpen::Ready) << file.message;
    // The rows go in as two batches and then an empty one. Comparing SELECT * by id below shows
    // that batching and empty batches change neither values nor ids.
    EXPECT_EQ(AppendReadings(file.db.get(), std::span(rows).first(2)), "");
    EXPECT_EQ(AppendReadings(file.db.get(), std::span(rows).subspan(2)), "");
    EXPECT_EQ(AppendReadings(file.db.get(), {}), "");
  }
  const std::string everyColumn = "SELECT * FROM dsr_reading ORDER BY id";
  EXPECT_EQ(Query(bulk, everyColumn), Query(file_, everyColumn));
  // All three listing forms must print the same text for both files.
  for (const char* format : {"text", "json", "csv"}) {
    EXPECT_EQ(RunWith({"history", "--history", bulk.string(), "--format", format}).out,
              RunWith({"history", "--history", file_.string(), "--format", format}).out)
        << format;
  }
}

// Every existing file that is not a history is judged by its header before
// SQLite opens it, refused, and left as it was, byte for byte, with nothing
// made beside it.
TEST_F(History, AFileThatIsNotAHistoryIsLeftUntouched) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* message;
  };
  // Builds a case maker that runs the given SQL on a fresh file through Exec.
  const auto sql = [](const char* statements) {
    return [statements](const fs::path& p) { Exec(p, statements); };
  };
  const Case cases[] = {
      {"text", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "vrenlo_shop\n"; },
       "is not an SQLite database"},
      {"a file shorter than a database header",
       [](const fs::path& p) {
         // The 16-byte SQLite magic followed by 24 zero bytes makes 40 bytes, shorter than
         // SQLite's 100-byte header. The magic alone is not enough to be taken as a database.
         std::ofstream(p, std::ios::binary)
             << std::string("SQLite format 3\0", 16) << std::string(24, '\0');
       },
       "is not an SQLite database"},
      {"another program's database",
       sql("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x')"),
       "is an SQLite database of another program"},
      {"another program's empty database with its own id", sql("PRAGMA application_id = 305419896"),
       "another program (application_id 0x12345678)"},
      {"another program's database in WAL mode",
       sql("PRAGMA journal_mode = WAL; CREATE TABLE t(x); INSERT INTO t VALUES (2)"),
       "is an SQLite database of another program"},
      {"another program's table of our name", sql("CREATE TABLE dsr_reading(x)"),
       "is an SQLite database of another program"},
      {"another program's version", sql("PRAGMA user_version = 7; CREATE TABLE t(x)"),
       "is an SQLite database of another program"},
      {"a history of ours in an older form, another table",
       sql("PRAGMA user_version = 1; CREATE TABLE notes(x)"), "holds another program's data"},
      {"a newer history", sql("PRAGMA user_version = 2; PRAGMA application_id = 1146311251"),
       "was written by a newer dsrscope-cli"},
  };
  for (const Case& t : cases) {
    // Each case starts from a freshly made file, so an earlier case cannot leave state behind.
    fs::remove(file_);
    t.make(file_);
    const std::string before = Bytes(file_);
    // Three entry points must refuse the file the same way: a run that keeps readings, a listing,
    // and a listing that charts.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--history", file_.string(), "vrenlo_shop"},
                                               {"history", "--history", file_.string()},
                                               {"history", "--history", file_.string(), "--chart",
                                                (dir_ / "c.svg").string(), "vrenlo_shop"}}) {
      const CliOutcome run = RunWith(args);
      EXPECT_EQ(run.code, kCliUsageError) << t.what << ": " << args[0];
      EXPECT_EQ(run.out, "") << t.what;
      EXPECT_NE(run.err.find(t.message), std::string::npos) << t.what << ": " << run.err;
      EXPECT_EQ(Bytes(file_), before) << t.what;
      // No rollback journal, WAL or shared-memory file may appear, which shows SQLite never opened
      // the file for writing.
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(file_.string() + suffix)) << t.what << suffix;
      }
    }
  }
  // The chart of the third command must not have been written for any case.
  EXPECT_FALSE(fs::exists(dir_ / "c.svg"));
}

TEST_F(History, ResultsThatCannotBeKeptAreStillWritten) {
  // The output of a run without --history is the reference. Failing to keep the results must not
  // change what is printed.
  const std::string expected = RunWith({"--interval", "0", "vrenlo_shop"}).out;
  // (A folder given as the file is no history: WhatIsNoRegularFileIsRefused...)
  std::vector<fs::path> places = {dir_ / "missing" / "history.db"};
  if (geteuid() != 0) {
    // Permissions do not hold back the superuser.
    ASSERT_EQ(Keep("2026-03-01T08:00:00Z", {"vrenlo_shop"}).code, kCliAllRead);
    // The file kept just above becomes read-only for its owner.
    fs::permissions(file_, fs::perms::owner_read);
    fs::create_directories(dir_ / "locked");
    // Read and execute but no write permission: the folder can be entered, but no file can be made
    // in it.
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    places.push_back(file_);
    places.push_back(dir_ / "locked" / "history.db");
  }
  for (const fs::path& place : places) {
    const CliOutcome run = RunWith({"--history", place.string(), "--interval", "0", "vrenlo_shop"});
    // A run whose results are printed but not kept still counts as a partial failure.
    EXPECT_EQ(run.code, kCliSomeFailed) << place;
    EXPECT_EQ(run.out, expected) << place;
    EXPECT_TRUE(run.err.starts_with("dsrscope-cli: cannot write " + place.string())) << run.err;
    EXPECT_NE(run.err.find("the results are not kept"), std::string::npos) << run.err;
  }
}

TEST_F(History, UsageErrors) {
  // The cases are: a listing without --history; an impossible date (30 February); a word instead
  // of a date; --since on a run rather than a listing; an empty history path; and --alert without
  // a history.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"history"},
           {"history", "--history", file_.string(), "--since", "2026-02-30"},
           {"history", "--history", file_.string(), "--until", "yesterday"},
           {"--since", "2026-01-01", "vrenlo_shop"},
           {"--history", "", "vrenlo_shop"},
           {"--alert", "vrenlo_shop"}}) {
    const CliOutcome run = RunWith(args);
    EXPECT_EQ(run.code, kCliUsageError) << testing::PrintToString(args);
    EXPECT_EQ(run.out, "");
  }
  // DSR_CLI_NOW names a moment in full; a date alone is no time of a run.
  for (const char* now : {"2026-03-01 08:00", "2026-03-01", "2026-03-01T08:00:00"}) {
    setenv("DSR_CLI_NOW", now, 1);
    // Checking the file afterwards shows that a bad clock value is refused before any history file
    // is made.
    EXPECT_EQ(RunWith({"--history", file_.string(), "vrenlo_shop"}).code, kCliUsageError) << now;
    EXPECT_FALSE(fs::exists(file_)) << now;
  }
  // DSR_CLI_NOW still holds the loop's last value here, and the file was never made.
  EXPECT_EQ(RunWith({"history", "--history", file_.string()}).code, kCliUsageError);
}

TEST_F(History, TwoRunsAtOnceOnOneFileBothKeepEveryReading) {
  std::string accounts;
  // Eight pairs give each run 16 readings, 8 per account. Two runs should therefore keep 16 of
  // each account.
  for (int i = 0; i < 8; ++i) accounts += " vrenlo_shop lowscore_store";
  const std::string run = std::string("DSR_CLI_NOW=2026-03-01T08:00:00Z ") + DSR_CLI_PROGRAM +
                          " --interval 0 --history " + file_.string() + RouteOptions() + accounts +
                          " >/dev/null";
  // $! holds each background pid. The first wait's status is saved in x before the second wait
  // overwrites $?. The shell then prints both exit codes on one line.
  const std::string both = run + " & a=$!; " + run + " & b=$!; wait $a; x=$?; wait $b; echo $x $?";
  std::FILE* shell = popen(both.c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char codes[32] = {};
  ASSERT_NE(std::fgets(codes, sizeof codes, shell), nullptr);
  pclose(shell);
  // Both runs must exit with status 0, so neither gave up on the other's lock.
  EXPECT_EQ(std::string(codes), "0 0\n");
  // Every reading of both runs is in the file: none was lost to the concurrent writer.
  EXPECT_EQ(Query(file_, "SELECT account, count(*) FROM dsr_reading GROUP BY account"),
            (std::vector<std::string>{"lowscore_store|16", "vrenlo_shop|16"}));
  EXPECT_EQ(Query(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(History, ARunKilledAtAnyMomentKeepsEveryAccountItCommitted) {
  std::string accounts;
  // Thirty accounts, with a 0.02 s pause between them below, leave time for kills during writing
  // and pausing.
  for (int i = 0; i < 15; ++i) accounts += " vrenlo_shop lowscore_store";
  const fs::path out = dir_ / "out.json";
  // Kills at moments spread over the run: starting up, writing, pausing; and,
  // however loaded the machine, some once the run has printed (and so
  // committed) this many accounts.
  struct Moment {
    std::string delay;        // seconds after the start
    std::size_t printed = 0;  // or, when not 0, once this many lines are out
  };
  std::vector<Moment> moments;
  // Six kills at fixed delays, and two that wait for 1 and 7 printed lines.
  for (const char* delay : {"0.01", "0.05", "0.12", "0.2", "0.33", "0.5"})
    moments.push_back({delay});
  for (std::size_t lines : {1u, 7u}) moments.push_back({"", lines});
  for (const Moment& m : moments) {
    // A label for failure messages: the delay, or the line count waited for.
    const std::string delay = m.printed == 0 ? m.delay : std::to_string(m.printed) + " lines";
    // Every round starts without a history file or any file beside it.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file_.string() + suffix);
    // Empty before the run starts: the wait below must not count the lines
    // of an earlier round before the run has opened the file anew.
    std::ofstream(out, std::ios::trunc).close();
    // The line wait polls every 0.01 s and gives up after 3000 tries, about 30 s, then kills
    // anyway. The check below then reports the early kill.
    const std::string wait = m.printed == 0
                                 ? "sleep " + m.delay
                                 : "n=0; until [ \"$(wc -l <" + out.string() + ")\" -ge " +
                                       std::to_string(m.printed) +
                                       " ] || [ $n -ge 3000 ]; do n=$((n+1)); sleep 0.01; done";
    // SIGKILL gives the program no chance to finish a write or clean up. `wait` reaps it so the
    // next round starts alone.
    const std::string run = std::string("DSR_CLI_NOW=2026-03-01T08:00:00Z ") + DSR_CLI_PROGRAM +
                            " --format json --interval 0.02 --history " + file_.string() +
                            RouteOptions() + accounts + " >" + out.string() + " & p=$!; " + wait +
                            "; kill -KILL $p; wait $p";
    // std::system returns -1 only when no shell could be started.
    ASSERT_NE(std::system(run.c_str()), -1);
    std::size_t printed = 0;
    for (char c : Bytes(out)) printed += c == '\n' ? 1 : 0;
    EXPECT_GE(printed, m.printed) << delay << ": the kill came before the commits it waited for";
    // If the run was killed before the file existed, nothing can have been printed, since each
    // account is committed before its line is printed.
    if (!fs::exists(file_)) {
      EXPECT_EQ(printed, 0u) << delay;
      continue;
    }
    // The listing reads the file as the kill left it, before anything else
    // opens it: a journal left behind is rolled back, not refused.
    const CliOutcome listed = RunWith({"history", "--history", file_.string(), "--format", "json"});
    // A file killed during creation may hold no table yet. Such a listing is refused with a
    // message containing "holds no" instead of succeeding.
    EXPECT_TRUE(listed.code == kCliAllRead || listed.err.find("holds no") != std::string::npos)
        << delay << ": " << listed.err;
    EXPECT_EQ(Query(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << delay;
    // Each account is committed before it is printed; a kill during the
    // file's creation leaves no table.
    const bool created =
        Query(file_, "SELECT count(*) FROM sqlite_master WHERE name = 'dsr_reading'") ==
        std::vector<std::string>{"1"};
    // Without the table there is nothing kept, which counts as 0 rows.
    const std::vector<std::string> kept =
        created ? Query(file_, "SELECT count(*) FROM dsr_reading") : std::vector<std::string>{"0"};
    ASSERT_EQ(kept.size(), 1u);
    const std::size_t rows = std::stoul(kept[0]);
    // An account can be committed and the run killed before its line is printed. The rows may
    // therefore exceed the printed lines by at most one.
    EXPECT_GE(rows, printed) << delay;
    EXPECT_LE(rows, printed + 1) << delay;
    // The listing must show every committed row, one JSON line each.
    EXPECT_EQ(static_cast<std::size_t>(std::count(listed.out.begin(), listed.out.end(), '\n')),
              rows)
        << delay;
  }
}

// A run stopped in the middle of a write leaves the file changed and its
// journal beside it. Such a file is read as of its last commit, which a
// read-only connection cannot restore.
TEST_F(History, AFileLeftMidWriteIsListedAsOfItsLastCommit) {
  // The last commit holds a single vrenlo_shop reading.
  ASSERT_EQ(Keep("2026-03-01T08:00:00Z", {"vrenlo_shop"}).code, kCliAllRead);
  const fs::path left = dir_ / "left.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // A rollback journal, and a transaction too big for the page cache, so
    // that changed pages reach the file before the commit.
    for (const char* sql :
         {"PRAGMA journal_mode = DELETE", "PRAGMA cache_size = 4", "BEGIN",
          "DELETE FROM dsr_reading", "CREATE TABLE filler(x)",
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
          "INSERT INTO filler SELECT zeroblob(1000) FROM n"}) {
      ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
          << sql << ": " << sqlite3_errmsg(db);
    }
    // The file and its journal as a kill at this moment would leave them.
    fs::copy_file(file_, left);
    // The copies carry the half-written pages and the journal that can undo them. The original is
    // then rolled back and closed normally.
    fs::copy_file(file_.string() + "-journal", left.string() + "-journal");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const CliOutcome listed = RunWith({"history", "--history", left.string(), "--format", "json"});
  EXPECT_EQ(listed.code, kCliAllRead) << listed.err;
  // One line: the deleted reading is back, as of the last commit.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;
  EXPECT_TRUE(listed.out.starts_with(R"({"time":"2026-03-01T08:00:00Z","account":"vrenlo_shop",)"))
      << listed.out;
  // The listing rolled the leftover journal back and removed it, so the file is whole again.
  EXPECT_FALSE(fs::exists(left.string() + "-journal"));
  EXPECT_EQ(Query(left, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// An account's result as the simulator shows it, or as its query fails.
AccountResult AsSeeded(const std::string& account) {
  AccountResult result;
  result.account = account;
  // The simulator's sellers are looked up by their GBK name, so the UTF-8 account is converted
  // first.
  const SimulatedSeller* seller = FindSeller(Utf8ToGbk(account));
  // An unknown seller gets the not-found line. A seller that does not show ratings gets the
  // block-not-found line. Otherwise the failure is empty and the ratings are filled from the
  // seller.
  const std::string_view failure = seller == nullptr      ? kSellerNotFoundLine
                                   : seller->showsRatings ? ""
                                                          : kBlockNotFoundLine;
  result.failure = Text(failure);
  // Each rating carries the same failure as the account.
  result.ratingFailures.fill(result.failure);
  if (!failure.empty()) return result;
  for (std::size_t i = 0; i < result.ratings.size(); ++i) {
    // Rating i of the result takes the score, rater count, direction and difference of the
    // simulator's rating i.
    const SimulatedRating& r = seller->ratings[i];
    result.ratings[i].reading = {r.score, r.raterCount,
                                 r.higher ? Direction::Higher : Direction::Lower, r.difference};
  }
  return result;
}

// `result` with rating `i` changed to `score` and `comparison`.
AccountResult With(AccountResult result, std::size_t i, const char* score, Direction direction,
                   const char* percentage) {
  result.ratings[i].reading.score = score;
  result.ratings[i].reading.direction = direction;
  result.ratings[i].reading.percentage = percentage;
  return result;
}

void KeepReadings(const fs::path& file,
                  const std::vector<std::pair<const char*, AccountResult>>& readings) {
  // Each call starts a new history, so readings from an earlier case never count as previous ones.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  const HistoryFile history = OpenHistory(file.string(), true);
  ASSERT_EQ(history.status, HistoryOpen::Ready) << history.message;
  for (const auto& [time, result] : readings) {
    // Readings are appended in the order given. The alert cases below depend on this order for two
    // readings with the same time.
    ASSERT_EQ(AppendReading(history.db.get(), time, result), "") << time;
  }
}

TEST_F(History, AlertsCompareEachAccountWithItsPreviousReading) {
  const AccountResult vrenlo = AsSeeded("vrenlo_shop");
  // The description was 4.9 before today's 4.8.
  const AccountResult higherBefore = With(vrenlo, 0, "4.9", Direction::Higher, "12.34%");
  // The alert expected when the description score falls from the kept 4.9 to the simulator's
  // current 4.8.
  const std::string fell = U("vrenlo_shop 宝贝与描述相符 评分下降：4.9 → 4.8\n");
  const char* now = "2026-03-02T08:00:00Z";
  const struct Case {
    const char* what;
    std::vector<std::pair<const char*, AccountResult>> kept;
    std::vector<std::string> accounts;
    int code;
    std::string alerts;
  } cases[] = {
      {"the first reading", {}, {"vrenlo_shop"}, kCliAllRead, ""},
      {"unchanged", {{"2026-03-01T08:00:00Z", vrenlo}}, {"vrenlo_shop"}, kCliAllRead, ""},
      {"a score fell",
       {{"2026-03-01T08:00:00Z", higherBefore}},
       {"vrenlo_shop"},
       kCliAlerted,
       fell},
      {"the latest kept reading is the previous one",
       {{"2026-03-01T08:00:00Z", higherBefore}, {"2026-03-01T20:00:00Z", vrenlo}},
       {"vrenlo_shop"},
       kCliAllRead,
       ""},
      {"in the same second, the one kept last",
       {{now, vrenlo}, {now, higherBefore}},
       {"vrenlo_shop"},
       kCliAlerted,
       fell},
      {"a reading kept after this run's time is not before it",
       {{"2026-03-01T08:00:00Z", vrenlo}, {"2026-03-03T08:00:00Z", higherBefore}},
       {"vrenlo_shop"},
       kCliAllRead,
       ""},
      {"another account's reading is not compared",
       {{"2026-03-01T08:00:00Z",
         With(AsSeeded(U("张记小铺")), 0, "4.99", Direction::Higher, "1%")}},
       {"vrenlo_shop", U("张记小铺")},
       kCliAlerted,
       U("张记小铺 宝贝与描述相符 评分下降：4.99 → 4.95\n")},
      {"above the trade turned below",
       {{"2026-03-01T08:00:00Z", With(vrenlo, 1, "4.7", Direction::Higher, "1.00%")}},
       {"vrenlo_shop"},
       kCliAlerted,
       U("vrenlo_shop 卖家的服务态度 转为低于同行业：高于同行业1.00% → 低于同行业5.67%\n")},
      {"an account not found twice in a row",
       {{"2026-03-01T08:00:00Z", AsSeeded("nobody_here")}},
       {"nobody_here"},
       kCliSomeFailed,
       U("nobody_here 连续两次无法读取：找不到该卖家，请检查帐号名称\n")},
      {"ratings not read twice in a row",
       {{"2026-03-01T08:00:00Z", AsSeeded("newlayout_shop")}},
       {"newlayout_shop"},
       kCliSomeFailed,
       U("newlayout_shop 连续两次无法读取：无法读取评分，页面格式可能已改变\n")},
      {"an account not found once", {}, {"nobody_here"}, kCliSomeFailed, ""},
      {"a failure and an alert",
       {{"2026-03-01T08:00:00Z", higherBefore}},
       {"vrenlo_shop", "nobody_here"},
       kCliSomeFailed,
       fell},
  };
  for (const Case& c : cases) {
    KeepReadings(file_, c.kept);
    // JSON output keeps stdout parseable, so the alerts can be checked apart from it.
    std::vector<std::string> args = {"--alert", "--format", "json"};
    args.insert(args.end(), c.accounts.begin(), c.accounts.end());
    const CliOutcome run = Keep(now, args);
    EXPECT_EQ(run.code, c.code) << c.what;
    // Standard error alone carries the alerts: the JSON lines stay valid.
    EXPECT_EQ(run.err, c.alerts) << c.what;
    std::size_t lines = 0;
    // Counts the output lines. Each must be one JSON object that starts with the account, carrying
    // no time field, unlike a listing.
    for (std::string_view out = run.out; !out.empty(); ++lines) {
      const std::string_view line = out.substr(0, out.find('\n'));
      EXPECT_TRUE(line.starts_with("{\"account\":") && line.ends_with("}")) << c.what << line;
      // The min stops at the end of output when the last line has no newline.
      out.remove_prefix(std::min(out.size(), line.size() + 1));
    }
    EXPECT_EQ(lines, c.accounts.size()) << c.what;
    // The new readings are kept after the comparison.
    EXPECT_EQ(Query(file_, "SELECT count(*) FROM dsr_reading"),
              std::vector<std::string>{std::to_string(c.kept.size() + c.accounts.size())})
        << c.what;
  }
}

TEST_F(History, AnAlertIsNotLostWhenResultsCannotBeWritten) {
  // The kept description score is 4.9; the simulator now shows 4.8, so this run must alert.
  const AccountResult before = With(AsSeeded("vrenlo_shop"), 0, "4.9", Direction::Higher, "12.34%");
  const std::string fell = U("vrenlo_shop 宝贝与描述相符 评分下降：4.9 → 4.8\n");
  const std::string expected = RunWith({"--format", "json", "vrenlo_shop"}).out;

  // The file refuses the new reading, as a full disk would.
  KeepReadings(file_, {{"2026-03-01T08:00:00Z", before}});
  // The trigger makes every insert fail with the message SQLite gives for a full disk.
  Exec(file_,
       "CREATE TRIGGER refuse BEFORE INSERT ON dsr_reading "
       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  CliOutcome run = Keep("2026-03-02T08:00:00Z", {"--alert", "--format", "json", "vrenlo_shop"});
  // The run exits with kCliSomeFailed rather than kCliAlerted, yet prints the same output and
  // still writes the alert after naming the account it could not keep.
  EXPECT_EQ(run.code, kCliSomeFailed);
  EXPECT_EQ(run.out, expected);
  EXPECT_NE(run.err.find("cannot keep the reading of vrenlo_shop"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(fell), std::string::npos) << run.err;
  // The failed insert left only the earlier reading.
  EXPECT_EQ(Query(file_, "SELECT count(*) FROM dsr_reading"), std::vector<std::string>{"1"});

  if (geteuid() != 0) {
    // A file that cannot be opened for writing is still read.
    Exec(file_, "DROP TRIGGER refuse");
    // The previous reading is still read from a file that cannot be written, so the comparison and
    // its alert still happen.
    fs::permissions(file_, fs::perms::owner_read);
    run = Keep("2026-03-02T08:00:00Z", {"--alert", "--format", "json", "vrenlo_shop"});
    EXPECT_EQ(run.code, kCliSomeFailed);
    EXPECT_EQ(run.out, expected);
    EXPECT_NE(run.err.find("the results are not kept"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(fell), std::string::npos) << run.err;
    // Owner write is restored before the file is rebuilt below.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  }

  // Results that do not reach standard output are a failure, alert or not.
  KeepReadings(file_, {{"2026-03-01T08:00:00Z", before}});
  const fs::path err = dir_ / "err.txt";
  // Writing to /dev/full fails with "no space left on device", so the results cannot reach
  // standard output. Standard error goes to a file so that the alert can be checked.
  const std::string command = std::string("DSR_CLI_NOW=2026-03-02T08:00:00Z ") + DSR_CLI_PROGRAM +
                              " --alert --history " + file_.string() + RouteOptions() +
                              " vrenlo_shop >/dev/full 2>" + err.string();
  const int status = std::system(command.c_str());
  // The program must end with exit() rather than be killed by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kCliSomeFailed);
  // The alert still reaches standard error even though the results could not be written.
  EXPECT_NE(Bytes(err).find(fell), std::string::npos) << Bytes(err);
}

// What is no file a history can be is refused with exit status 2, says
// what it is, and gets nothing made beside it.
TEST_F(History, WhatIsNoRegularFileIsRefusedAndLeftAlone) {
  const fs::path fifo = dir_ / "pipe";
  // A FIFO in the test folder, mode 0600. It is neither a folder nor a regular file.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path path;
    const char* says;
  } cases[] = {
      {dir_, "is a directory"},
      {"/dev/null", "is not a regular file"},
      {"/dev/full", "is not a regular file"},
      {fifo, "is not a regular file"},
  };
  for (const auto& c : cases) {
    // Both a run that keeps and a listing must refuse each path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--history", c.path.string(), "vrenlo_shop"},
          std::vector<std::string>{"history", "--history", c.path.string()}}) {
      const CliOutcome run = RunWith(args);
      EXPECT_EQ(run.code, kCliUsageError) << c.path << " " << args[0];
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.path << ": " << run.err;
      EXPECT_EQ(run.out, "") << c.path;
      // Nothing may be made beside the path, for example /dev/null-wal.
      for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(fs::exists(c.path.string() + suffix)) << c.path << suffix;
      }
    }
  }
}

// A path that begins as an SQLite URI would is a file name all the same.
TEST_F(History, APathThatLooksLikeAUriIsAFileName) {
  const fs::path here = fs::current_path();
  // The names below are relative, so the folder is changed to make them resolve inside the test
  // folder. The original folder is restored at the end.
  fs::current_path(dir_);
  // Read as SQLite URIs, these would mean a file named shops.sqlite, an in-memory database, and a
  // case-insensitive "file:" prefix. Each must instead become a file with exactly this name.
  for (const std::string name : {"file:shops.sqlite", "file:x?mode=memory", "FILE:y.sqlite"}) {
    const CliOutcome kept = RunWith({"--history", name, "--interval", "0", "vrenlo_shop"});
    EXPECT_EQ(kept.code, kCliAllRead) << name << ": " << kept.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / name)) << name;
    const CliOutcome listed = RunWith({"history", "--history", name, "--format", "csv"});
    EXPECT_EQ(listed.code, kCliAllRead) << name << ": " << listed.err;
    // A CSV header and one row.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 2) << name;
  }
  // The "file:" prefix was not stripped to make a file named shops.sqlite.
  EXPECT_FALSE(fs::exists(dir_ / "shops.sqlite"));
  fs::current_path(here);
}

// A history on storage that cannot be written (a read-only mount, as of a
// disc or a backup share) is listed and charted, and nothing is made beside
// it. It needs a mount namespace of its own.
TEST_F(History, AHistoryOnReadOnlyStorageIsListedAndCharted) {
  // Probes whether a private mount namespace can be made at all, and skips the test if not.
  if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no mount namespace here (unshare --mount needs root)";
  }
  ASSERT_EQ(Keep("2026-03-01T08:00:00Z", {"vrenlo_shop"}).code, kCliAllRead);
  ASSERT_EQ(Keep("2026-03-02T08:00:00Z", {"vrenlo_shop"}).code, kCliAllRead);
  // Two kept readings in WAL mode, the mode that needs -wal and -shm files beside the database.
  ASSERT_EQ(Query(file_, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // Removed so the folder holds only history.db, which the script's last check requires.
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(file_.string() + suffix);
  const fs::path list = fs::path(testing::TempDir()) / ("ro_list_" + std::to_string(getpid()));
  const fs::path chart = list.string() + ".svg";
  // In sh -c, $0 to $3 are the arguments after the script: the test folder, the program, the
  // listing file and the chart file. The folder is bind-mounted read-only over itself, the failing
  // touch confirms it cannot be written, and then the listing and the chart run. ls -A must show
  // only history.db, so no journal, -wal or -shm was made.
  const std::string script =
      "unshare --mount --propagation private sh -c '"
      "mount --bind -o ro \"$0\" \"$0\" && ! touch \"$0/probe\" 2>/dev/null && "
      "\"$1\" history --history \"$0/history.db\" --format csv >\"$2\" && "
      "\"$1\" history --history \"$0/history.db\" --chart \"$3\" vrenlo_shop && "
      "test \"$(ls -A \"$0\")\" = history.db' " +
      dir_.string() + " " + DSR_CLI_PROGRAM + " " + list.string() + " " + chart.string();
  EXPECT_EQ(std::system(script.c_str()), 0) << script;
  const std::string listed = Bytes(list);
  // A CSV header and the two rows.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 3) << listed;
  EXPECT_TRUE(fs::exists(chart) && fs::file_size(chart) > 0);
  fs::remove(list);
  fs::remove(chart);
}

// A history whose pages were damaged takes no reading and says so, with how
// to recover what it holds; a listing writes what it could read, then the
// fault. Neither ends as a success.
TEST_F(History, ADamagedHistoryIsReportedNotWrittenTo) {
  // Nine days of three accounts, 27 rows, to make a file of several pages.
  for (int day = 1; day <= 9; ++day) {
    const std::string now = "2026-03-0" + std::to_string(day) + "T08:00:00Z";
    ASSERT_EQ(Keep(now.c_str(), {"vrenlo_shop", "lowscore_store", "bigmall_store"}).code,
              kCliAllRead);
  }
  // TRUNCATE copies the WAL into the database and empties it. The file's size then covers every
  // page, and the damage below lands in real data.
  Exec(file_, "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::uintmax_t size = fs::file_size(file_);
  // More than four 4096-byte pages, so the middle lies past the first page with its header.
  ASSERT_GT(size, 4u * 4096);
  {
    // Garbage over the middle of the file, past its first page.
    std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
    // Rounds the middle down to a page boundary. For example, a size of 40960 gives 40960 / 4096 /
    // 2 · 4096 = 20480, the start of page six.
    f.seekp(static_cast<std::streamoff>(size / 4096 / 2 * 4096));
    // 600 bytes of one value overwrite the start of that page.
    f << std::string(600, '\xA5');
  }
  // The damage must be visible to SQLite, or the test would prove nothing.
  ASSERT_NE(Query(file_, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const std::string before = Bytes(file_);

  const CliOutcome run = Keep("2026-03-10T08:00:00Z", {"vrenlo_shop"});
  // The readings are still printed, but the damaged file takes none, so the run counts as a
  // partial failure.
  EXPECT_EQ(run.code, kCliSomeFailed);
  EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
  // The message points to SQLite's .recover to get back what the file holds.
  EXPECT_NE(run.err.find(".recover"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("vrenlo_shop"), std::string::npos) << "the results are still written";
  // Not one byte of the damaged file was changed by the run.
  EXPECT_EQ(Bytes(file_), before);

  for (const char* format : {"text", "json", "csv"}) {
    const CliOutcome listed = RunWith({"history", "--history", file_.string(), "--format", format});
    // Each listing form writes what it could read and then reports the damage. None ends as a
    // success.
    EXPECT_EQ(listed.code, kCliSomeFailed) << format << ": " << listed.err;
    EXPECT_NE(listed.err.find("damaged"), std::string::npos) << format << ": " << listed.err;
    EXPECT_NE(listed.err.find(".recover"), std::string::npos) << format << ": " << listed.err;
  }
}

}  // namespace
}  // namespace dsr
