// The page fetch over the libcurl transport against a local HTTP server
// started by each test on 127.0.0.1 with a port of the system's choice: what
// only this transport has (its cookie store, routing and time limits), and
// what needs the requests as the server saw them. The cases every transport
// shares are in fetch_http_cases_test.cpp.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/curl_transport.h"
#include "web/fetch.h"
#include "web/fetch_test_pump.h"
#include "web/url.h"

namespace dsr {
namespace {

// What the server saw of one request.
struct Seen {
  std::string method;
  std::string target;  // as sent, not decoded
  httplib::Headers headers;
  std::string body;
  int remotePort = 0;  // the client's end of the connection

  std::size_t Count(const std::string& name) const { return headers.count(name); }
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("(none)") : it->second;
  }
};

// An HTTP server on 127.0.0.1 running on its own thread until destroyed.
struct LocalServer {
  LocalServer() {
    server.set_read_timeout(5);
    server.set_write_timeout(5);
  }
  ~LocalServer() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  void Start() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Answers every method on every target matching `pattern`.
  void On(const std::string& pattern, httplib::Server::Handler handler) {
    auto recorded = [this, handler](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({req.method, req.target, req.headers, req.body, req.remote_port});
      }
      handler(req, res);
    };
    server.Get(pattern, recorded);
    server.Post(pattern, recorded);
  }
  std::string Address(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port) + target;
  }
  std::vector<Seen> Requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  std::vector<Seen> seen;
};

// Ends the test program should a request hang.
struct Watchdog : testing::Environment {
  void SetUp() override {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::seconds(45));
      std::fputs("fetch_http_test: time limit reached\n", stderr);
      std::_Exit(3);
    }).detach();
  }
};
const auto* const kWatchdog = testing::AddGlobalTestEnvironment(new Watchdog);

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct FetchHttpTest : testing::Test {
  void SetUp() override {
    UseTransport(CurlTransport());
    ClearCurlCookies();
    SetCurlConnectTo({});
    BindTestPump(pump);
  }
  void TearDown() override {
    SetCurlTimeLimits();
    SetCurlConnectTo({});
    ClearCurlCookies();
    UnbindTestPump();
  }

  Bytes Fetch(const std::string& address, std::string_view method = "", std::string_view body = "",
              std::string_view proxy = "") {
    headers.clear();
    rawHeaders.clear();
    return FetchPageBytes(address, method, proxy, headers, body, rawHeaders);
  }

  LocalServer server;
  TestPump pump;
  Text headers;
  Text rawHeaders;
};

// The names of the Cookie line, in order.
std::vector<std::string> CookieNames(const Seen& s) {
  std::vector<std::string> names;
  if (s.Count("Cookie") == 0) return names;
  std::string line = s.Header("Cookie");
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.find("; ", at), line.size());
    const std::string cookie = line.substr(at, end - at);
    names.push_back(cookie.substr(0, cookie.find('=')));
    at = end + 2;
  }
  return names;
}

TEST_F(FetchHttpTest, CookiesStayWithTheirHostOrDomain) {
  server.On("/set", [](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    res.set_header("Set-Cookie", "own_" + host.substr(0, host.find('.')) + "=1");
    if (host == "x.shop.test") res.set_header("Set-Cookie", "wide=1; Domain=shop.test");
    res.set_content("set", "text/plain");
  });
  server.On("/away", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://b.test/land");
  });
  server.On("/.*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("page", "text/plain");
  });
  server.Start();
  std::vector<std::string> rules;
  for (const char* host : {"a.test", "b.test", "x.shop.test", "y.shop.test", "shop.test"}) {
    rules.push_back(LocalRouteRule("http://" + std::string(host) + "/", server.port));
  }
  SetCurlConnectTo(rules);

  for (const char* host : {"a.test", "b.test", "x.shop.test"}) {
    FetchPageText("http://" + std::string(host) + "/set");
  }
  // A redirection to another host sends that host's cookies, none of the first's.
  EXPECT_EQ(FetchPageText("http://a.test/away"), "page");
  std::vector<Seen> seen = server.Requests();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[3].Header("Cookie"), "own_a=1");
  EXPECT_EQ(seen[4].Header("Host"), "b.test");
  EXPECT_EQ(seen[4].Header("Cookie"), "own_b=1");
  // A cookie of a parent domain goes to its sub-domains; a host's own does not.
  FetchPageText("http://y.shop.test/page");
  FetchPageText("http://shop.test/page");
  FetchPageText("http://x.shop.test/page");
  seen = server.Requests();
  EXPECT_EQ(seen[5].Header("Cookie"), "wide=1");
  EXPECT_EQ(seen[6].Header("Cookie"), "wide=1");
  EXPECT_EQ(CookieNames(seen[7]), (std::vector<std::string>{"own_x", "wide"}));
}

