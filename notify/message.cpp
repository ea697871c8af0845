// The alert message's texts and bodies. JSON through nlohmann::json, in the
// members' documented order.
#include "notify/message.h"

#include <nlohmann/json.hpp>

#include "text/gbk.h"
#include "text/text.h"

namespace dsr {
namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TitleLine(const std::string& time) {
  std::string when = time;
  if (when.size() == 20 && when[10] == 'T' && when[19] == 'Z') {
    when[10] = ' ';
    when.replace(19, 1, " UTC");
  }
  return GbkToUtf8("店铺评分提醒 ") + when;
}

std::vector<std::string> BodyLines(const Notice& notice) {
  std::vector<std::string> lines;
  if (notice.test) {
    lines.push_back(GbkToUtf8("这是 dsrscope-cli 的测试消息：店铺评分下降时，提醒会发到这里。"));
  }
  for (const Alert& a : notice.alerts) lines.push_back(AlertLine(a));
  return lines;
}

// The longest start of `text` of at most `bytes` bytes that ends between two
// UTF-8 characters (at least one character).
std::size_t CharacterCut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  if (cut > 0) return cut;
  cut = 1;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  return cut;
}

}  // namespace

std::vector<std::string> NoticeTexts(const Notice& notice, std::size_t maxBytes) {
  const std::string title = TitleLine(notice.time);
  const std::vector<std::string> lines = BodyLines(notice);
  std::string whole = title;
  for (const std::string& line : lines) whole += Join({"\n", line});
  if (whole.size() <= maxBytes) return {whole};

  // Room for " (NNNN/NNNN)" and the line end after the title.
  constexpr std::size_t kMarker = 12;
  const std::size_t room =
      maxBytes > title.size() + kMarker + 1 ? maxBytes - title.size() - kMarker - 1 : 1;
  std::vector<std::string> chunks;
  for (std::string_view line : lines) {
    while (!line.empty()) {
      const std::size_t cut = CharacterCut(line, room);
      const std::string_view piece = line.substr(0, cut);
      line.remove_prefix(cut);
      if (!chunks.empty() && chunks.back().size() + 1 + piece.size() <= room) {
        chunks.back() += Join({"\n", piece});
      } else {
        chunks.emplace_back(piece);
      }
    }
  }
  std::vector<std::string> parts;
  const std::string count = std::to_string(chunks.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    parts.push_back(Join({title, " (", std::to_string(i + 1), "/", count, ")\n", chunks[i]}));
  }
  return parts;
}

std::size_t TextLimit(ReceiverForm form) {
  switch (form) {
    case ReceiverForm::WeCom:
      return 2048;
    case ReceiverForm::DingTalk:
    case ReceiverForm::Feishu:
      return 16000;
    case ReceiverForm::Plain:
      break;
  }
  return static_cast<std::size_t>(-1);
}

std::string RobotBody(ReceiverForm form, std::string_view text, std::string_view timestamp,
                      std::string_view sign) {
  if (form == ReceiverForm::Feishu) {
    Json body;
    if (!sign.empty()) {
      body["timestamp"] = std::string(timestamp);
      body["sign"] = std::string(sign);
    }
    body["msg_type"] = "text";
    body["content"] = {{"text", std::string(text)}};
    return Dump(body);
  }
  return Dump(Json{{"msgtype", "text"}, {"text", {{"content", std::string(text)}}}});
}

std::string PlainBody(const Notice& notice) {
  Json alerts = Json::array();
  for (const Alert& a : notice.alerts) {
    alerts.push_back({{"account", a.account},
                      {"rating", a.rating.empty() ? Json() : Json(a.rating)},
                      {"kind", AlertKindName(a.kind)},
                      {"before", a.before},
                      {"after", a.after}});
  }
  Json body{{"title", GbkToUtf8("店铺评分提醒")}, {"time", notice.time}, {"alerts", alerts}};
  if (notice.test) body["test"] = true;
  return Dump(body);
}

}  // namespace dsr
