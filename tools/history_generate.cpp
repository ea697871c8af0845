// Writes a synthetic rating history: ACCOUNTS accounts read once a day for
// DAYS days, through the history code that dsrscope-cli writes with, for
// timing the history at scale (tools/history-scale-bench.sh). Each account's
// three scores wander from day to day, its rater counts grow, the comparison
// with the trade follows the score, and about one reading in a hundred
// failed. The same seed gives the same file.
//
//   dsrscope-history-generate [--accounts N] [--days D] [--seed S]
//                             [--per-account] FILE
//   (defaults 10000, 365 and 1; FILE must not exist yet)
//
// Without --per-account the readings go in one transaction per day, through
// AppendReadings; with it, each reading in a transaction of its own through
// AppendReading, as a run of dsrscope-cli keeps them. Prints the readings
// written, the seconds taken and the readings per second.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "history/store.h"
#include "history/utc_time.h"
#include "ratings/seller_query.h"
#include "text/gbk.h"

namespace {

struct Options {
  long accounts = 10000;
  long days = 365;
  unsigned long long seed = 1;
  bool perAccount = false;
  std::string file;
};

bool Number(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && value > 0 && value <= 100000000;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    long v = 0;
    if ((a == "--accounts" || a == "--days" || a == "--seed") && i + 1 < argc) {
      if (!Number(argv[++i], v)) return false;
      if (a == "--accounts") o.accounts = v;
      if (a == "--days") o.days = v;
      if (a == "--seed") o.seed = static_cast<unsigned long long>(v);
    } else if (a == "--per-account") {
      o.perAccount = true;
    } else if (o.file.empty() && !a.starts_with("-")) {
      o.file = a;
    } else {
      return false;
    }
  }
  return !o.file.empty() && o.accounts * o.days <= 1000000000L;
}

// One account's standing from day to day: per rating a score in hundredths
// (400 to 500) and a rater count.
struct Shop {
  std::string name;  // UTF-8
  std::array<int, 3> hundredths{};
  std::array<long long, 3> raters{};
};

// The trade's average a score is compared with, in hundredths.
constexpr int kTradeAverage = 475;

dsr::Text Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The account's result of one day, as a run of dsrscope-cli builds it from
// the page it read: the score and count texts, the result and needed-count
// lines, the failure lines where the page could not be read.
dsr::AccountResult Result(const Shop& shop, dsr::QueryFailure failure) {
  dsr::SellerQueryResult query;
  for (std::size_t i = 0; i < query.readings.size(); ++i) {
    query.failures[i] = failure;
    if (failure != dsr::QueryFailure::None) continue;
    dsr::DsrReading& r = query.readings[i];
    const int h = shop.hundredths[i];
    r.score = h % 10 == 0 ? Format("%.1f", h / 100.0) : Format("%.2f", h / 100.0);
    r.raterCount = std::to_string(shop.raters[i]);
    r.direction = h >= kTradeAverage ? dsr::Direction::Higher : dsr::Direction::Lower;
    r.percentage = Format("%.2f%%", std::abs(h - kTradeAverage) * 100.0 / kTradeAverage);
  }
  return dsr::ResultOf(shop.name, query, {"4.99", "4.99", "4.99"}, "");
}

// "YYYY-MM-DDTHH:MM:SSZ" of 2025-01-01T08:00:00Z plus `seconds`.
std::string TimeAfterStart(long long seconds) {
  return dsr::UtcTimeText(*dsr::UtcSeconds("2025-01-01T08:00:00Z") + seconds);
}

// The shops at the start: names and random ratings from `random`.
std::vector<Shop> MakeShops(long accounts, std::mt19937_64& random) {
  std::vector<Shop> shops(static_cast<std::size_t>(accounts));
  const std::string small = dsr::GbkToUtf8("小铺");
  for (std::size_t a = 0; a < shops.size(); ++a) {
    char name[32];
    std::snprintf(name, sizeof name, "%05zu", a);
    // Every tenth account has a Chinese name, as many sellers do.
    shops[a].name = (a % 10 == 9 ? small : std::string("shop_")) + name;
    for (std::size_t i = 0; i < 3; ++i) {
      shops[a].hundredths[i] = 440 + static_cast<int>(random() % 60);
      shops[a].raters[i] = 50 + static_cast<long long>(random() % 2000000);
    }
  }
  return shops;
}

// Writes day `d` of every shop, each shop moved one day on: in one
// transaction, or with `perAccount` one per reading. An empty text when
// they are in, else why not.
std::string WriteDay(sqlite3* db, const Options& o, long d, std::vector<Shop>& shops,
                     std::mt19937_64& random) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> step(-2, 2);
  std::vector<dsr::HistoryRow> day;
  for (std::size_t a = 0; a < shops.size(); ++a) {
    Shop& shop = shops[a];
    for (std::size_t i = 0; i < 3; ++i) {
      shop.hundredths[i] = std::clamp(shop.hundredths[i] + step(random), 400, 500);
      shop.raters[i] += random() % (1 + shop.raters[i] / 1000);
    }
    const int roll = percent(random);
    const dsr::QueryFailure failure = roll == 0   ? dsr::QueryFailure::NoConnection
                                      : roll == 1 ? dsr::QueryFailure::BlockNotFound
                                                  : dsr::QueryFailure::None;
    // A daily run reads one account a second from 08:00.
    dsr::HistoryRow row{TimeAfterStart(d * 86400LL + static_cast<long long>(a)),
                        Result(shop, failure)};
    if (!o.perAccount) {
      day.push_back(std::move(row));
    } else if (std::string error = dsr::AppendReading(db, row.time, row.result); !error.empty()) {
      return error;
    }
  }
  return o.perAccount ? std::string() : dsr::AppendReadings(db, day);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(
        "usage: dsrscope-history-generate [--accounts N] [--days D] [--seed S] [--per-account] "
        "FILE\n",
        stderr);
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::exists(o.file, ec)) {
    std::fprintf(stderr, "dsrscope-history-generate: %s exists already\n", o.file.c_str());
    return 2;
  }
  const dsr::HistoryFile file = dsr::OpenHistory(o.file, true);
  if (file.status != dsr::HistoryOpen::Ready) {
    std::fprintf(stderr, "dsrscope-history-generate: %s\n", file.message.c_str());
    return 1;
  }

  // Room for the whole account index in memory: readings come day by day,
  // so each day's rows land all over the index. This connection's setting
  // only; the file is the same.
  sqlite3_exec(file.db.get(), "PRAGMA cache_size = -524288", nullptr, nullptr, nullptr);

  std::mt19937_64 random(o.seed);
  std::vector<Shop> shops = MakeShops(o.accounts, random);
  const auto began = std::chrono::steady_clock::now();
  for (long d = 0; d < o.days; ++d) {
    if (const std::string error = WriteDay(file.db.get(), o, d, shops, random); !error.empty()) {
      std::fprintf(stderr, "dsrscope-history-generate: %s\n", error.c_str());
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const long long written = static_cast<long long>(shops.size()) * o.days;
  std::printf("readings %lld, seconds %.3f, readings/s %.0f\n", written, seconds,
              seconds > 0 ? static_cast<double>(written) / seconds : 0.0);
  return 0;
}
