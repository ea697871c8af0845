// The command line's options: parsing the arguments, the accounts file and
// the usage text.
#include "app/cli/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

#include "chart/format.h"
#include "history/utc_time.h"
#include "ratings/exact_decimal.h"
#include "text/file_name.h"
#include "text/gbk.h"
#include "text/numbers.h"

namespace dsr {
namespace {

// The value of an option written "--name VALUE" or "--name=VALUE"; `i` moves
// past what it used. No value when `arg` is not that option.
std::optional<std::string> OptionValue(std::span<const std::string> args, std::size_t& i,
                                       std::string_view name, std::string& error) {
  const std::string_view arg = args[i];
  if (!arg.starts_with(name)) return std::nullopt;
  const std::string_view rest = arg.substr(name.size());
  if (rest.starts_with("=")) return std::string(rest.substr(1));
  if (!rest.empty()) return std::nullopt;
  if (i + 1 >= args.size()) {
    error = std::string(name) + " needs a value";
    return std::string();
  }
  return args[++i];
}

// Whether the plain decimal `t` lies in [low, high), compared exactly, so
// that no number, however long, wraps into the range.
bool InRange(std::string_view t, std::string_view low, std::string_view high) {
  const ExactDecimal value = ReadExactDecimal(t);
  return IsPlainDecimal(t) && CompareExactDecimals(value, ReadExactDecimal(low)) >= 0 &&
         CompareExactDecimals(value, ReadExactDecimal(high)) < 0;
}

// A target: a plain decimal below 5.
bool IsTarget(std::string_view t) { return InRange(t, "0", "5"); }

bool IsFloor(std::string_view t) { return InRange(t, "1", "5"); }

// Seconds: a decimal number, 0 or more, up to a day.
std::optional<double> ReadSeconds(const std::string& t) {
  if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double s = std::strtod(t.c_str(), &end);
  if (errno != 0 || *end != '\0' || !(s >= 0) || s > 86400) return std::nullopt;
  return s;
}

std::vector<std::string> SplitAtCommas(std::string_view t) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t comma = t.find(',');
    parts.emplace_back(t.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    t.remove_prefix(comma + 1);
  }
}

// Sets the output form named `v`; an unknown one goes to `p.error`.
void ReadFormat(const std::string& v, CliParse& p) {
  if (v == "text") {
    p.options.format = CliFormat::Text;
  } else if (v == "json") {
    p.options.format = CliFormat::Json;
  } else if (v == "csv") {
    p.options.format = CliFormat::Csv;
  } else if (p.error.empty()) {
    p.error = "unknown format (text, json or csv): " + v;
  }
}

// What the arguments named beside the options they set.
struct ArgumentsRead {
  std::optional<std::string> since;
  std::optional<std::string> until;
  bool targetGiven = false;
  bool targetsGiven = false;
  bool floorGiven = false;
  std::optional<std::string> accountsFile;
  std::optional<std::string> chart;
};

// Reads the --notify option at args[i] and moves `i` to its value; false
// when args[i] is none of them. An error goes to `p.error`.
bool ReadNotifyOption(std::span<const std::string> args, std::size_t& i, CliParse& p) {
  CliOptions& o = p.options;
  std::string& error = p.error;
  if (auto v = OptionValue(args, i, "--notify", error)) {
    ReceiverParse receiver = ParseReceiver(*v);
    if (receiver.receiver) o.receivers.push_back(std::move(*receiver.receiver));
    if (!receiver.receiver && error.empty()) error = "--notify: " + receiver.error;
  } else if (auto v = OptionValue(args, i, "--notify-secret-file", error)) {
    o.notifySecretFile = *v;
    if (v->empty() && error.empty()) error = "--notify-secret-file needs a file name";
  } else if (auto v = OptionValue(args, i, "--notify-ca", error)) {
    o.notifyCa = *v;
    if (v->empty() && error.empty()) error = "--notify-ca needs a file name";
  } else {
    return false;
  }
  return true;
}

// Reads the option at args[i] that takes a value, and moves `i` to its value;
// false when args[i] is none of them. An error goes to `p.error`.
bool ReadValueOption(std::span<const std::string> args, std::size_t& i, ArgumentsRead& read,
                     CliParse& p) {
  CliOptions& o = p.options;
  std::string& error = p.error;
  if (auto v = OptionValue(args, i, "--accounts-file", error)) {
    read.accountsFile = *v;
  } else if (auto v = OptionValue(args, i, "--targets", error)) {
    read.targetsGiven = true;
    const std::vector<std::string> parts = SplitAtCommas(*v);
    if (error.empty() && parts.size() != o.targets.size()) {
      error = "--targets needs three targets separated by commas: " + *v;
    }
    for (std::size_t k = 0; k < parts.size() && error.empty(); ++k) o.targets[k] = parts[k];
  } else if (auto v = OptionValue(args, i, "--target", error)) {
    read.targetGiven = true;
    o.targets.fill(*v);
  } else if (auto v = OptionValue(args, i, "--floor", error)) {
    read.floorGiven = true;
    o.floor = *v;
  } else if (auto v = OptionValue(args, i, "--format", error)) {
    ReadFormat(*v, p);
  } else if (auto v = OptionValue(args, i, "--interval", error)) {
    const std::optional<double> s = ReadSeconds(*v);
    if (s) o.intervalSeconds = *s;
    if (!s && error.empty()) error = "--interval needs seconds from 0 to 86400: " + *v;
  } else if (auto v = OptionValue(args, i, "--history", error)) {
    o.historyFile = *v;
    if (v->empty() && error.empty()) error = "--history needs a file name";
  } else if (auto v = OptionValue(args, i, "--chart", error)) {
    read.chart = *v;
  } else if (auto v = OptionValue(args, i, "--since", error)) {
    read.since = *v;
  } else if (auto v = OptionValue(args, i, "--until", error)) {
    read.until = *v;
  } else if (auto v = OptionValue(args, i, "--connect-to", error)) {
    o.connectTo.push_back(*v);
  } else {
    return ReadNotifyOption(args, i, p);
  }
  return true;
}

// Reads the arguments one by one into `p.options`, up to the first error,
// which goes to `p.error`.
ArgumentsRead ReadArguments(std::span<const std::string> args, CliParse& p) {
  ArgumentsRead read;
  CliOptions& o = p.options;
  bool onlyAccounts = false;
  std::size_t first = 0;
  if (!args.empty() && args[0] == "history") {
    o.listHistory = true;
    first = 1;
  } else if (!args.empty() && args[0] == "notify-test") {
    o.notifyTest = true;
    first = 1;
  }
  for (std::size_t i = first; i < args.size() && p.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (onlyAccounts || arg == "-" || !arg.starts_with("-")) {
      o.accounts.push_back(arg);
    } else if (arg == "--") {
      onlyAccounts = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--excel") {
      o.excel = true;
    } else if (arg == "--alert") {
      o.alert = true;
    } else if (!ReadValueOption(args, i, read, p)) {
      p.error = "unknown option: " + arg;
    }
  }
  return read;
}

// Why the options given cannot go together (targets, floor, forms, the
// history command's options, the chart), or empty; sets `o.chart`.
std::string OptionsConflict(const ArgumentsRead& read, CliOptions& o) {
  if (read.targetGiven && read.targetsGiven) return "--target and --targets cannot both be given";
  for (const std::string& t : o.targets) {
    if (!IsTarget(t)) return "a target is a decimal number below 5 (4.99 to reach the top): " + t;
  }
  if (read.floorGiven && !IsFloor(o.floor)) {
    return "a floor is a decimal number from 1 to below 5: " + o.floor;
  }
  if (o.excel && o.format != CliFormat::Csv) return "--excel goes with --format csv";
  if ((read.since || read.until) && !o.listHistory) {
    return "--since and --until go with the history command";
  }
  if (read.chart && !o.listHistory) return "--chart goes with the history command";
  if (read.chart && !ChartFormatOf(*read.chart)) {
    return "a chart is written as FILE.svg or FILE.png: " + *read.chart;
  }
  if (read.chart) o.chart = *read.chart;
  if (o.listHistory && o.historyFile.empty()) return "the history command needs --history FILE";
  if (o.alert && (o.listHistory || o.historyFile.empty())) {
    return o.listHistory ? "--alert goes with a query, not the history command"
                         : "--alert needs --history FILE, the readings it compares with";
  }
  if (o.notifyTest) {
    if (o.receivers.empty()) return "notify-test needs --notify RECEIVER";
    if (!o.accounts.empty() || read.accountsFile || !o.historyFile.empty() || o.alert) {
      return "notify-test sends a test message and queries nothing: name no account or history";
    }
  } else if (!o.receivers.empty() && !o.alert) {
    return "--notify sends the alerts of --alert: give --alert (and --history FILE)";
  }
  if ((!o.notifySecretFile.empty() || !o.notifyCa.empty()) && o.receivers.empty()) {
    return "--notify-secret-file and --notify-ca go with --notify";
  }
  return {};
}

// Reads --since and --until into `o` as times; why one is not a date, or
// empty.
std::string ReadTimeBounds(const ArgumentsRead& read, CliOptions& o) {
  for (const auto& [bound, endOfDay, target] :
       {std::tuple{&read.since, false, &o.since}, std::tuple{&read.until, true, &o.until}}) {
    if (!*bound) continue;
    const std::optional<std::string> time = HistoryTime(**bound, endOfDay);
    if (!time) return "a date is YYYY-MM-DD or YYYY-MM-DDTHH:MM:SSZ (UTC): " + **bound;
    *target = *time;
  }
  // The times have one form, so their texts sort as the times do.
  if (read.since && read.until && o.since > o.until) {
    return "--since " + *read.since + " comes after --until " + *read.until +
           ": no time is in between";
  }
  return {};
}

// Adds the accounts file's accounts and checks the accounts; why they cannot
// be queried, or empty.
std::string ReadAccounts(const ArgumentsRead& read, CliOptions& o) {
  if (read.accountsFile) {
    const std::optional<std::string> text = ReadWholeFile(*read.accountsFile);
    if (!text) {
      return "cannot read the accounts file " + *read.accountsFile + ": " + std::strerror(errno);
    }
    for (std::string& a : AccountsOfFileText(*text)) o.accounts.push_back(std::move(a));
  }
  for (const std::string& a : o.accounts) {
    if (a.empty()) return "an account name is empty";
    // A name that GBK cannot hold (or that is not UTF-8) would be sent with
    // "?" in its place: another account, or none.
    if (!GbkHolds(a)) {
      return "GBK cannot hold the account name " + a + ", so no Taobao account has it";
    }
  }
  if (o.accounts.empty() && !o.listHistory && !o.notifyTest) return "no account given";
  if (!o.chart.empty() && o.accounts.size() != 1) {
    return "--chart draws one account: name exactly one (" + std::to_string(o.accounts.size()) +
           " given)";
  }
  return {};
}

// Checks the options against each other, then adds the accounts file's
// accounts and checks the accounts; the first failure goes to `p.error`.
void CheckOptions(const ArgumentsRead& read, CliParse& p) {
  p.error = OptionsConflict(read, p.options);
  if (p.error.empty()) p.error = ReadTimeBounds(read, p.options);
  if (p.error.empty()) p.error = ReadAccounts(read, p.options);
}

}  // namespace

