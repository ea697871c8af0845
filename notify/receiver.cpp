// Receivers: the prefix, the address's checks and its masked name.
#include "notify/receiver.h"

#include <array>
#include <utility>

#include "text/text.h"

namespace dsr {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

struct Prefix {
  std::string_view text;
  ReceiverForm form;
};
constexpr std::array<Prefix, 3> kPrefixes = {{{"dingtalk:", ReceiverForm::DingTalk},
                                              {"wecom:", ReceiverForm::WeCom},
                                              {"feishu:", ReceiverForm::Feishu}}};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

// The address's host and port, and where its path begins (npos: none).
struct Parts {
  std::string_view authority;
  std::size_t pathAt = std::string_view::npos;
};
Parts Split(std::string_view url) {
  Parts p;
  const std::string_view rest = url.substr(8);  // after "https://"
  const std::size_t end = rest.find_first_of("/?#");
  p.authority = rest.substr(0, end);
  if (end != std::string_view::npos && rest[end] == '/') p.pathAt = 8 + end;
  // User information is not part of the name.
  if (const std::size_t at = p.authority.rfind('@'); at != std::string_view::npos) {
    p.authority.remove_prefix(at + 1);
  }
  return p;
}

}  // namespace

ReceiverParse ParseReceiver(std::string_view text) {
  ReceiverParse p;
  Receiver r;
  for (const Prefix& prefix : kPrefixes) {
    if (StartsWithNoCase(text, prefix.text)) {
      r.form = prefix.form;
      text.remove_prefix(prefix.text.size());
      break;
    }
  }
  if (!StartsWithNoCase(text, "https://")) {
    p.error =
        "a receiver is dingtalk:, wecom: or feishu: and an https:// address, or an "
        "https:// address";
    return p;
  }
  r.url = Join({"https://", text.substr(8)});
  if (Split(r.url).authority.empty()) {
    p.error = "a receiver's address has no host";
    return p;
  }
  for (const char c : r.url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      p.error = "a receiver's address holds a blank or a control character";
      return p;
    }
  }
  p.receiver = std::move(r);
  return p;
}

std::string ReceiverName(const Receiver& receiver) {
  const std::string_view url = receiver.url;
  const Parts p = Split(url);
  std::string name = Join({"https://", p.authority});
  if (p.pathAt != std::string_view::npos) {
    std::string_view path = url.substr(p.pathAt);
    path = path.substr(0, path.find_first_of("?#"));
    if (receiver.form == ReceiverForm::Feishu) {
      path = path.substr(0, path.rfind('/') + 1);
      name += Join({path, kEllipsis});
      return name;
    }
    name += path;
  }
  if (url.find_first_of("?#") != std::string_view::npos) {
    name += Join({"?", kEllipsis});
  }
  return name;
}

}  // namespace dsr
