// Delivery: sign, post, judge the answer, retry what may pass.
#include "notify/deliver.h"

#include <nlohmann/json.hpp>

#include "notify/sign.h"
#include "text/text.h"
#include "web/url.h"

namespace dsr {
namespace {

// One try's end: delivered, or why not and whether another try may help.
struct Try {
  bool delivered = false;
  bool retry = false;
  std::string why;
};

// The robot's success field in its answer: DingTalk's and WeCom's
// "errcode", Feishu's "code"; 0 is success.
Try Judge(ReceiverForm form, const HttpsReply& reply) {
  using Outcome = HttpsReply::Outcome;
  Try t;
  switch (reply.outcome) {
    case Outcome::Refused:
    case Outcome::TimedOut:
      t.retry = true;
      [[fallthrough]];
    case Outcome::Failed:
      t.why = reply.error;
      return t;
    case Outcome::Answered:
      break;
  }
  if (reply.status >= 500) {
    t.retry = true;
    t.why = Join({"the receiver answered HTTP ", std::to_string(reply.status)});
    return t;
  }
  if (reply.status < 200 || reply.status > 299) {
    t.why = Join(
        {"the receiver answered HTTP ", std::to_string(reply.status),
         reply.status >= 300 && reply.status < 400 ? " (a redirect, which is not followed)" : ""});
    return t;
  }
  if (form == ReceiverForm::Plain) {
    t.delivered = true;
    return t;
  }
  const char* field = form == ReceiverForm::Feishu ? "code" : "errcode";
  const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
  if (answer.is_object() && answer.contains(field) && answer[field].is_number_integer()) {
    if (answer[field].get<long long>() == 0) {
      t.delivered = true;
      return t;
    }
    t.retry = true;
    t.why =
        Join({"the robot answered ", field, " ", std::to_string(answer[field].get<long long>())});
    const char* message = form == ReceiverForm::Feishu ? "msg" : "errmsg";
    if (answer.contains(message) && answer[message].is_string()) {
      t.why += " (" + answer[message].get<std::string>() + ")";
    }
    return t;
  }
  t.retry = true;
  t.why = std::string("the robot's answer has no ") + field;
  return t;
}

bool QueryEscaped(unsigned char c) {
  return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~');
}

}  // namespace

Signature SignFor(ReceiverForm form, std::string_view secret, std::int64_t milliseconds) {
  Signature s;
  if (secret.empty()) return s;
  if (form == ReceiverForm::DingTalk) {
    s.timestamp = std::to_string(milliseconds);
    s.sign = HmacSha256Base64(secret, Join({s.timestamp, "\n", secret}));
  } else if (form == ReceiverForm::Feishu) {
    s.timestamp = std::to_string(milliseconds / 1000);
    s.sign = HmacSha256Base64(Join({s.timestamp, "\n", secret}), "");
  }
  return s;
}

std::string SignedUrl(const Receiver& receiver, std::string_view timestamp, std::string_view sign) {
  if (receiver.form != ReceiverForm::DingTalk || sign.empty()) return receiver.url;
  std::string url = receiver.url;
  const std::size_t fragment = url.find('#');
  if (fragment != std::string::npos) url.erase(fragment);
  url += url.find('?') == std::string::npos ? "?" : "&";
  return Join({url, "timestamp=", timestamp, "&sign=", PercentEscape(sign, QueryEscaped)});
}

std::string Deliver(const Receiver& receiver, const Notice& notice, const NotifyOptions& options,
                    const NotifyIo& io) {
  std::vector<std::string> bodies;
  if (receiver.form == ReceiverForm::Plain) bodies.push_back(PlainBody(notice));
  const std::vector<std::string> texts = receiver.form == ReceiverForm::Plain
                                             ? std::vector<std::string>()
                                             : NoticeTexts(notice, TextLimit(receiver.form));
  const std::size_t parts = receiver.form == ReceiverForm::Plain ? 1 : texts.size();
  static constexpr double kPauses[] = {1, 4};
  for (std::size_t part = 0; part < parts; ++part) {
    Try t;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) io.sleep(kPauses[attempt - 1]);
      const Signature s = SignFor(receiver.form, options.secret, io.nowMilliseconds());
      HttpsRequest request;
      request.url = SignedUrl(receiver, s.timestamp, s.sign);
      request.body = receiver.form == ReceiverForm::Plain
                         ? bodies[0]
                         : RobotBody(receiver.form, texts[part], s.timestamp, s.sign);
      request.caFile = options.caFile;
      t = Judge(receiver.form, io.post(request));
      if (t.delivered || !t.retry) break;
    }
    if (!t.delivered) {
      std::string which;
      if (parts > 1)
        which = " (part " + std::to_string(part + 1) + " of " + std::to_string(parts) + ")";
      return t.why + which;
    }
  }
  return {};
}

}  // namespace dsr
