// The rating history in an SQLite file: opening and checking the file, one
// transaction per account's reading, and the readings listed by account and
// time.
#include "history/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "text/file_name.h"
#include "text/gbk.h"
#include "text/numbers.h"
#include "text/text.h"

namespace dsr {
namespace {

// The columns of each rating, after its prefix. The texts are kept as read;
// the *_value columns hold their numbers for sorting (NULL when the text is
// not a number).
constexpr std::array<std::string_view, 13> kRatingColumns = {
    "score TEXT",      "score_value REAL", "raters TEXT",           "raters_value INTEGER",
    "direction TEXT",  "percentage TEXT",  "percentage_value REAL", "target TEXT",
    "needed INTEGER",  "reason TEXT",      "failure TEXT",          "result_line TEXT",
    "needed_line TEXT"};

std::string SchemaSql() {
  std::string sql =
      "CREATE TABLE dsr_reading(id INTEGER PRIMARY KEY, taken_at TEXT NOT NULL, "
      "account TEXT NOT NULL, failure TEXT";
  for (std::string_view prefix : kRatingColumnPrefixes) {
    for (std::string_view column : kRatingColumns) {
      sql += ", ";
      sql += prefix;
      sql += column;
    }
  }
  sql +=
      ");\n"
      "CREATE INDEX dsr_reading_by_account_time ON dsr_reading(account, taken_at);\n"
      "CREATE INDEX dsr_reading_by_time ON dsr_reading(taken_at);\n"
      "PRAGMA user_version = " +
      std::to_string(kHistorySchemaVersion) +
      ";\n"
      "PRAGMA application_id = " +
      std::to_string(kHistoryApplicationId) + ";\n";
  return sql;
}

std::string ColumnList() {
  std::string list = "taken_at, account, failure";
  for (std::string_view prefix : kRatingColumnPrefixes) {
    for (std::string_view column : kRatingColumns) {
      list += ", ";
      list += prefix;
      list += column.substr(0, column.find(' '));
    }
  }
  return list;
}

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

Statement Prepare(sqlite3* db, const std::string& sql, int& rc) {
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  return Statement(s);
}

// What a file holds: its user_version and whether it has the readings table
// and any other schema object. `rc` is SQLite's result.
struct Contents {
  int rc = SQLITE_OK;
  int version = 0;
  bool ours = false;
  int objects = 0;
};

Contents ReadContents(sqlite3* db) {
  Contents c;
  Statement s = Prepare(db,
                        "SELECT (SELECT user_version FROM pragma_user_version), "
                        "(SELECT count(*) FROM sqlite_master), "
                        "(SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                        "'dsr_reading')",
                        c.rc);
  if (c.rc != SQLITE_OK) return c;
  c.rc = sqlite3_step(s.get());
  if (c.rc != SQLITE_ROW) return c;
  c.rc = SQLITE_OK;
  c.version = sqlite3_column_int(s.get(), 0);
  c.objects = sqlite3_column_int(s.get(), 1);
  c.ours = sqlite3_column_int(s.get(), 2) == 1;
  return c;
}

// Whether SQLite refused a read-only connection because a run stopped while
// it wrote: a hot journal, or a WAL index that must be rebuilt.
bool LeftMidWrite(int extendedCode) {
  return extendedCode == SQLITE_READONLY_ROLLBACK || extendedCode == SQLITE_READONLY_RECOVERY;
}

HistoryFile Failed(HistoryOpen status, std::string message) {
  HistoryFile f;
  f.status = status;
  f.message = std::move(message);
  return f;
}

// The file's contents judged: an empty text when it is a history file of
// this version, or `fresh` set when it holds nothing yet; else why it is not
// usable.
std::string Judge(const Contents& c, const std::string& path, bool& fresh) {
  fresh = c.version == 0 && c.objects == 0;
  if (fresh || (c.version == kHistorySchemaVersion && c.ours)) return {};
  if (c.version > kHistorySchemaVersion) {
    return path + " was written by a newer dsrscope-cli (history version " +
           std::to_string(c.version) + ", this one reads " + std::to_string(kHistorySchemaVersion) +
           ")";
  }
  return path + " holds another program's data, not a dsrscope-cli history";
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The UTF-8 texts of the row being added, kept until it is in: every text
// is bound without a copy (SQLITE_STATIC), so what a binding points to must
// outlive the statement's step. The room is set aside before the first text,
// so that no text moves once bound.
struct RowTexts {
  static constexpr std::size_t kRoom = 1 + kDsrDimensions.size() * 9;  // BindText calls per row
  std::vector<std::string> utf8;
  RowTexts() { utf8.reserve(kRoom); }
};

// Binds `text` (GBK) as UTF-8, NULL when empty. ASCII is the same bytes in
// both and is bound where it lies.
void BindText(sqlite3_stmt* s, int& at, std::string_view gbk, RowTexts& texts) {
  if (gbk.empty()) {
    sqlite3_bind_null(s, at++);
  } else if (std::all_of(gbk.begin(), gbk.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    sqlite3_bind_text(s, at++, gbk.data(), static_cast<int>(gbk.size()), SQLITE_STATIC);
  } else if (texts.utf8.size() < texts.utf8.capacity()) {
    const std::string& utf8 = texts.utf8.emplace_back(GbkToUtf8(gbk));
    sqlite3_bind_text(s, at++, utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
  } else {
    const std::string utf8 = GbkToUtf8(gbk);
    sqlite3_bind_text(s, at++, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
}

// The number that `text` writes in full (digits, a point, digits), or NULL.
void BindNumber(sqlite3_stmt* s, int& at, std::string_view text, bool integer) {
  const bool plain = text.size() < 64 && IsPlainDecimal(text) &&
                     (!integer || text.find('.') == std::string_view::npos);
  if (!plain) {
    sqlite3_bind_null(s, at++);
    return;
  }
  const std::string t(text);
  errno = 0;
  if (integer) {
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == 0) {
      sqlite3_bind_int64(s, at++, v);
    } else {
      sqlite3_bind_null(s, at++);
    }
  } else {
    sqlite3_bind_double(s, at++, std::strtod(t.c_str(), nullptr));
  }
}

Text ColumnGbk(sqlite3_stmt* s, int column) {
  const auto* p = sqlite3_column_text(s, column);
  if (p == nullptr) return {};
  return Utf8ToGbk(std::string_view(reinterpret_cast<const char*>(p),
                                    static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
}

std::string ColumnUtf8(sqlite3_stmt* s, int column) {
  const auto* p = sqlite3_column_text(s, column);
  if (p == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// A row of the columns of `ColumnList`, as the output forms take it.
HistoryRow RowOf(sqlite3_stmt* st) {
  HistoryRow row;
  row.time = ColumnUtf8(st, 0);
  row.result.account = ColumnUtf8(st, 1);
  row.result.failure = ColumnGbk(st, 2);
  int c = 3;
  for (std::size_t i = 0; i < row.result.ratings.size(); ++i) {
    RatingResult& r = row.result.ratings[i];
    r.reading.score = ColumnGbk(st, c);
    r.reading.raterCount = ColumnGbk(st, c + 2);
    r.reading.direction = ColumnUtf8(st, c + 4) == "higher" ? Direction::Higher : Direction::Lower;
    r.reading.percentage = ColumnGbk(st, c + 5);
    r.target = ColumnGbk(st, c + 7);
    if (sqlite3_column_type(st, c + 8) != SQLITE_NULL) r.needed = sqlite3_column_int64(st, c + 8);
    r.reason = ColumnGbk(st, c + 9);
    row.result.ratingFailures[i] = ColumnGbk(st, c + 10);
    r.resultLine = ColumnGbk(st, c + 11);
    r.neededLine = ColumnGbk(st, c + 12);
    c += static_cast<int>(kRatingColumns.size());
  }
  return row;
}

// The connection's journal mode ("wal", "delete", ...), empty when unknown.
std::string JournalMode(sqlite3* db) {
  int rc = SQLITE_OK;
  Statement s = Prepare(db, "PRAGMA journal_mode", rc);
  if (rc != SQLITE_OK || sqlite3_step(s.get()) != SQLITE_ROW) return {};
  const auto* mode = sqlite3_column_text(s.get(), 0);
  return mode ? reinterpret_cast<const char*>(mode) : "";
}

// The statement that adds one reading, every column bound.
const std::string& InsertSql() {
  static const std::string sql = [] {
    std::string text = "INSERT INTO dsr_reading(" + ColumnList() + ") VALUES(?";
    const std::size_t columns = 3 + kRatingColumnPrefixes.size() * kRatingColumns.size();
    for (std::size_t i = 1; i < columns; ++i) text += ",?";
    return text + ")";
  }();
  return sql;
}

// The connection's statement of `sql`: prepared on its first use and kept
// with the connection for the next readings (parsing a statement costs more
// than running it, even for adding a row); HistoryCloser finalizes it. Null
// with `rc` when it cannot be prepared.
sqlite3_stmt* KeptStatement(sqlite3* db, const std::string& sql, int& rc) {
  rc = SQLITE_OK;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr;
       s = sqlite3_next_stmt(db, s)) {
    if (sql == sqlite3_sql(s)) return s;
  }
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  return rc == SQLITE_OK ? s : nullptr;
}

sqlite3_stmt* InsertStatement(sqlite3* db, int& rc) { return KeptStatement(db, InsertSql(), rc); }

// Runs the kept statement of `sql` (one without rows, such as BEGIN or
// COMMIT) and resets it for its next use: an empty text when it ran to its
// end, else why not.
std::string RunKept(sqlite3* db, const std::string& sql) {
  int rc = SQLITE_OK;
  sqlite3_stmt* s = KeptStatement(db, sql, rc);
  if (s) rc = sqlite3_step(s);
  std::string why = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
  if (s) sqlite3_reset(s);
  return why;
}

const std::string& BeginSql() {
  static const std::string sql = "BEGIN IMMEDIATE";
  return sql;
}

// Binds one reading to the statement of InsertSql and runs it; SQLITE_OK
// when the row is in, else SQLite's result. The statement is reset for the
// next reading either way.
int InsertReading(sqlite3_stmt* st, std::string_view utcTime, const AccountResult& result) {
  int at = 1;
  RowTexts texts;
  sqlite3_bind_text(st, at++, utcTime.data(), static_cast<int>(utcTime.size()), SQLITE_STATIC);
  sqlite3_bind_text(st, at++, result.account.data(), static_cast<int>(result.account.size()),
                    SQLITE_STATIC);
  BindText(st, at, result.failure, texts);
  for (std::size_t i = 0; i < result.ratings.size(); ++i) {
    const RatingResult& r = result.ratings[i];
    BindText(st, at, r.reading.score, texts);
    BindNumber(st, at, r.reading.score, false);
    BindText(st, at, r.reading.raterCount, texts);
    BindNumber(st, at, r.reading.raterCount, true);
    BindText(st, at, DirectionWord(r.reading), texts);
    BindText(st, at, r.reading.percentage, texts);
    std::string_view percentage = r.reading.percentage;
    if (percentage.ends_with('%')) percentage.remove_suffix(1);
    BindNumber(st, at, percentage, false);
    BindText(st, at, r.target, texts);
    if (r.needed) {
      sqlite3_bind_int64(st, at++, *r.needed);
    } else {
      sqlite3_bind_null(st, at++);
    }
    BindText(st, at, r.reason, texts);
    BindText(st, at, result.ratingFailures[i], texts);
    BindText(st, at, r.resultLine, texts);
    BindText(st, at, r.neededLine, texts);
  }
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  // Nothing is left pointing at the texts of this row.
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Ends the transaction: committed when `rc` is SQLITE_OK and the commit
// goes through (an empty text), else rolled back with why.
std::string Commit(sqlite3* db, int rc) {
  static const std::string commit = "COMMIT";
  std::string why = rc == SQLITE_OK ? RunKept(db, commit) : std::string(sqlite3_errmsg(db));
  if (why.empty()) return {};
  Exec(db, "ROLLBACK");
  return why;
}

// Refuses what stands at `path` if it is no file a history can be: a
// directory, a device, a pipe, a socket (nothing is made beside those); or,
// for reading, nothing. No value for a regular file, or nothing to write to.
std::optional<HistoryFile> RefuseWhatIsNoFile(const std::string& path, bool forWriting) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(PathOf(path), ec);
  switch (status.type()) {
    case fs::file_type::regular:
      return std::nullopt;
    case fs::file_type::not_found:
      if (forWriting) return std::nullopt;
      return Failed(HistoryOpen::Missing, "no history file " + path);
    case fs::file_type::directory:
      return Failed(HistoryOpen::Unusable, path + " is a directory, not a history file");
    case fs::file_type::none:
    case fs::file_type::unknown:
      return Failed(forWriting ? HistoryOpen::Unwritable : HistoryOpen::Unreadable,
                    (forWriting ? "cannot write " : "cannot read ") + path + ": " + ec.message());
    default:
      return Failed(HistoryOpen::Unusable,
                    path +
                        " is not a regular file (a device, a pipe or a socket), not a history "
                        "file");
  }
}

// What the first 100 bytes of an existing file say it is, read before SQLite
// opens it for anything (which could leave files beside it, or write): no
// value when it may be a history of this program (or is empty, a history
// yet to be made), else why it is none.
std::optional<HistoryFile> JudgeHeader(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  char header[100] = {};
  in.read(header, sizeof header);
  const std::streamsize size = in.gcount();
  if (in.bad() || (!in && !in.eof())) {
    return Failed(HistoryOpen::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
  }
  if (size == 0) return std::nullopt;
  static constexpr char kMagic[] = "SQLite format 3";  // and its zero byte
  if (size < static_cast<std::streamsize>(sizeof header) ||
      std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return Failed(HistoryOpen::Unusable, path + " is not an SQLite database");
  }
  const auto bigEndian = [&header](int at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(header[at + i]);
    return v;
  };
  const std::uint32_t userVersion = bigEndian(60);
  const std::uint32_t applicationId = bigEndian(68);
  if (applicationId == kHistoryApplicationId || (applicationId == 0 && userVersion == 1)) {
    return std::nullopt;  // the schema is judged once SQLite has it open
  }
  char id[16];
  std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(applicationId));
  return Failed(HistoryOpen::Unusable,
                path + " is an SQLite database of another program" +
                    (applicationId != 0 ? " (application_id " + std::string(id) + ")" : "") +
                    ", not a dsrscope-cli history; it is left as it is");
}

// Whether file names are Windows' (backslashes, drive letters, a shell that
// quotes with double quotes).
constexpr bool kWindowsNames = std::filesystem::path::preferred_separator == '\\';

// How to get back what a damaged history holds.
std::string RecoveryAdvice(const std::string& path) {
  const std::string quoted = kWindowsNames ? '"' + path + '"' : "'" + path + "'";
  return "recover what it holds into a new file with the sqlite3 shell: sqlite3 " + quoted +
         " .recover | sqlite3 recovered.sqlite";
}

// Why a read of `db` failed: SQLite's message, or, for damage, that the file
// is damaged and how to recover it.
std::string ReadFault(sqlite3* db) {
  const std::string message = sqlite3_errmsg(db);
  if ((sqlite3_errcode(db) & 0xFF) != SQLITE_CORRUPT) return message;
  const char* file = sqlite3_db_filename(db, "main");
  return "the file is damaged (" + message + "); " + RecoveryAdvice(file ? file : "FILE");
}

// Whether the history open in `db` is sound: SQLite's integrity check, which
// reads every page. No value when it is, else the failure that says what was
// found and how to recover what it holds.
std::optional<HistoryFile> CheckIntegrity(sqlite3* db, const std::string& path) {
  int rc = SQLITE_OK;
  Statement s = Prepare(db, "PRAGMA integrity_check(1)", rc);
  std::string found;
  if (rc == SQLITE_OK && (rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(s.get(), 0);
    found = text ? reinterpret_cast<const char*>(text) : "";
    if (found == "ok") return std::nullopt;
  } else {
    found = sqlite3_errmsg(db);
  }
  return Failed(
      HistoryOpen::Damaged,
      path + " is damaged (" + found + "), so no reading is added to it; " + RecoveryAdvice(path));
}

// The name SQLite opens for `path`: the path itself, read as a file name
// even where it begins as an SQLite URI would ("file:").
std::string SqliteName(const std::string& path) {
  return AsciiLower(std::string_view(path).substr(0, 5)) == "file:" ? "./" + path : path;
}

// An SQLite URI that opens `path` read-only and as a file nobody changes.
std::string ImmutableUri(const std::string& path) {
  std::error_code ec;
  std::string absolute = Utf8Of(std::filesystem::absolute(PathOf(path), ec));
  if (ec) absolute = path;
  // A URI's path has slashes, and a drive letter after one ("/C:/...").
  if (kWindowsNames) {
    std::replace(absolute.begin(), absolute.end(), '\\', '/');
    if (!absolute.starts_with('/')) absolute.insert(0, 1, '/');
  }
  // A path that begins "//" (a network share) follows an empty authority.
  std::string uri = absolute.starts_with("//") ? "file://" : "file:";
  for (unsigned char ch : absolute) {
    if (ch == '%' || ch == '?' || ch == '#' || ch < 0x20 || ch >= 0x7F) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      uri += '%';
      uri += kDigits[ch >> 4];
      uri += kDigits[ch & 0x0F];
    } else {
      uri += static_cast<char>(ch);
    }
  }
  return uri + "?immutable=1";
}

// A file that a run stopped while it wrote, opened read-only: it left a
// journal to roll back (or a WAL index to rebuild), which a read-only
// connection cannot do. A connection that may write puts the file back to its
// last commit, as the next writing run would; it writes nothing else and
// leaves the WAL unmerged when it closes. `db` and `c` become that
// connection's; no value when it could do so, else the failure.
std::optional<HistoryFile> ReopenAtLastCommit(const std::string& name, const std::string& path,
                                              int busyMilliseconds, HistoryDb& db, Contents& c) {
  db.reset();
  sqlite3* raw = nullptr;
  sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  db.reset(raw);
  if (raw == nullptr)
    return Failed(HistoryOpen::Unusable, "cannot read " + path + ": out of memory");
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(raw, busyMilliseconds);
  c = ReadContents(raw);
  if (!LeftMidWrite(sqlite3_extended_errcode(raw))) return std::nullopt;
  return Failed(HistoryOpen::Unwritable,
                "cannot read " + path + ": a run was stopped while it wrote the file, and " +
                    "putting it back to its last commit needs write access to it and its folder");
}

// Writes the schema into the empty file open in `db`, unless another run
// made it first (looked at again once the file is ours to write); no value
// when the file is a history now, else the failure.
std::optional<HistoryFile> MakeHistory(sqlite3* db, const std::string& path) {
  const std::string cannot = "cannot write " + path + ": ";
  if (!Exec(db, "BEGIN IMMEDIATE"))
    return Failed(HistoryOpen::Unwritable, cannot + sqlite3_errmsg(db));
  HistoryOpen status = HistoryOpen::Ready;
  std::string why;
  bool fresh = false;
  const Contents c = ReadContents(db);
  if (c.rc != SQLITE_OK) {
    status = HistoryOpen::Unwritable;
    why = cannot + sqlite3_errmsg(db);
  } else if (why = Judge(c, path, fresh); !why.empty()) {
    status = HistoryOpen::Unusable;
  } else if (fresh && !Exec(db, SchemaSql().c_str())) {
    status = HistoryOpen::Unwritable;
    why = cannot + sqlite3_errmsg(db);
  }
  if (status == HistoryOpen::Ready && !Exec(db, "COMMIT")) {
    status = HistoryOpen::Unwritable;
    why = cannot + sqlite3_errmsg(db);
  }
  if (status != HistoryOpen::Ready) {
    Exec(db, "ROLLBACK");
    return Failed(status, why);
  }
  // Readers beside a writer; when the switch fails (the file busy) the
  // rollback journal and the busy timeout keep the runs apart all the same.
  Exec(db, "PRAGMA journal_mode = WAL");
  return std::nullopt;
}

// A WAL file on storage that cannot be written (a read-only mount, a disc):
// no reader can make the shared-memory file beside it, and no writer can be
// at work there, so it is opened again to be read as it stands. `db` and `c`
// become that connection's; no value when it opened, else the failure.
std::optional<HistoryFile> ReopenImmutable(const std::string& path, HistoryDb& db, Contents& c) {
  db.reset();
  sqlite3* raw = nullptr;
  sqlite3_open_v2(ImmutableUri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                  nullptr);
  db.reset(raw);
  if (raw == nullptr)
    return Failed(HistoryOpen::Unreadable, "cannot read " + path + ": out of memory");
  c = ReadContents(raw);
  return std::nullopt;
}

// Readies the history open in `db` for a run's readings: a new one gets its
// schema, an existing one is checked for damage first (found now, not after
// weeks of readings added to a broken file). No value when it is ready, else
// the failure.
std::optional<HistoryFile> ReadyToWrite(sqlite3* db, const std::string& path, bool fresh) {
  if (sqlite3_db_readonly(db, "main") == 1) {
    return Failed(HistoryOpen::Unwritable, "cannot write " + path + ": the file is read-only");
  }
  if (fresh) {
    if (auto failed = MakeHistory(db, path)) return failed;
  } else {
    if (auto failed = CheckIntegrity(db, path)) return failed;
    // Histories made before the listing of every account was ordered by an
    // index get it now, once.
    Exec(db, "CREATE INDEX IF NOT EXISTS dsr_reading_by_time ON dsr_reading(taken_at)");
  }
  // Under WAL, a commit is in the file's log before the next account is
  // asked, so a killed run keeps every account it committed; NORMAL leaves
  // the flush to the disk to the checkpoints instead of every commit. A power
  // cut or a system crash can then take back the last commits, never leave
  // the file broken. A file left in the rollback journal (the switch to WAL
  // found it busy) keeps the full flush, which that journal needs for that.
  if (JournalMode(db) == "wal") Exec(db, "PRAGMA synchronous = NORMAL");
  return std::nullopt;
}

}  // namespace

void HistoryCloser::operator()(sqlite3* db) const {
  // The statements kept with the connection (KeptStatement).
  while (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
  sqlite3_close_v2(db);
}

HistoryFile OpenHistory(const std::string& path, bool forWriting, int busyMilliseconds) {
  if (auto refused = RefuseWhatIsNoFile(path, forWriting)) return std::move(*refused);
  std::error_code ec;
  if (std::filesystem::exists(PathOf(path), ec)) {
    if (auto refused = JudgeHeader(path)) return std::move(*refused);
  }
  const std::string name = SqliteName(path);
  sqlite3* raw = nullptr;
  const int flags = forWriting ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  HistoryDb db(raw);
  const HistoryOpen cannot = forWriting ? HistoryOpen::Unwritable : HistoryOpen::Unreadable;
  const std::string verb = forWriting ? "cannot write " : "cannot read ";
  if (opened != SQLITE_OK) {
    return Failed(cannot, verb + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(raw, busyMilliseconds);

  Contents c = ReadContents(raw);
  if (!forWriting && LeftMidWrite(sqlite3_extended_errcode(raw))) {
    if (auto failed = ReopenAtLastCommit(name, path, busyMilliseconds, db, c)) {
      return std::move(*failed);
    }
    raw = db.get();
  } else if (!forWriting && (c.rc & 0xFF) == SQLITE_CANTOPEN) {
    if (auto failed = ReopenImmutable(path, db, c)) return std::move(*failed);
    raw = db.get();
  }
  if (c.rc == SQLITE_NOTADB)
    return Failed(HistoryOpen::Unusable, path + " is not an SQLite database");
  if (c.rc != SQLITE_OK) return Failed(cannot, verb + path + ": " + sqlite3_errmsg(raw));
  bool fresh = false;
  std::string why = Judge(c, path, fresh);
  if (!why.empty()) return Failed(HistoryOpen::Unusable, why);
  if (!forWriting) {
    if (fresh) return Failed(HistoryOpen::Unusable, path + " holds no dsrscope-cli history");
    return HistoryFile{std::move(db), HistoryOpen::Ready, {}};
  }
  if (auto failed = ReadyToWrite(raw, path, fresh)) return std::move(*failed);
  return HistoryFile{std::move(db), HistoryOpen::Ready, {}};
}

std::string AppendReading(sqlite3* db, std::string_view utcTime, const AccountResult& result,
                          PreviousReading* previous) {
  if (std::string why = RunKept(db, BeginSql()); !why.empty()) {
    if (previous) *previous = ReadPreviousReading(db, result.account, utcTime);
    return why;
  }
  if (previous) *previous = ReadPreviousReading(db, result.account, utcTime);
  int rc = SQLITE_OK;
  sqlite3_stmt* s = InsertStatement(db, rc);
  if (rc == SQLITE_OK) rc = InsertReading(s, utcTime, result);
  return Commit(db, rc);
}

std::string AppendReadings(sqlite3* db, std::span<const HistoryRow> rows) {
  if (std::string why = RunKept(db, BeginSql()); !why.empty()) return why;
  int rc = SQLITE_OK;
  sqlite3_stmt* s = InsertStatement(db, rc);
  for (std::size_t i = 0; i < rows.size() && rc == SQLITE_OK; ++i) {
    rc = InsertReading(s, rows[i].time, rows[i].result);
  }
  return Commit(db, rc);
}

std::string ReadHistory(sqlite3* db, const HistoryQuery& query,
                        const std::function<void(const HistoryRow&)>& each) {
  std::string sql = "SELECT " + ColumnList() + " FROM dsr_reading WHERE taken_at >= ?1";
  if (!query.until.empty()) sql += " AND taken_at <= ?2";
  if (!query.accounts.empty()) {
    sql += " AND account IN (";
    for (std::size_t i = 0; i < query.accounts.size(); ++i) {
      sql += (i > 0 ? ",?" : "?") + std::to_string(i + 3);
    }
    sql += ")";
  }
  sql += " ORDER BY taken_at, id";
  int rc = SQLITE_OK;
  Statement s = Prepare(db, sql, rc);
  if (rc != SQLITE_OK) return ReadFault(db);
  sqlite3_stmt* st = s.get();
  sqlite3_bind_text(st, 1, query.since.data(), static_cast<int>(query.since.size()),
                    SQLITE_TRANSIENT);
  if (!query.until.empty()) {
    sqlite3_bind_text(st, 2, query.until.data(), static_cast<int>(query.until.size()),
                      SQLITE_TRANSIENT);
  }
  int at = 3;
  for (const std::string& a : query.accounts) {
    sqlite3_bind_text(st, at++, a.data(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) each(RowOf(st));
  return rc == SQLITE_DONE ? std::string() : ReadFault(db);
}

std::string ReadHistory(sqlite3* db, const HistoryQuery& query, std::vector<HistoryRow>& rows) {
  return ReadHistory(db, query, [&rows](const HistoryRow& row) { rows.push_back(row); });
}

PreviousReading ReadPreviousReading(sqlite3* db, std::string_view account,
                                    std::string_view utcTime) {
  PreviousReading previous;
  int rc = SQLITE_OK;
  // Newest first, as far back as a rating was last read.
  Statement s = Prepare(db,
                        "SELECT " + ColumnList() +
                            " FROM dsr_reading WHERE account = ?1 AND taken_at <= ?2 "
                            "ORDER BY taken_at DESC, id DESC",
                        rc);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s.get(), 1, account.data(), static_cast<int>(account.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, utcTime.data(), static_cast<int>(utcTime.size()),
                      SQLITE_TRANSIENT);
    const auto allRead = [&previous] {
      return std::all_of(previous.lastRead.begin(), previous.lastRead.end(),
                         [](const auto& r) { return r.has_value(); });
    };
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      HistoryRow row = RowOf(s.get());
      FoldLastRead(row.result, previous.lastRead);
      if (!previous.row) previous.row = std::move(row);
      if (allRead()) break;
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) previous.error = sqlite3_errmsg(db);
  return previous;
}

}  // namespace dsr