TEST_F(FetchHttpTest, SetCookieStoresForTheHostOfItsAddress) {
  server.On("/.*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("page", "text/plain");
  });
  server.Start();
  std::vector<std::string> rules;
  for (const char* host : {"a.test", "sub.a.test", "b.test"}) {
    rules.push_back(LocalRouteRule("http://" + std::string(host) + "/", server.port));
  }
  SetCurlConnectTo(rules);
  const HttpTransport t = CurlTransport();
  EXPECT_TRUE(t.setCookie("http://a.test", "mine", "1; path=/"));
  EXPECT_TRUE(t.setCookie("http://A.test", "wide", "2; Domain=.a.test"));
  EXPECT_TRUE(t.setCookie("http://a.test", "short", "3; Max-Age=0"));
  EXPECT_TRUE(t.setCookie("http://a.test", "blank", "6; Domain="));
  EXPECT_FALSE(t.setCookie("http://a.test", "stray", "4; domain=b.test"));
  EXPECT_FALSE(t.setCookie("http://a.test", "bad", "5\r\nX-Evil: 1"));
  const struct {
    const char* address;
    std::vector<std::string> names;
  } cases[] = {
      {"http://a.test/x", {"blank", "mine", "wide"}},
      {"http://sub.a.test/x", {"wide"}},
      {"http://b.test/x", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    FetchPageText(c.address);
    std::vector<std::string> names = CookieNames(server.Requests().back());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
  }
  // Setting a cookie with Max-Age=0 removes it.
  EXPECT_TRUE(t.setCookie("http://a.test", "mine", "; path=/; Max-Age=0"));
  FetchPageText("http://a.test/x");
  std::vector<std::string> left = CookieNames(server.Requests().back());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"blank", "wide"}));
}

TEST_F(FetchHttpTest, StallAndOverallLimitsEndTheReadMidway) {
  using std::chrono::milliseconds;
  // Writes `pieces` single bytes, waiting `gap` before each, and a pause of
  // `pause` after the fifth.
  struct Trickle {
    int pieces;
    milliseconds gap;
    milliseconds pause;
  };
  const struct {
    const char* name;
    std::string target;
    Trickle trickle;
    milliseconds headerDelay;
    int stallMs, overallMs;
    std::size_t least, most;  // body bytes kept
  } cases[] = {
      // clang-format off
      {"slow but steady body", "/steady", {15, milliseconds(200), milliseconds(0)},
       milliseconds(0), 1000, 60000, 15, 15},
      {"body that stops for 2 s", "/stops", {10, milliseconds(0), milliseconds(2000)},
       milliseconds(0), 1000, 60000, 5, 5},
      {"headers that wait 2 s", "/late", {3, milliseconds(0), milliseconds(0)},
       milliseconds(2000), 1000, 60000, 0, 0},
      {"steady body over the overall limit", "/long", {15, milliseconds(200), milliseconds(0)},
       milliseconds(0), 60000, 1000, 3, 9},
      // clang-format on
  };
  for (const auto& c : cases) {
    server.On(c.target, [&c](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(c.headerDelay);
      res.set_chunked_content_provider(
          "text/plain", [&c, sent = 0](std::size_t, httplib::DataSink& sink) mutable {
            if (sent == c.trickle.pieces) {
              sink.done();
              return true;
            }
            std::this_thread::sleep_for(sent == 5 ? c.trickle.pause : c.trickle.gap);
            ++sent;
            return sink.write("z", 1);
          });
    });
  }
  server.Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCurlTimeLimits(c.stallMs, c.overallMs);
    const std::string body = AsString(Fetch(server.Address(c.target)));
    EXPECT_GE(body.size(), c.least);
    EXPECT_LE(body.size(), c.most);
    EXPECT_EQ(body.find_first_not_of('z'), std::string::npos);
  }
}

