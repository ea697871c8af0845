// The command's run: the announcement, then each account in turn.
#include "app/cli/run.h"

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
#include "ratings/seller_query.h"
#include "text/gbk.h"
#include "ui/headless_window.h"
#include "web/curl_transport.h"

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

// The kept readings of `accounts` (all when empty) in the range `o` asks
// for, oldest first, read into `rows`. Returns kCliAllRead, or the exit code
// of a file that cannot be opened or read, with its message written.
int ReadKept(const CliOptions& o, const CliIo& io, const std::vector<std::string>& accounts,
             std::vector<HistoryRow>& rows) {
  const HistoryFile file = OpenHistory(o.historyFile, false);
  if (file.status != HistoryOpen::Ready) {
    io.err("dsrscope-cli: " + file.message + "\n");
    return file.status == HistoryOpen::Unwritable ? kCliSomeFailed : kCliUsageError;
  }
  HistoryQuery query;
  for (const std::string& a : accounts) query.accounts.push_back(AsQueried(a));
  query.since = o.since;
  query.until = o.until;
  const std::string error = ReadHistory(file.db.get(), query, rows);
  if (error.empty()) return kCliAllRead;
  io.err("dsrscope-cli: cannot read " + o.historyFile + ": " + error + "\n");
  return kCliSomeFailed;
}

// The history command: the kept readings that `o` asks for, oldest first
// (those read before a fault too).
int ListHistory(const CliOptions& o, const CliIo& io) {
  std::vector<HistoryRow> rows;
  const int code = ReadKept(o, io, o.accounts, rows);
  if (code != kCliAllRead && rows.empty()) return code;
  if (o.format == CliFormat::Csv) {
    io.out(Join({o.excel ? "\xEF\xBB\xBF" : "", CsvHistoryHeader()}));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    switch (o.format) {
      case CliFormat::Text:
        io.out(Join({i > 0 ? "\n" : "", FormatTextHistoryRow(rows[i].time, rows[i].result)}));
        break;
      case CliFormat::Json:
        io.out(FormatJsonHistoryRow(rows[i].time, rows[i].result));
        break;
      case CliFormat::Csv:
        io.out(FormatCsvHistoryRow(rows[i].time, rows[i].result));
        break;
    }
  }
  return code;
}

