// The smallest program that lists one account's kept readings: it opens the
// history file read-only, selects the account's rows by the index in time
// order and writes every column of each row, one row a line. With --plan it
// writes SQLite's query plan of dsrscope-cli's own listing of one account
// instead. history-scale-bench.sh times `dsrscope-cli history` against it.
//
//   history_list_baseline [--plan] FILE ACCOUNT
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const bool plan = argc == 4 && std::string(argv[1]) == "--plan";
  if (argc != 3 && !plan) {
    std::fputs("usage: history_list_baseline [--plan] FILE ACCOUNT\n", stderr);
    return 2;
  }
  const char* file = argv[argc - 2];
  const char* account = argv[argc - 1];
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "history_list_baseline: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  const char* sql =
      plan ? "EXPLAIN QUERY PLAN SELECT * FROM dsr_reading WHERE taken_at >= '' AND account IN "
             "(?1) ORDER BY taken_at, id"
           : "SELECT * FROM dsr_reading WHERE account = ?1 ORDER BY taken_at, id";
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s, 1, account, -1, SQLITE_STATIC);
    std::string line;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      line.clear();
      for (int c = plan ? 3 : 0; c < sqlite3_column_count(s); ++c) {
        const auto* text = sqlite3_column_text(s, c);
        if (!line.empty()) line += '|';
        if (text) line += reinterpret_cast<const char*>(text);
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) std::fprintf(stderr, "history_list_baseline: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok ? 0 : 1;
}
