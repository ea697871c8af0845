// The rating history: every account's result of every run kept
// in an SQLite file, and the kept readings listed back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/reading.h"

struct sqlite3;

namespace dsr {

// The schema version a history file carries in PRAGMA user_version.
inline constexpr int kHistorySchemaVersion = 1;
// The application_id that new history files carry ("DSRS"). Files of the
// first version carry none (0) and are told by their schema version.
inline constexpr std::uint32_t kHistoryApplicationId = 0x44535253;

// What opening a history file found.
enum class HistoryOpen {
  Ready,       // ready to read, and to write when opened for writing
  Unwritable,  // the file or its folder cannot be written, and it must be
               // (to write, or to undo a write a stopped run left)
  Unreadable,  // the file cannot be read (I/O, permissions)
  Damaged,     // a history whose pages are damaged: nothing is added to it
  Unusable,    // not a history file: not a regular file, not SQLite, another
               // schema, a newer version
  Missing,     // no such file (opened for reading)
};

struct HistoryCloser {
  void operator()(sqlite3* db) const;
};
using HistoryDb = std::unique_ptr<sqlite3, HistoryCloser>;

struct HistoryFile {
  HistoryDb db;  // set when `status` is Ready
  HistoryOpen status = HistoryOpen::Missing;
  std::string message;  // one line without its end; empty when Ready
};

// Opens the history file at `path`. For writing, a missing or empty file
// becomes a new history file (WAL journal); for reading, the file must
// exist; one that a run stopped in the middle of a write is read as of its
// last commit (which needs write access, else the status is Unwritable). A
// file that is not a history file of this or an older version is never
// written to. Both wait up to `busyMilliseconds` for another run
// that holds the file.
HistoryFile OpenHistory(const std::string& path, bool forWriting, int busyMilliseconds = 30000);

// The reading an account had before a new one: the last of its readings
// kept at or before the new one's time, in the listing's order.
struct PreviousReading {
  std::optional<HistoryRow> row;  // no value when none is kept
  // Per rating, its reading in the last of those readings in which it was
  // read (failed readings passed over).
  LastReadings lastRead;
  std::string error;  // why it could not be read; empty when it was
};

// Adds one account's result, read at `utcTime` ("YYYY-MM-DDTHH:MM:SSZ"), in
// a transaction of its own. Returns an empty text when it is committed,
// else why not. With `previous`, first reads the account's previous reading
// in the same transaction, so that another run's reading can come only
// before or after the pair; it is read all the same when the new one cannot
// be added.
std::string AppendReading(sqlite3* db, std::string_view utcTime, const AccountResult& result,
                          PreviousReading* previous = nullptr);

// The last reading of `account` (UTF-8) kept at or before `utcTime`.
PreviousReading ReadPreviousReading(sqlite3* db, std::string_view account,
                                    std::string_view utcTime);

// Adds many readings in one transaction, all or none: for filling a history
// in bulk (an import, a synthetic history), never for a run's accounts, which
// each keep their own transaction. Returns an empty text when they are
// committed, else why not.
std::string AppendReadings(sqlite3* db, std::span<const HistoryRow> rows);

// Which readings to list: the accounts (all when empty) and the times from
// `since` up to `until`, both included ("YYYY-MM-DDTHH:MM:SSZ", empty for no
// bound).
struct HistoryQuery {
  std::vector<std::string> accounts;
  std::string since;
  std::string until;
};

// The readings `query` asks for, oldest first (in the order they were kept
// within one second), each handed to `each` as it is read, so that a listing
// holds one row at a time. Returns an empty text on success, else why not
// (after the rows read before the fault); a damaged file says so and how to
// recover what it holds.
std::string ReadHistory(sqlite3* db, const HistoryQuery& query,
                        const std::function<void(const HistoryRow&)>& each);
// The same, collected into `rows`.
std::string ReadHistory(sqlite3* db, const HistoryQuery& query, std::vector<HistoryRow>& rows);

}  // namespace dsr
