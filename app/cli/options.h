// dsrscope-cli's options: what the command line and an accounts file ask for.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "notify/receiver.h"
#include "ratings/dsr.h"
#include "text/text.h"

namespace dsr {

enum class CliFormat { Text, Json, Csv };

struct CliOptions {
  // UTF-8: those of the command line, then those of the accounts file.
  std::vector<std::string> accounts;
  // The targets of the three ratings, in the order of `kDsrDimensions`.
  std::array<std::string, kDsrDimensions.size()> targets{"4.99", "4.99", "4.99"};
  // The floor of the one-star counts (`--floor`); empty without one.
  std::string floor;
  CliFormat format = CliFormat::Text;
  bool excel = false;
  double intervalSeconds = 1;
  // curl CONNECT_TO rules, "HOST:PORT:HOST2:PORT2".
  std::vector<std::string> connectTo;
  // The history file that keeps every result (empty: none).
  std::string historyFile;
  // Compare each account's reading with its previous one in the history
  // file and write the alert lines.
  bool alert = false;
  // Where the alerts of the run also go (--notify), in the order given.
  std::vector<Receiver> receivers;
  // The file whose first line is the robots' signing secret (without it:
  // DSR_NOTIFY_SECRET); a private CA for the receivers' certificates.
  std::string notifySecretFile;
  std::string notifyCa;
  // "notify-test": one test message to each receiver, no query.
  bool notifyTest = false;
  // "history": list the kept readings of `accounts` (all when empty) from
  // `since` to `until` ("YYYY-MM-DDTHH:MM:SSZ", empty for no bound).
  bool listHistory = false;
  std::string since;
  std::string until;
  // With "history": the one account's readings drawn into this file (.svg or
  // .png) instead of listed; empty: listed.
  std::string chart;
  bool help = false;
  bool version = false;
};

// The options, or `error` (one line, no usage text) when the arguments
// (without the program name) are not a valid command.
struct CliParse {
  CliOptions options;
  std::string error;
};
CliParse ParseCliArguments(std::span<const std::string> args);

// The accounts of an accounts file's text: one a line, a UTF-8 byte order
// mark at the start and a CR before each LF dropped, lines that are empty,
// only white space or begin with "#" skipped.
std::vector<std::string> AccountsOfFileText(std::string_view text);

const char* CliUsageText();

}  // namespace dsr