CliParse ParseCliArguments(std::span<const std::string> args) {
  CliParse p;
  const ArgumentsRead read = ReadArguments(args, p);
  if (p.error.empty() && !p.options.help && !p.options.version) CheckOptions(read, p);
  return p;
}

std::vector<std::string> AccountsOfFileText(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> accounts;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t\r\f\v") == std::string_view::npos) continue;
    if (line.starts_with("#")) continue;
    accounts.emplace_back(line);
  }
  return accounts;
}

const char* CliUsageText() {
  return "usage: dsrscope-cli [options] ACCOUNT...\n"
         "       dsrscope-cli [options] --accounts-file FILE [ACCOUNT...]\n"
         "       dsrscope-cli history --history FILE [--since DATE] [--until DATE]\n"
         "                    [--format text|json|csv] [ACCOUNT...]\n"
         "       dsrscope-cli history --history FILE --chart OUT.svg|OUT.png\n"
         "                    [--since DATE] [--until DATE] ACCOUNT\n"
         "       dsrscope-cli notify-test --notify RECEIVER...\n"
         "Queries the three detailed seller ratings of each account and the five-star\n"
         "ratings needed to reach the target; with --floor, the one-star ratings each\n"
         "score can take and stay at or above the floor.\n"
         "  --accounts-file FILE     accounts one a line (UTF-8; blank lines and # skipped)\n"
         "  --target E               target of all three ratings (default 4.99)\n"
         "  --targets E1,E2,E3       one target per rating\n"
         "  --floor F                also the one-star ratings that keep each score at\n"
         "                           or above F (1 to below 5)\n"
         "  --format text|json|csv   output form (default text)\n"
         "  --excel                  with csv: a UTF-8 byte order mark first\n"
         "  --interval SECONDS       pause between two accounts (default 1)\n"
         "  --connect-to H:P:H2:P2   send the requests for H:P to H2:P2\n"
         "  --history FILE           keep every result in FILE (SQLite); with the history\n"
         "                           command, the file whose readings are listed\n"
         "  --alert                  with --history: compare each account with its\n"
         "                           previous reading in FILE and write a line to standard\n"
         "                           error for each score that fell, each rating that fell\n"
         "                           below the trade average, each rating not read twice\n"
         "                           in a row\n"
         "  --notify RECEIVER        with --alert: also send the run's alerts, as one\n"
         "                           message, to RECEIVER: dingtalk:URL, wecom:URL,\n"
         "                           feishu:URL (a group's custom robot) or an https://\n"
         "                           address that takes a JSON object; repeatable\n"
         "  --notify-secret-file FILE\n"
         "                           the robots' signing secret, on FILE's first line\n"
         "                           (else DSR_NOTIFY_SECRET; never on the command line)\n"
         "  --notify-ca FILE         also trust the CA certificates in FILE (PEM)\n"
         "  --since DATE, --until DATE\n"
         "                           history: readings from, up to DATE (YYYY-MM-DD or\n"
         "                           YYYY-MM-DDTHH:MM:SSZ, UTC; both included)\n"
         "  --chart OUT.svg|OUT.png  history: draw the account's three scores and rater\n"
         "                           counts over time into OUT, an SVG or PNG file\n"
         "  -h, --help               this text\n"
         "  --version                the version\n"
         "history lists the kept readings, oldest first, each with its time;\n"
         "notify-test sends a test message to each receiver.\n"
         "Exit status: 0 every account read, 1 some failed, the history could not be\n"
         "written, the chart had no readings or could not be written, the maker's\n"
         "announcement could not be read, or a message was not delivered, 2 usage error\n"
         "or a FILE that is not a history, 3 stopped by the maker's announcement, 4\n"
         "every account read and an alert written.\n";
}

}  // namespace dsr
