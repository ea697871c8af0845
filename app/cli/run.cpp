// The command's run: the announcement, then each account in turn.
#include "app/cli/run.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "announce/announcement.h"
#include "app/cli/options.h"
#include "app/cli/output.h"
#include "chart/draw.h"
#include "chart/layout.h"
#include "history/alert.h"
#include "history/store.h"
#include "history/utc_time.h"
#include "notify/deliver.h"
#include "ratings/seller_query.h"
#include "text/file_name.h"
#include "text/gbk.h"
#include "ui/headless_window.h"

namespace dsr {
namespace {

// UTF-8 as the query sends it and back: what was asked for, in valid UTF-8.
std::string AsQueried(const std::string& account) { return GbkToUtf8(Utf8ToGbk(account)); }

// The window's query for one account and its five-star counts (and
// one-star counts with a floor).
AccountResult QueryAccount(const std::string& account,
                           const std::array<std::string, kDsrDimensions.size()>& targets,
                           const std::string& floor) {
  return ResultOf(AsQueried(account), FetchSellerReadings(Utf8ToGbk(account)), targets, floor);
}

// The history file that `o` names, opened for reading; writes the message
// and sets `code` to the exit code when it cannot be read.
HistoryFile OpenKept(const CliOptions& o, const CliIo& io, int& code) {
  HistoryFile file = OpenHistory(o.historyFile, false);
  code = kCliAllRead;
  if (file.status == HistoryOpen::Ready) return file;
  io.err("dsrscope-cli: " + file.message + "\n");
  // Only what is no history at all (or names none) is a usage error.
  code = file.status == HistoryOpen::Unusable || file.status == HistoryOpen::Missing
             ? kCliUsageError
             : kCliSomeFailed;
  return file;
}

// The kept readings of `accounts` (all when empty) in the range `o` asks
// for, oldest first, each handed to `each` as it is read. Returns kCliAllRead,
// or the exit code of a file that cannot be opened or read, with its message
// written (after the readings read before a fault).
int ReadKept(const CliOptions& o, const CliIo& io, const std::vector<std::string>& accounts,
             const std::function<void(const HistoryRow&)>& each) {
  int code = kCliAllRead;
  const HistoryFile file = OpenKept(o, io, code);
  if (code != kCliAllRead) return code;
  HistoryQuery query;
  for (const std::string& a : accounts) query.accounts.push_back(AsQueried(a));
  query.since = o.since;
  query.until = o.until;
  const std::string error = ReadHistory(file.db.get(), query, each);
  if (error.empty()) return kCliAllRead;
  io.err("dsrscope-cli: cannot read all of " + o.historyFile + ": " + error + "\n");
  return kCliSomeFailed;
}

// One kept reading in the listing's form; `first` for the first.
std::string FormatHistoryRow(CliFormat format, const HistoryRow& row, bool first) {
  switch (format) {
    case CliFormat::Text:
      return Join({first ? "" : "\n", FormatTextHistoryRow(row.time, row.result)});
    case CliFormat::Json:
      return FormatJsonHistoryRow(row.time, row.result);
    case CliFormat::Csv:
      break;
  }
  return FormatCsvHistoryRow(row.time, row.result);
}

// The history command: the kept readings that `o` asks for, oldest first,
// written as they are read (those read before a fault too, and then the
// fault).
int ListHistory(const CliOptions& o, const CliIo& io) {
  bool first = true;
  const auto header = [&] {
    if (o.format == CliFormat::Csv)
      io.out(Join({o.excel ? "\xEF\xBB\xBF" : "", CsvHistoryHeader()}));
  };
  const int code = ReadKept(o, io, o.accounts, [&](const HistoryRow& row) {
    if (first) header();
    io.out(FormatHistoryRow(o.format, row, first));
    first = false;
  });
  // A listing of nothing is a header alone; a file not read, nothing.
  if (first && code == kCliAllRead) header();
  return code;
}

// The history command with --chart: the account's kept readings drawn into
// the chart file. No readings in the range draw nothing.
int DrawHistoryChart(const CliOptions& o, const CliIo& io) {
  const std::string account = AsQueried(o.accounts.front());
  std::vector<HistoryRow> rows;
  const auto keep = [&rows](const HistoryRow& row) { rows.push_back(row); };
  if (const int code = ReadKept(o, io, {o.accounts.front()}, keep); code != kCliAllRead) {
    return code;
  }
  const std::optional<ChartLayout> layout =
      rows.empty() ? std::nullopt : std::optional(LayOutChart(account, rows));
  // Readings that all failed draw nothing either.
  if (!layout || !DrawsAnyReading(*layout)) {
    std::string range;
    if (!o.since.empty()) range += " from " + o.since;
    if (!o.until.empty()) range += " up to " + o.until;
    io.err(Join({"dsrscope-cli: ", o.historyFile, " keeps no reading of ", account, range,
                 rows.empty() ? "" : " that was read", "; no chart is written\n"}));
    return kCliSomeFailed;
  }
  if (const std::string error = DrawChart(*layout, o.chart, ChartFormatOf(o.chart).value());
      !error.empty()) {
    io.err("dsrscope-cli: " + error + "\n");
    return kCliSomeFailed;
  }
  return kCliAllRead;
}

// The history file of a querying run: the one its readings go to, and, when
// that cannot be written but alerts are asked for, the one they are compared
// with.
struct RunHistory {
  HistoryFile file;
  HistoryFile kept;
  bool failed = false;  // a reading was not kept, or not compared
};

// Opens what `o` asks for as the run's history. Returns an exit code when the
// run must not go on (a file that is not a history, a DSR_CLI_NOW that is not
// a time), with its message written. A file that cannot be written leaves
// the results on the output only.
std::optional<int> OpenRunHistory(const CliOptions& o, const CliIo& io, RunHistory& h) {
  if (o.historyFile.empty()) return std::nullopt;
  if (!HistoryNow()) {
    io.err("dsrscope-cli: DSR_CLI_NOW is not a time (YYYY-MM-DDTHH:MM:SSZ)\n");
    return kCliUsageError;
  }
  h.file = OpenHistory(o.historyFile, true);
  if (h.file.status == HistoryOpen::Unusable) {
    io.err("dsrscope-cli: " + h.file.message + "\n");
    return kCliUsageError;
  }
  if (h.file.status == HistoryOpen::Ready) return std::nullopt;
  io.err("dsrscope-cli: " + h.file.message + "; the results are not kept\n");
  h.failed = true;
  // Alerts compare with what a file that cannot be written still holds.
  if (o.alert && h.file.status == HistoryOpen::Unwritable) {
    h.kept = OpenHistory(o.historyFile, false);
    if (h.kept.status != HistoryOpen::Ready && h.kept.status != HistoryOpen::Missing) {
      io.err("dsrscope-cli: " + h.kept.message + "; the readings are not compared\n");
    }
  }
  return std::nullopt;
}

// The build's announcement, if it has a page, on the bound headless window.
// Returns an exit code when it ends the run: a configured page that cannot be
// read is a failure of this run; only the maker's own record stops it.
std::optional<int> CheckRunAnnouncement(const CliIo& io) {
  const auto announcement = FetchAnnouncement(AnnouncementAddress());
  if (!announcement) return std::nullopt;
  if (*announcement == AnnouncementRecord{}) {
    io.err(Join({GbkToUtf8(kAnnouncementUnreadable), " (", AnnouncementAddress(), ")\n"}));
    return kCliSomeFailed;
  }
  try {
    ActOnAnnouncement(*announcement);
  } catch (const ProgramEnded&) {
    return kCliStopped;
  }
  return std::nullopt;
}

// One account's result in the run's form; `first` for the first account.
std::string FormatResult(CliFormat format, const AccountResult& result, bool first) {
  switch (format) {
    case CliFormat::Text:
      return Join({first ? "" : "\n", FormatTextResult(result)});
    case CliFormat::Json:
      return FormatJsonResult(result);
    case CliFormat::Csv:
      break;
  }
  return FormatCsvResult(result);
}

// Keeps `result`, read at `now`, and, with --alert, reads the account's
// previous reading to compare with; what could not be kept is said.
PreviousReading KeepReading(const CliOptions& o, const CliIo& io, RunHistory& h,
                            const std::string& now, const AccountResult& result) {
  PreviousReading previous;
  if (!h.file.db && h.kept.db) previous = ReadPreviousReading(h.kept.db.get(), result.account, now);
  if (!h.file.db) return previous;
  const std::string error =
      AppendReading(h.file.db.get(), now, result, o.alert ? &previous : nullptr);
  if (!error.empty()) {
    io.err(Join({"dsrscope-cli: cannot keep the reading of ", result.account, " in ", o.historyFile,
                 ": ", error, "\n"}));
    h.failed = true;
  }
  return previous;
}

// Writes the alert lines of `result` against `previous` and adds the alerts
// to `alerts`.
void WriteAlerts(const CliOptions& o, const CliIo& io, RunHistory& h,
                 const PreviousReading& previous, const AccountResult& result,
                 std::vector<Alert>& alerts) {
  if (!previous.error.empty()) {
    io.err(Join({"dsrscope-cli: cannot read the previous reading of ", result.account, " in ",
                 o.historyFile, ": ", previous.error, "\n"}));
    h.failed = true;
    return;
  }
  if (!previous.row) return;
  for (Alert& alert : Alerts(previous.row->result, previous.lastRead, result)) {
    io.err(AlertLine(alert) + "\n");
    alerts.push_back(std::move(alert));
  }
}

// The robots' signing secret: the first line of --notify-secret-file, else
// DSR_NOTIFY_SECRET, else none. No value when the file cannot be read (the
// message written).
std::optional<std::string> NotifySecret(const CliOptions& o, const CliIo& io) {
  if (o.notifySecretFile.empty()) {
    const char* secret = std::getenv("DSR_NOTIFY_SECRET");
    return std::string(secret != nullptr ? secret : "");
  }
  std::ifstream in(PathOf(o.notifySecretFile), std::ios::binary);
  std::string line;
  if (!in || (!std::getline(in, line) && !in.eof())) {
    io.err("dsrscope-cli: cannot read the secret file " + o.notifySecretFile + "\n");
    return std::nullopt;
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// Sends `notice` to every receiver of `o`; false when one did not get it
// (each such receiver said on standard error, masked, and why).
bool SendNotice(const CliOptions& o, const CliIo& io, const std::string& secret,
                const Notice& notice) {
  NotifyIo nio;
  nio.post = io.post;
  nio.sleep = io.sleep;
  nio.nowMilliseconds = io.nowMilliseconds;
  bool delivered = true;
  for (const Receiver& receiver : o.receivers) {
    const std::string why = Deliver(receiver, notice, {secret, o.notifyCa}, nio);
    if (why.empty()) continue;
    io.err("dsrscope-cli: the message did not reach " + ReceiverName(receiver) + ": " + why + "\n");
    delivered = false;
  }
  return delivered;
}

// Checks what --notify needs before anything is queried: the secret, and a
// CA file only where the post takes one. Returns an exit code when the run
// must not go on.
std::optional<int> ReadyToNotify(const CliOptions& o, const CliIo& io, std::string& secret) {
  if (o.receivers.empty()) return std::nullopt;
  if (!o.notifyCa.empty() && !io.postTakesCaFile) {
    io.err(
        "dsrscope-cli: --notify-ca is not taken here: add the CA to the system's "
        "certificate store\n");
    return kCliUsageError;
  }
  const std::optional<std::string> s = NotifySecret(o, io);
  if (!s) return kCliUsageError;
  secret = *s;
  return std::nullopt;
}

// The notify-test command: one test message to each receiver.
int NotifyTest(const CliOptions& o, const CliIo& io) {
  std::string secret;
  if (const auto code = ReadyToNotify(o, io, secret)) return *code;
  Notice notice;
  notice.time = HistoryNow().value_or("");
  notice.test = true;
  if (!SendNotice(o, io, secret, notice)) return kCliSomeFailed;
  for (const Receiver& r : o.receivers)
    io.out("dsrscope-cli: test message sent to " + ReceiverName(r) + "\n");
  return kCliAllRead;
}

// The querying run: the history, the announcement, then each account in
// turn, its result written, kept and compared as it comes.
int QueryAll(const CliOptions& o, const CliIo& io) {
  if (!o.connectTo.empty() && io.route) io.route(o.connectTo);
  std::string secret;
  if (const auto code = ReadyToNotify(o, io, secret)) return *code;
  RunHistory history;
  if (const auto code = OpenRunHistory(o, io, history)) return *code;

  HeadlessWindow window;
  window.onMessageBox = [&io](std::string_view text) { io.err(GbkToUtf8(text) + "\n"); };
  UseWindowOperations(window.Operations());
  struct Unbind {
    ~Unbind() { UseWindowOperations(WindowOperations()); }
  } unbind;
  if (const auto code = CheckRunAnnouncement(io)) return *code;
  if (o.format == CliFormat::Text && window.VisibleOf(Control::标签20)) {
    io.out(GbkToUtf8(window.TextOf(Control::标签20)) + "\n");
  }
  if (o.format == CliFormat::Csv) {
    io.out(Join({o.excel ? "\xEF\xBB\xBF" : "", CsvHeader(!o.floor.empty())}));
  }

  bool failed = false;
  std::vector<Alert> alerts;
  const std::size_t count = o.accounts.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && o.intervalSeconds > 0) io.sleep(o.intervalSeconds);
    if (io.errIsTerminal && count > 1) {
      io.err(Join({"[", std::to_string(i + 1), "/", std::to_string(count), "] ",
                   AsQueried(o.accounts[i]), "\n"}));
    }
    const AccountResult result = QueryAccount(o.accounts[i], o.targets, o.floor);
    failed = failed || !result.failure.empty();
    const std::string now = o.historyFile.empty() ? std::string() : HistoryNow().value();
    const PreviousReading previous = KeepReading(o, io, history, now, result);
    io.out(FormatResult(o.format, result, i == 0));
    WriteAlerts(o, io, history, previous, result, alerts);
  }
  // No alert, no message; undelivered alerts are a failure.
  if (!alerts.empty() && !o.receivers.empty() &&
      !SendNotice(o, io, secret, {HistoryNow().value_or(""), alerts, false})) {
    failed = true;
  }
  if (history.failed || failed) return kCliSomeFailed;
  return alerts.empty() ? kCliAllRead : kCliAlerted;
}

}  // namespace

int RunCli(std::span<const std::string> args, const CliIo& io) {
  const CliParse parse = ParseCliArguments(args);
  const CliOptions& o = parse.options;
  if (!parse.error.empty()) {
    io.err("dsrscope-cli: " + parse.error + "\n" + CliUsageText());
    return kCliUsageError;
  }
  if (o.help) {
    io.out(CliUsageText());
    return kCliAllRead;
  }
  if (o.version) {
    io.out("dsrscope-cli " DSR_VERSION "\n");
    return kCliAllRead;
  }
  if (o.listHistory) return o.chart.empty() ? ListHistory(o, io) : DrawHistoryChart(o, io);
  if (o.notifyTest) return NotifyTest(o, io);
  return QueryAll(o, io);
}

}  // namespace dsr
