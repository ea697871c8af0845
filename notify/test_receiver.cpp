// dsrscope-notify-receiver: a local HTTPS receiver of the chat robots'
// webhooks for the tests, one server for every form, told by the path:
//
//   POST /dingtalk/robot/send?access_token=TOKEN   DingTalk (signed: timestamp, sign)
//   POST /wecom/webhook/send?key=TOKEN              WeCom
//   POST /feishu/hook/TOKEN                         Feishu (signed: timestamp, sign in the body)
//   POST /plain/in?token=TOKEN                      a plain receiver
//
// It checks each body's JSON shape, the token, WeCom's 2,048 bytes, the title
// line and, with --secret, the signature (computed here with OpenSSL, apart
// from the program's own); it answers as the robot would, and as --script
// says: a comma-separated list of steps, one a request, the last repeated:
// ok, 500 (HTTP 500), stall (no answer for 35 s), redirect (302 to a plain
// http:// address). Every message it accepts is appended to --log: for a
// robot, its text's lines after the title, for the plain receiver one line
// "account rating kind before after" an alert; each preceded by "# FORM".
//
//   dsrscope-notify-receiver --port P --cert PEM --key PEM --log FILE
//                            [--secret S] [--script STEPS]
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char kToken[] = "test-token";

std::string Base64HmacSha256(const std::string& key, const std::string& message) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size);
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), mac, static_cast<int>(size))));
  return text;
}

struct Config {
  int port = 0;
  std::string cert, key, log, secret;
  std::vector<std::string> script{"ok"};
};

std::mutex mutex;
std::size_t served = 0;

std::string NextStep(const Config& c) {
  std::lock_guard lock(mutex);
  const std::size_t i = served < c.script.size() ? served : c.script.size() - 1;
  ++served;
  return c.script[i];
}

void Log(const Config& c, const std::string& form, const std::string& lines) {
  std::lock_guard lock(mutex);
  std::ofstream(c.log, std::ios::app) << "# " << form << "\n" << lines;
}

// The text's lines after its title line, each ended by "\n"; empty when the
// title line is not the message's.
std::string AfterTitle(const std::string& text) {
  static const std::string title =
      "\xE5\xBA\x97\xE9\x93\xBA\xE8\xAF\x84\xE5\x88\x86\xE6\x8F\x90\xE9\x86\x92 ";
  const std::size_t end = text.find('\n');
  if (!text.starts_with(title) || end == std::string::npos) return {};
  return text.substr(end + 1) + "\n";
}

void Answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

// Answers as the script's `step` says, unless it is a robot's own answer
// ("ok", "bad-sign"); whether it did.
bool AnsweredAsScripted(const std::string& step, httplib::Response& res) {
  if (step == "stall") {
    std::this_thread::sleep_for(std::chrono::seconds(35));
    Answer(res, 200, "{}");
  } else if (step == "500") {
    Answer(res, 500, "{}");
  } else if (step == "redirect") {
    res.status = 302;
    res.set_header("Location", "http://127.0.0.1:1/elsewhere");
  } else {
    return false;
  }
  return true;
}

// The plain receiver: one line an alert of its JSON object.
void Plain(const Config& c, const httplib::Request& req, const nlohmann::json& body,
           httplib::Response& res) {
  if (req.get_param_value("token") != kToken) return Answer(res, 403, "{}");
  if (!body.is_object() || !body.contains("time") || !body["alerts"].is_array()) {
    return Answer(res, 400, "{}");
  }
  std::string lines;
  for (const auto& a : body["alerts"]) {
    lines += a.value("account", "?") + " " +
             (a["rating"].is_string() ? a["rating"].get<std::string>() : "-") + " " +
             a.value("kind", "?") + " " + a.value("before", "?") + " " + a.value("after", "?") +
             "\n";
  }
  Log(c, "plain", lines);
  return Answer(res, 200, "{\"ok\":true}");
}

void Robot(const Config& c, const std::string& form, const httplib::Request& req,
           httplib::Response& res) {
  const std::string step = NextStep(c);
  if (AnsweredAsScripted(step, res)) return;
  const bool feishu = form == "feishu";
  const std::string codeField = feishu ? "code" : "errcode";
  const auto fail = [&](int code, const std::string& why) {
    Answer(res, 200, nlohmann::json{{codeField, code}, {feishu ? "msg" : "errmsg", why}}.dump());
  };
  const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  if (form == "plain") return Plain(c, req, body, res);
  std::string text;
  std::string timestamp, sign;
  if (form == "dingtalk" || form == "wecom") {
    const std::string token = req.get_param_value(form == "dingtalk" ? "access_token" : "key");
    if (token != kToken) return fail(300001, "token is not exist");
    if (!body.is_object() || body.value("msgtype", "") != "text" || !body["text"].is_object() ||
        !body["text"]["content"].is_string()) {
      return fail(40008, "invalid message type");
    }
    text = body["text"]["content"].get<std::string>();
    timestamp = req.get_param_value("timestamp");
    sign = req.get_param_value("sign");
    if (form == "wecom" && text.size() > 2048) return fail(40058, "content exceed max length");
  } else {
    if (req.path != std::string("/feishu/hook/") + kToken) return fail(19001, "param invalid");
    if (!body.is_object() || body.value("msg_type", "") != "text" || !body["content"].is_object() ||
        !body["content"]["text"].is_string()) {
      return fail(9499, "Bad Request");
    }
    text = body["content"]["text"].get<std::string>();
    timestamp = body.value("timestamp", "");
    sign = body.value("sign", "");
  }
  if (!c.secret.empty() && form == "dingtalk" &&
      (step == "bad-sign" || sign != Base64HmacSha256(c.secret, timestamp + "\n" + c.secret))) {
    return fail(310000, "sign not match");
  }
  if (!c.secret.empty() && feishu && sign != Base64HmacSha256(timestamp + "\n" + c.secret, "")) {
    return fail(19021, "sign match fail");
  }
  const std::string lines = AfterTitle(text);
  if (lines.empty()) return fail(310000, "keywords not in content");
  Log(c, form, lines);
  Answer(res, 200, nlohmann::json{{codeField, 0}, {feishu ? "msg" : "errmsg", "ok"}}.dump());
}

}  // namespace

int main(int argc, char** argv) {
  Config c;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--port") c.port = std::stoi(value);
    if (name == "--cert") c.cert = value;
    if (name == "--key") c.key = value;
    if (name == "--log") c.log = value;
    if (name == "--secret") c.secret = value;
    if (name == "--script") {
      c.script.clear();
      for (std::size_t at = 0; at <= value.size();) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        c.script.push_back(value.substr(at, comma - at));
        at = comma + 1;
      }
    }
  }
  httplib::SSLServer server(c.cert.c_str(), c.key.c_str());
  if (!server.is_valid()) {
    std::fprintf(stderr, "dsrscope-notify-receiver: cannot use the certificate and key\n");
    return 1;
  }
  for (const char* form : {"dingtalk", "wecom", "feishu", "plain"}) {
    server.Post(std::string("/") + form + R"(/.*)",
                [&c, form](const httplib::Request& req, httplib::Response& res) {
                  Robot(c, form, req, res);
                });
  }
  return server.listen("127.0.0.1", c.port) ? 0 : 1;
}
