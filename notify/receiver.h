// Where alerts are sent: a chat robot's webhook (DingTalk, WeCom, Feishu) or
// any HTTPS address, as the command line names it, and how messages name it
// without its credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dsr {

// How a receiver is spoken to: a robot's text message, or a plain JSON object
// with the run's time and its alerts.
enum class ReceiverForm { DingTalk, WeCom, Feishu, Plain };

struct Receiver {
  ReceiverForm form = ReceiverForm::Plain;
  std::string url;  // https://...
};

// "dingtalk:URL", "wecom:URL", "feishu:URL" (the prefix in any letter case),
// or a bare "https://..." address for a plain receiver. The URL must be an
// https:// address with a host. On failure, no receiver and `error` (one
// line, without the address's credentials).
struct ReceiverParse {
  std::optional<Receiver> receiver;
  std::string error;
};
ReceiverParse ParseReceiver(std::string_view text);

// The receiver's name in messages: "https://host/path?…", with no user
// information, query or fragment; a Feishu hook's token, which is the last
// part of its path, is left out too ("https://host/.../hook/…").
std::string ReceiverName(const Receiver& receiver);

}  // namespace dsr
