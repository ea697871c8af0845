// Fuzz target of the history file reader: whatever bytes a history file holds
// (a damaged or hostile one), opening it to read, listing it whole and by
// account, and reading an account's previous readings never crash or hang,
// and never change the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "history/store.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const std::string path =
      (fs::temp_directory_path() / ("history_fuzz_" + std::to_string(getpid()) + ".sqlite"))
          .string();
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path + suffix);
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << file;

  {
    const dsr::HistoryFile history = dsr::OpenHistory(path, false, 0);
    if (history.status == dsr::HistoryOpen::Ready) {
      std::size_t rows = 0;
      const auto count = [&rows](const dsr::HistoryRow&) { ++rows; };
      dsr::ReadHistory(history.db.get(), {}, count);
      dsr::HistoryQuery one;
      one.accounts = {"vrenlo_shop"};
      one.since = "2026-01-01";
      dsr::ReadHistory(history.db.get(), one, count);
      dsr::ReadPreviousReading(history.db.get(), "vrenlo_shop", "2026-12-31T00:00:00Z");
    } else {
      FUZZ_CHECK(!history.message.empty());
    }
  }
  // A reader writes nothing; only a file a stopped run left mid-write is put
  // back to its last commit, and such a file has its journal beside it,
  // which an input of one file never has.
  FUZZ_CHECK(Bytes(path) == file);
  return 0;
}
