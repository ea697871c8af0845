// Alerts to chat robots: receivers and their masked names, the signatures
// against an independent reference (openssl dgst), the message's parts, the
// robots' bodies, and the retries of a delivery.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "notify/deliver.h"
#include "notify/message.h"
#include "notify/receiver.h"
#include "notify/sign.h"
#include "text/gbk.h"

namespace dsr {
namespace {

TEST(Receiver, IsAFormAndAnHttpsAddress) {
  const struct {
    const char* text;
    bool ok;
    ReceiverForm form;
    const char* name;  // as messages show it
  } cases[] = {
      {"dingtalk:https://oapi.dingtalk.com/robot/send?access_token=abc123", true,
       ReceiverForm::DingTalk, "https://oapi.dingtalk.com/robot/send?…"},
      {"WeCom:https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=k-e-y", true,
       ReceiverForm::WeCom, "https://qyapi.weixin.qq.com/cgi-bin/webhook/send?…"},
      // Feishu's token is the path's last part.
      {"feishu:https://open.feishu.cn/open-apis/bot/v2/hook/0123-token", true, ReceiverForm::Feishu,
       "https://open.feishu.cn/open-apis/bot/v2/hook/…"},
      {"https://user:pw@hooks.example.org:8443/in#frag", true, ReceiverForm::Plain,
       "https://hooks.example.org:8443/in?…"},
      {"HTTPS://hooks.example.org", true, ReceiverForm::Plain, "https://hooks.example.org"},
      {"http://hooks.example.org/in", false, ReceiverForm::Plain, ""},
      {"dingtalk:http://oapi.dingtalk.com/robot/send?access_token=abc", false, ReceiverForm::Plain,
       ""},
      {"slack:https://hooks.example.org/in", false, ReceiverForm::Plain, ""},
      {"https:///path", false, ReceiverForm::Plain, ""},
      {"https://host/a b", false, ReceiverForm::Plain, ""},
  };
  for (const auto& c : cases) {
    const ReceiverParse p = ParseReceiver(c.text);
    ASSERT_EQ(p.receiver.has_value(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(p.error.find("abc"), std::string::npos) << p.error;
      continue;
    }
    EXPECT_EQ(p.receiver->form, c.form) << c.text;
    EXPECT_EQ(ReceiverName(*p.receiver), GbkToUtf8(c.name)) << c.text;
  }
}

TEST(Signature, MatchesTheReference) {
  // RFC 4231, test case 2.
  EXPECT_EQ(HmacSha256Base64("Jefe", "what do ya want for nothing?"),
            "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
  // printf '1700000000000\nSECabc' | openssl dgst -sha256 -hmac SECabc -binary | base64
  const Signature ding = SignFor(ReceiverForm::DingTalk, "SECabc", 1700000000000);
  EXPECT_EQ(ding.timestamp, "1700000000000");
  EXPECT_EQ(ding.sign, "jcUpW0QmtKduN03n4JqQ0PBosVjqnM8gU7fIIvsDmCM=");
  // printf '' | openssl dgst -sha256 -hmac "$(printf '1700000000\nSECabc')" -binary | base64
  const Signature feishu = SignFor(ReceiverForm::Feishu, "SECabc", 1700000000999);
  EXPECT_EQ(feishu.timestamp, "1700000000");
  EXPECT_EQ(feishu.sign, "XprR1de+0SSBnwWyU/4k6x2TL+Q2SJlM5NNEdAv7MWg=");
  EXPECT_EQ(SignFor(ReceiverForm::WeCom, "SECabc", 1).sign, "");
  EXPECT_EQ(SignFor(ReceiverForm::DingTalk, "", 1).sign, "");
  // The sign goes into DingTalk's query escaped.
  const Receiver r{ReceiverForm::DingTalk, "https://h/robot/send?access_token=t"};
  EXPECT_EQ(SignedUrl(r, ding.timestamp, ding.sign),
            "https://h/robot/send?access_token=t&timestamp=1700000000000&sign="
            "jcUpW0QmtKduN03n4JqQ0PBosVjqnM8gU7fIIvsDmCM%3D");
}

Notice ManyAlerts(int count) {
  Notice n;
  n.time = "2026-03-05T08:00:00Z";
  for (int i = 0; i < count; ++i) {
    n.alerts.push_back({"shop_" + std::to_string(i), GbkToUtf8("宝贝与描述相符"),
                        AlertKind::ScoreFell, "4.9", "4.8"});
  }
  return n;
}

TEST(NoticeTexts, SplitsInOrderIntoMarkedPartsThatFit) {
  const Notice one = ManyAlerts(1);
  EXPECT_EQ(NoticeTexts(one, 2048),
            std::vector<std::string>{GbkToUtf8("店铺评分提醒 2026-03-05 08:00:00 UTC\n"
                                               "shop_0 宝贝与描述相符 评分下降：4.9 → 4.8")});
  const Notice many = ManyAlerts(100);
  const std::vector<std::string> parts = NoticeTexts(many, 2048);
  ASSERT_GT(parts.size(), 2u);
  std::string lines;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_LE(parts[i].size(), 2048u);
    const std::string title = GbkToUtf8("店铺评分提醒 2026-03-05 08:00:00 UTC") + " (" +
                              std::to_string(i + 1) + "/" + std::to_string(parts.size()) + ")\n";
    ASSERT_TRUE(parts[i].starts_with(title)) << parts[i];
    lines += parts[i].substr(title.size()) + "\n";
  }
  std::string expected;
  for (const Alert& a : many.alerts) expected += AlertLine(a) + "\n";
  EXPECT_EQ(lines, expected);
  // A line longer than a part is cut between characters.
  Notice wide = ManyAlerts(1);
  wide.alerts[0].account = std::string(300, 'x') + GbkToUtf8("店");
  for (const std::string& part : NoticeTexts(wide, 120)) {
    EXPECT_LE(part.size(), 120u);
    EXPECT_TRUE(GbkHolds(part)) << part;
  }
}

TEST(Bodies, AreEachRobotsDocumentedShape) {
  using nlohmann::json;
  const std::string text = GbkToUtf8("店铺评分提醒 \"x\"\n行");
  const json ding = json::parse(RobotBody(ReceiverForm::DingTalk, text));
  EXPECT_EQ(ding, (json{{"msgtype", "text"}, {"text", {{"content", text}}}}));
  const json feishu = json::parse(RobotBody(ReceiverForm::Feishu, text, "1700000000", "c2ln"));
  EXPECT_EQ(feishu, (json{{"timestamp", "1700000000"},
                          {"sign", "c2ln"},
                          {"msg_type", "text"},
                          {"content", {{"text", text}}}}));
  Notice n = ManyAlerts(1);
  n.alerts.push_back({"shop_x", "", AlertKind::UnreadTwice, "a", "b"});
  const json plain = json::parse(PlainBody(n));
  EXPECT_EQ(plain["time"], "2026-03-05T08:00:00Z");
  EXPECT_EQ(plain["alerts"][0], (json{{"account", "shop_0"},
                                      {"rating", GbkToUtf8("宝贝与描述相符")},
                                      {"kind", "score_fell"},
                                      {"before", "4.9"},
                                      {"after", "4.8"}}));
  EXPECT_TRUE(plain["alerts"][1]["rating"].is_null());
  EXPECT_EQ(plain["alerts"][1]["kind"], "unread_twice");
}

HttpsReply Answer(int status, std::string body) {
  HttpsReply r;
  r.outcome = HttpsReply::Outcome::Answered;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpsReply NotAnswered(HttpsReply::Outcome outcome) {
  HttpsReply r;
  r.outcome = outcome;
  r.error = "why";
  return r;
}

TEST(Deliver, RetriesWhatMayPassAndNothingElse) {
  using O = HttpsReply::Outcome;
  const HttpsReply ok = Answer(200, R"({"errcode":0,"errmsg":"ok"})");
  const struct {
    const char* what;
    std::vector<HttpsReply> replies;
    std::size_t posts;
    std::vector<double> sleeps;
    std::string error;  // a part of it; empty: delivered
  } cases[] = {
      {"at once", {ok}, 1, {}, ""},
      {"a 500, then success", {Answer(500, ""), ok}, 2, {1}, ""},
      {"refused three times",
       {NotAnswered(O::Refused), NotAnswered(O::Refused), NotAnswered(O::Refused)},
       3,
       {1, 4},
       "why"},
      {"timed out, then success", {NotAnswered(O::TimedOut), ok}, 2, {1}, ""},
      {"a bad signature each time",
       {Answer(200, R"({"errcode":310000,"errmsg":"sign not match"})"),
        Answer(200, R"({"errcode":310000,"errmsg":"sign not match"})"),
        Answer(200, R"({"errcode":310000,"errmsg":"sign not match"})")},
       3,
       {1, 4},
       "errcode 310000 (sign not match)"},
      {"a 404", {Answer(404, "")}, 1, {}, "HTTP 404"},
      {"a redirect", {Answer(302, "")}, 1, {}, "redirect"},
      {"a certificate", {NotAnswered(O::Failed)}, 1, {}, "why"},
  };
  for (const auto& c : cases) {
    std::size_t posts = 0;
    std::vector<double> sleeps;
    NotifyIo io;
    io.post = [&](const HttpsRequest& request) {
      EXPECT_NE(request.url.find("timestamp=1700000000000"), std::string::npos);
      return c.replies.at(posts++);
    };
    io.sleep = [&](double s) { sleeps.push_back(s); };
    io.nowMilliseconds = [] { return std::int64_t{1700000000000}; };
    const std::string error =
        Deliver({ReceiverForm::DingTalk, "https://h/robot/send?access_token=t"}, ManyAlerts(1),
                {"SECabc", ""}, io);
    EXPECT_EQ(posts, c.posts) << c.what;
    EXPECT_EQ(sleeps, c.sleeps) << c.what;
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
  }
}

}  // namespace
}  // namespace dsr