// The history command with --chart: the account's kept readings drawn into
// the chart file. No readings in the range draw nothing.
int DrawHistoryChart(const CliOptions& o, const CliIo& io) {
  const std::string account = AsQueried(o.accounts.front());
  std::vector<HistoryRow> rows;
  if (const int code = ReadKept(o, io, {o.accounts.front()}, rows); code != kCliAllRead) {
    return code;
  }
  if (rows.empty()) {
    std::string range;
    if (!o.since.empty()) range += " from " + o.since;
    if (!o.until.empty()) range += " up to " + o.until;
    io.err(Join({"dsrscope-cli: ", o.historyFile, " keeps no reading of ", account, range,
                 "; no chart is written\n"}));
    return kCliSomeFailed;
  }
  const ChartLayout layout = LayOutChart(account, rows);
  if (const std::string error = DrawChart(layout, o.chart, ChartFormatOf(o.chart).value());
      !error.empty()) {
    io.err("dsrscope-cli: " + error + "\n");
    return kCliSomeFailed;
  }
  return kCliAllRead;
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
  if (!o.connectTo.empty()) SetCurlConnectTo(o.connectTo);
  if (!o.historyFile.empty() && !HistoryNow()) {
    io.err("dsrscope-cli: DSR_CLI_NOW is not a time (YYYY-MM-DDTHH:MM:SSZ)\n");
    return kCliUsageError;
  }
  // A file that is not a history is left as it is; one that cannot be
  // written leaves the results on the output only.
  HistoryFile history;
  if (!o.historyFile.empty()) {
    history = OpenHistory(o.historyFile, true);
    if (history.status == HistoryOpen::Unusable) {
      io.err("dsrscope-cli: " + history.message + "\n");
      return kCliUsageError;
    }
    if (history.status != HistoryOpen::Ready) {
      io.err("dsrscope-cli: " + history.message + "; the results are not kept\n");
    }
  }
  bool historyFailed = !o.historyFile.empty() && history.status != HistoryOpen::Ready;
  // Alerts compare with what a file that cannot be written still holds.
  HistoryFile kept;
  if (o.alert && history.status == HistoryOpen::Unwritable) {
    kept = OpenHistory(o.historyFile, false);
    if (kept.status != HistoryOpen::Ready && kept.status != HistoryOpen::Missing) {
      io.err("dsrscope-cli: " + kept.message + "; the readings are not compared\n");
    }
  }
  bool alerted = false;

  HeadlessWindow window;
  window.onMessageBox = [&io](std::string_view text) { io.err(GbkToUtf8(text) + "\n"); };
  UseWindowOperations(window.Operations());
  struct Unbind {
    ~Unbind() { UseWindowOperations(WindowOperations()); }
  } unbind;

  // A configured page that cannot be read is a failure of this run; only the
  // maker's own record stops it.
  if (const auto announcement = FetchAnnouncement(AnnouncementAddress())) {
    if (*announcement == AnnouncementRecord{}) {
      io.err(Join({GbkToUtf8(kAnnouncementUnreadable), " (", AnnouncementAddress(), ")\n"}));
      return kCliSomeFailed;
    }
    try {
      ActOnAnnouncement(*announcement);
    } catch (const ProgramEnded&) {
      return kCliStopped;
    }
  }
  if (o.format == CliFormat::Text && window.VisibleOf(Control::标签20)) {
    io.out(GbkToUtf8(window.TextOf(Control::标签20)) + "\n");
  }
  if (o.format == CliFormat::Csv) {
    io.out(Join({o.excel ? "\xEF\xBB\xBF" : "", CsvHeader(!o.floor.empty())}));
  }

  int code = kCliAllRead;
  const std::size_t count = o.accounts.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string account = AsQueried(o.accounts[i]);
    if (i > 0 && o.intervalSeconds > 0) io.sleep(o.intervalSeconds);
    if (io.errIsTerminal && count > 1) {
      io.err(Join({"[", std::to_string(i + 1), "/", std::to_string(count), "] ", account, "\n"}));
    }
    const AccountResult result = QueryAccount(o.accounts[i], o.targets, o.floor);
    if (!result.failure.empty()) code = kCliSomeFailed;
    const std::string now = o.historyFile.empty() ? std::string() : HistoryNow().value();
    PreviousReading previous;
    if (!history.db && kept.db) previous = ReadPreviousReading(kept.db.get(), account, now);
    if (history.db) {
      const std::string error =
          AppendReading(history.db.get(), now, result, o.alert ? &previous : nullptr);
      if (!error.empty()) {
        io.err(Join({"dsrscope-cli: cannot keep the reading of ", account, " in ", o.historyFile,
                     ": ", error, "\n"}));
        historyFailed = true;
      }
    }
    switch (o.format) {
      case CliFormat::Text:
        io.out(Join({i > 0 ? "\n" : "", FormatTextResult(result)}));
        break;
      case CliFormat::Json:
        io.out(FormatJsonResult(result));
        break;
      case CliFormat::Csv:
        io.out(FormatCsvResult(result));
        break;
    }
    if (!previous.error.empty()) {
      io.err(Join({"dsrscope-cli: cannot read the previous reading of ", account, " in ",
                   o.historyFile, ": ", previous.error, "\n"}));
      historyFailed = true;
    } else if (previous.row) {
      for (const std::string& line : AlertLines(previous.row->result, result)) {
        io.err(line + "\n");
        alerted = true;
      }
    }
  }
  if (historyFailed || code == kCliSomeFailed) return kCliSomeFailed;
  return alerted ? kCliAlerted : kCliAllRead;
}

}  // namespace dsr
