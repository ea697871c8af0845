// The simulator's pages (GBK, in the layout the tool reads) and its routes.
#include "simulator/simulator_site.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "announce/addresses.h"
#include "ratings/addresses.h"
#include "simulator/local_routes.h"
#include "text/markup.h"
#include "ui/addresses.h"
#include "web/curl_transport.h"
#include "web/transport.h"
#include "web/url.h"

namespace dsr {
namespace {

constexpr const char* kContentType = "text/html; charset=gbk";

constexpr std::array<std::string_view, 3> kDimensionNames = {"宝贝与描述相符", "卖家的服务态度",
                                                             "卖家发货的速度"};

std::string PageHead(std::string_view title) {
  return "<!DOCTYPE html>\n<html><head><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=gbk\"><title>" +
         MarkupEscaped(title) + "</title></head>\n<body>\n";
}

constexpr std::string_view kPageFoot = "</body></html>\n";

// `s` as a regular expression that matches exactly it.
std::string RegexLiteral(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The raw value of the "userID=" parameter of a request target, decoded.
std::string AccountOfTarget(std::string_view target) {
  const size_t at = target.find("userID=");
  if (at == std::string_view::npos) return {};
  std::string_view value = target.substr(at + 7);
  value = value.substr(0, value.find('&'));
  return PercentDecode(value);
}

constexpr std::string_view kTrendRatingId = "60006";

// A score in hundredths as the page writes it: "4.86", "4.8".
std::string ScoreText(int hundredths) {
  std::string t = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
  if (hundredths % 10 != 0) t += std::to_string(hundredths % 10);
  return t;
}

// A rating scored in hundredths against a trade average of 4.80.
SimulatedRating TrendRating(int hundredths, std::int64_t raters) {
  constexpr int kAverage = 480;
  // The difference in hundredths of a percent of the average, rounded.
  const int difference = (std::abs(hundredths - kAverage) * 10000 + kAverage / 2) / kAverage;
  const std::string fraction = std::to_string(difference % 100);
  return {
      ScoreText(hundredths), std::to_string(raters), hundredths >= kAverage,
      std::to_string(difference / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction + "%"};
}

}  // namespace

SimulatedSeller TrendSeller(std::int64_t step) {
  step = std::max<std::int64_t>(step, 0);
  const int day = static_cast<int>(step % 60);
  const int description = day < 20   ? 486 + (day % 4 == 1 ? 1 : 0)
                          : day < 26 ? 486 - 2 * (day - 19)
                                     : std::min(486, 474 + (day - 25) / 3);
  const int service = 478 + std::abs(day % 16 - 8) / 2;
  const int shipping = 470 + std::min(day, 40) / 2;
  const std::int64_t raters = 5000 + 40 * step + step * 7 % 11;
  SimulatedSeller seller{
      Text(kTrendAccount),
      Text(kTrendRatingId),
      {{TrendRating(description, raters), TrendRating(service, raters - 3 - step % 4),
        TrendRating(shipping, raters - 8 - step % 3)}}};
  seller.showsRatings = day != 17 && day != 41;
  return seller;
}

const std::vector<SimulatedSeller>& SeededSellers() {
  static const std::vector<SimulatedSeller> sellers = {
      {"vrenlo_shop",
       "10001",
       {{{"4.8", "1234", true, "12.34%"},
         {"4.7", "1230", false, "5.67%"},
         {"4.9", "1229", true, "20.01%"}}}},
      {"张记小铺",
       "20002",
       {{{"4.95", "12345", true, "30.12%"},
         {"4.86", "12001", true, "8.45%"},
         {"4.79", "11987", false, "2.10%"}}}},
      {"lowscore_store",
       "30003",
       {{{"4.6", "88", false, "15.50%"},
         {"4.5", "87", false, "22.31%"},
         {"4.4", "90", false, "30.00%"}}}},
      {"bigmall_store",
       "40004",
       {{{"4.82", "2345664", true, "123.45%"},
         {"4.79", "2345001", false, "8.02%"},
         {"4.9", "2344987", true, "20.00%"}}}},
      {"newlayout_shop", "50005", {}, false},
      TrendSeller(0),
  };
  return sellers;
}

const SimulatedSeller* FindSeller(std::string_view account) {
  for (const SimulatedSeller& s : SeededSellers()) {
    if (s.account == account) return &s;
  }
  return nullptr;
}

Text ProfilePage(const SimulatedSeller& seller, std::string_view ratingHost) {
  return PageHead(seller.account + " - 会员档案") + "<div class=\"member-info\">\n<p>会员名：" +
         MarkupEscaped(seller.account) + "</p>\n<p>所在地区：浙江 杭州</p>\n<p><a href=\"http://" +
         std::string(ratingHost) + "/user-rate-" + seller.ratingId +
         ".htm\" target=\"_blank\">查看信用评价</a></p>\n</div>\n" + std::string(kPageFoot);
}

Text UnknownAccountPage(std::string_view account) {
  return PageHead("会员档案") + "<div class=\"error\"><p>没有找到会员“" + MarkupEscaped(account) +
         "”，请确认会员名是否正确。</p></div>\n" + std::string(kPageFoot);
}

Text RatingPage(const SimulatedSeller& seller) {
  if (!seller.showsRatings) {
    return PageHead("信用评价 - " + seller.account) +
           "<div class=\"rate-box-v2\" data-module=\"shop-score\"></div>\n" +
           "<script>/* 评分由脚本载入 */</script>\n" + std::string(kPageFoot);
  }
  std::string page = PageHead("信用评价 - " + seller.account) +
                     "<div class=\"rate-box\">\n<h3>店铺动态评分</h3>\n<ul class=\"dsr-info\">\n";
  for (size_t i = 0; i < kDimensionNames.size(); ++i) {
    const SimulatedRating& r = seller.ratings[i];
    page += "<li class=\"dsr-item\"><span class=\"dsr-name\">" + std::string(kDimensionNames[i]) +
            "</span>\n<em class=\"count\" title=\"" + r.score + "分\">" + r.score +
            "</em>分 共<span>" + r.raterCount + "</span>人\n<div class=\"compare\">" +
            (r.higher ? "店铺得分-同行业平均分 <strong class=\"percent over\">"
                      : "店铺得分低于同行业平均分 <strong class=\"percent lower\">") +
            r.difference + "</strong></div></li>\n";
  }
  return page + "</ul>\n</div>\n" + std::string(kPageFoot);
}

Text UnknownRatingPage() {
  return PageHead("信用评价") + "<div class=\"error\"><p>您查看的页面不存在。</p></div>\n" +
         std::string(kPageFoot);
}

Text AnnouncementPage(const AnnouncementRecord& record) {
  return PageHead("dsrscope 软件公告 - Kestrin Vrenlo 的博客") +
         "<div class=\"article\">\n<h2>dsrscope "
         "软件公告</h2>\n<p>本文由软件自动读取，请勿改动下面的代码。</p>\n"
         "<p class=\"code\">" +
         std::string(kAnnouncementMarker) + EncodeAnnouncementPayload(record) +
         std::string(kAnnouncementMarker) + "</p>\n</div>\n" + std::string(kPageFoot);
}

Text ForumPage() {
  return PageHead("Vrenlo 官网论坛") +
         "<h1>Vrenlo 官网论坛</h1>\n<p>欢迎来到 Kestrin Vrenlo 的软件论坛（本机演示站点）。</p>\n" +
         std::string(kPageFoot);
}

AnnouncementRecord DefaultAnnouncement() {
  return {"0", "欢迎使用 dsrscope。", "1", "演示模式：数据来自本机的淘宝模拟站点，均为虚构。",
          "http://" + std::string(kMakerForumHost)};
}

std::string PercentDecode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The rating page of the seller whose page id is `id`: the moving seller's at
// its next step, a seeded seller's, or a 404 page.
void ServeRatingPage(const std::string& id, std::atomic<std::int64_t>& trendStep,
                     httplib::Response& res) {
  if (id == kTrendRatingId) {
    res.set_content(RatingPage(TrendSeller(trendStep++)), kContentType);
    return;
  }
  for (const SimulatedSeller& s : SeededSellers()) {
    if (s.ratingId == id) {
      res.set_content(RatingPage(s), kContentType);
      return;
    }
  }
  res.status = 404;
  res.set_content(UnknownRatingPage(), kContentType);
}

void AddSimulatorRoutes(httplib::Server& server, const SimulatorOptions& options) {
  // SO_REUSEADDR alone: a port in TIME_WAIT can be bound again, one that a
  // server listens on cannot.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const std::string ratingHost =
      options.ratingHost.empty() ? std::string(kRatingHost) : options.ratingHost;
  const std::string announcement = AnnouncementPage(options.announcement);

  server.Get("/member/userProfile.jhtml",
             [ratingHost](const httplib::Request& req, httplib::Response& res) {
               const std::string account = AccountOfTarget(req.target);
               if (const SimulatedSeller* seller = FindSeller(account)) {
                 res.set_content(ProfilePage(*seller, ratingHost), kContentType);
               } else {
                 res.status = 404;
                 res.set_content(UnknownAccountPage(account), kContentType);
               }
             });
  // The moving seller's step: how often its rating page has been served.
  const auto trendStep = std::make_shared<std::atomic<std::int64_t>>(0);
  server.Get(R"(/user-rate-([^/]*)\.htm)",
             [trendStep](const httplib::Request& req, httplib::Response& res) {
               ServeRatingPage(req.matches[1], *trendStep, res);
             });
  // At the demo's address and at the path of the configured one.
  const auto announce = [announcement](const httplib::Request&, httplib::Response& res) {
    res.set_content(announcement, kContentType);
  };
  server.Get("/announce.html", announce);
  const std::string configuredPath = UrlObjectPath(kAnnouncementAddress);
  if (configuredPath != "/announce.html" && configuredPath != "/") {
    server.Get(RegexLiteral(configuredPath), announce);
  }
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(ForumPage(), kContentType);
  });
}

SimulatorThread::SimulatorThread(SimulatorOptions options) {
  AddSimulatorRoutes(server_, options);
  port_ = options.port == 0 ? server_.bind_to_any_port("127.0.0.1")
                            : (server_.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
  if (port_ > 0) {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that has begun listening.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SimulatorThread::~SimulatorThread() {
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

void SimulatorThread::RouteConfiguredHosts() const {
  UseTransport(CurlTransport());
  ClearCurlCookies();
  SetCurlConnectTo(LocalRoutes(port_));
}

}  // namespace dsr