TEST_F(FetchHttpTest, UnusableHostOrPortFailsBeforeSending) {
  for (const std::string address : {"http://user@127.0.0.1/x", "http://127.0.0.1:70000/x",
                                    "http://a.example?q=1", "http://:81/x"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Fetch(address), FetchFailureBytes());
  }
}

TEST_F(FetchHttpTest, ConnectToRulesRouteProductionHostsToTheLocalServer) {
  server.On("/member/.*", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "t=1");
    res.set_content("profile", "text/plain");
  });
  server.Start();
  SetCurlConnectTo({"member1.shop.example:80:127.0.0.1:" + std::to_string(server.port)});
  EXPECT_EQ(FetchPageText("http://Member1.Shop.Example/member/a"), "profile");
  EXPECT_EQ(FetchPageText("http://member1.shop.example/member/b"), "profile");
  const std::vector<Seen> seen = server.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("Host"), "member1.shop.example");
  // Once, though the page fetch stores it again under the host's "/".
  EXPECT_EQ(seen[1].Header("Cookie"), "t=1");
}

// A local route rule catches the connection that a fetch of its address
// makes, also where the address names port 0 or no number.
TEST_F(FetchHttpTest, LocalRouteRulesCatchTheConnectionOfTheirAddress) {
  server.On(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("page", "text/plain");
  });
  server.Start();
  for (const std::string address :
       {"http://A.test/x", "http://b.test:0/x", "http://c.test:abc/x"}) {
    SCOPED_TRACE(address);
    SetCurlConnectTo({LocalRouteRule(address, server.port)});
    EXPECT_EQ(FetchPageText(address), "page");
  }
}

TEST_F(FetchHttpTest, EachRequestComesOnAConnectionOfItsOwn) {
  // The server would keep a connection open for the next request; the
  // transport closes each once its response is in, a failed one included.
  server.On("/page", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("page " + req.method, "text/plain");
  });
  server.On("/stalls", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider(
        "text/plain", [sent = false](std::size_t, httplib::DataSink& sink) mutable {
          if (sent) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
          sent = true;
          return sink.write("z", 1);
        });
  });
  server.Start();
  EXPECT_EQ(AsString(Fetch(server.Address("/page"))), "page GET");
  SetCurlTimeLimits(500, 60000);
  EXPECT_EQ(AsString(Fetch(server.Address("/stalls"))), "z");
  SetCurlTimeLimits();
  EXPECT_EQ(AsString(Fetch(server.Address("/page"), "POST", "a=1")), "page POST");
  EXPECT_EQ(AsString(Fetch(server.Address("/page"))), "page GET");
  std::vector<int> ports;
  for (const Seen& s : server.Requests()) ports.push_back(s.remotePort);
  ASSERT_EQ(ports.size(), 4u);
  std::sort(ports.begin(), ports.end());
  EXPECT_EQ(std::adjacent_find(ports.begin(), ports.end()), ports.end());
}

TEST_F(FetchHttpTest, FetchStartedInsideAnotherRunsToItsEnd) {
  const std::string outerBody(200000, 'o');
  server.On("/outer", [&outerBody](const httplib::Request&, httplib::Response& res) {
    res.set_content(outerBody, "text/plain");
  });
  server.On("/inner", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "inner=1");
    res.set_content("inner body", "text/plain");
  });
  server.Start();
  // A press waiting at the outer fetch's first read, and one more that
  // comes while the outer body is still arriving.
  Text first, second;
  pump.pendingEvents.push_back([&] { first = FetchPageText(server.Address("/inner")); });
  int runs = 0;
  pump.onRun = [&] {
    if (++runs == 30) {
      pump.pendingEvents.push_back([&] { second = FetchPageText(server.Address("/inner")); });
    }
  };
  EXPECT_EQ(AsString(Fetch(server.Address("/outer"))), outerBody);
  ASSERT_GE(runs, 30);
  EXPECT_EQ(first, "inner body");
  EXPECT_EQ(second, "inner body");
  const std::vector<Seen> seen = server.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].Header("Cookie"), "inner=1");
}

}  // namespace
}  // namespace dsr
