// The page fetch over a real transport against fetch_test_server on
// 127.0.0.1:DSR_FETCH_SERVER_PORT: one table of cases for every transport; a
// case that a transport cannot match names the transport and why.
#include "web/fetch_http_cases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "web/fetch.h"
#include "web/fetch_test_pump.h"

namespace dsr {
namespace {

// The Accept value the fetch adds when the request headers name none: the bytes of
// kDefaultAcceptLine without its "Accept: " prefix and its closing "\r\n".
constexpr std::string_view kAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// What the server's echo says it received.
struct Echoed {
  // Taken from the echo's first line, left of the tab, as are the target and the headers.
  std::string method;
  std::string target;
  // A multimap keeps every line of a name, so Count can show that a header went out twice; names
  // match case-sensitively, as the echo wrote them.
  std::multimap<std::string, std::string> headers;
  std::string body;

  std::size_t Count(const std::string& name) const { return headers.count(name); }
  // "(none)" marks an absent header, so an expected empty value never matches a header that was
  // not sent.
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("(none)") : it->second;
  }
  // The Cookie line's cookies, in any order.
  std::set<std::string> Cookies() const {
    std::set<std::string> cookies;
    // Without a Cookie line the loop never runs and the set is empty.
    std::string line = Count("Cookie") ? Header("Cookie") : "";
    while (!line.empty()) {
      // When no "; " is left, substr(0, npos) takes the rest and the line empties to end the loop;
      // "cart=9; sid=abc" gives {"cart=9", "sid=abc"}.
      const std::size_t end = line.find("; ");
      cookies.insert(line.substr(0, end));
      line = end == std::string::npos ? "" : line.substr(end + 2);
    }
    return cookies;
  }
};

// The echo is read as '\n'-ended lines: method TAB target first, then one name TAB value line per
// header, then an empty line after which the rest, newlines included, is the body. A line without
// a tab counts whole as its left part with an empty right part, and a last line with no '\n'
// before any empty line is dropped.
Echoed ParseEcho(const std::string& text) {
  Echoed e;
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) {
      e.body = text.substr(at);
      break;
    }
    const std::size_t tab = line.find('\t');
    const std::string left = line.substr(0, tab);
    const std::string right = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (first) {
      e.method = left;
      e.target = right;
      first = false;
    } else {
      e.headers.emplace(left, right);
    }
  }
  return e;
}

// Every byte is kept, zeros too, unlike FetchPageText, which stops at the first zero.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// "/" and a name of letters that no earlier run used: cookies a transport
// keeps on disk (WinInet) never meet those of another run.
std::string FreshArea() {
  // Seeded anew on each call, so each case that calls it gets its own path and sees only the
  // cookies set under it.
  std::mt19937 random(std::random_device{}());
  std::string area = "/run";
  // Ten letters from 'a' to 'z' follow "/run", as in "/runqwertyuiop".
  for (int i = 0; i < 10; ++i) area += static_cast<char>('a' + random() % 26);
  return area;
}

struct Server {
  int port = 0;
  std::string Address(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port) + target;
  }
};

// Keeps the headers and rawHeaders of the latest fetch, so a case can inspect f.rawHeaders after
// Body or Echo returns.
struct Fetcher {
  Server server;
  TestPump* pump = nullptr;
  Text headers;
  Text rawHeaders;

  Bytes Bytes_(const std::string& address, std::string_view method = "", std::string_view body = "",
               std::string_view proxy = "") {
    // Both are cleared for each fetch: `headers` is in and out, so without this a later fetch
    // would resend the earlier Referer, and a second POST would carry two Content-Length lines.
    headers.clear();
    rawHeaders.clear();
    return FetchPageBytes(address, method, proxy, headers, body, rawHeaders);
  }
  std::string Body(const std::string& target, std::string_view method = "",
                   std::string_view body = "") {
    return AsString(Bytes_(server.Address(target), method, body));
  }
  Echoed Echo(const std::string& target, std::string_view method = "", std::string_view body = "") {
    return ParseEcho(Body(target, method, body));
  }
};

struct Case {
  const char* name;
  std::function<void(Fetcher&)> run;
  // A transport that cannot match the case, and why; empty: every one.
  std::string_view skipOn = "";
  std::string_view reason = "";
};

// Lets the test framework print a case by its name rather than by the bytes of its std::function.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"GetSendsTheFixedHeaderLinesOnce",
     [](Fetcher& f) {
       const std::string address = f.server.Address("/echo/page");
       const Echoed e = ParseEcho(AsString(f.Bytes_(address)));
       EXPECT_EQ(e.method, "GET");
       EXPECT_EQ(e.target, "/echo/page");
       EXPECT_EQ(e.Count("Accept"), 1u);
       EXPECT_EQ(e.Header("Accept"), kAccept);
       // The fetch names no Referer itself unless one is missing, so the page's own address comes
       // back.
       EXPECT_EQ(e.Header("Referer"), address);
       EXPECT_EQ(e.Header("Accept-Language"), "zh-cn");
       EXPECT_EQ(e.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
       EXPECT_EQ(e.Header("Host"), "127.0.0.1:" + std::to_string(f.server.port));
       EXPECT_EQ(e.Count("Accept-Encoding"), 0u);
       EXPECT_EQ(e.Count("Expect"), 0u);
       EXPECT_EQ(e.Count("Cookie"), 0u);
       // rawHeaders holds the status line first and ends with the empty line that closes the
       // header block.
       EXPECT_EQ(f.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << f.rawHeaders;
       EXPECT_NE(f.rawHeaders.find("\r\nContent-Type: text/plain\r\n"), Text::npos);
       EXPECT_EQ(f.rawHeaders.substr(f.rawHeaders.size() - 4), "\r\n\r\n");
       // One request went out, and its page came back whole.
       const std::string area = FreshArea();
       EXPECT_EQ(f.Body(area + "/once"), "<html>ok</html>");
       EXPECT_NE(f.rawHeaders.find("\r\nContent-Type: text/html\r\n"), Text::npos);
       EXPECT_EQ(f.Body(area + "/times"), "1");
     }},
    {"RequestTargetArrivesWithControlBytesEscaped",
     [](Fetcher& f) {
       const struct {
         std::string path;
         std::string target;
       } rows[] = {
           {"/echo?userID=小店铺", "/echo?userID=小店铺"},
           {"/echo/member/userProfile.jhtml?&userID=小店铺",
            "/echo/member/userProfile.jhtml?&userID=小店铺"},
           {"/echo?userID=a b\tc", "/echo?userID=a%20b%09c"},
           {"/echo?userID=a\r\nX-Evil: 1", "/echo?userID=a%0D%0AX-Evil:%201"},
           {"/echo?userID=%41&x=#y\x7F", "/echo?userID=%41&x=%23y%7F"},
       };
       for (const auto& row : rows) {
         SCOPED_TRACE(row.path);
         const Echoed e = f.Echo(row.path);
         EXPECT_EQ(e.target, row.target);
         // No X-Evil header shows that the CR LF in the address did not start a header line of its
         // own.
         EXPECT_EQ(e.Count("X-Evil"), 0u);
       }
     }},
    {"DotSegmentsArriveAsGiven",
     [](Fetcher& f) { EXPECT_EQ(f.Echo("/echo/../echo/./c").target, "/echo/../echo/./c"); },
     "WinInet", "WinInet resolves . and .. segments of the object path before sending"},
    {"PostSendsTheBodyWithItsTypeAndLength",
     [](Fetcher& f) {
       // The same test runs for a short body and for one of 3000 bytes.
       for (const std::string& body : {std::string("a=1"), std::string(3000, 'b')}) {
         const Echoed e = f.Echo("/echo/form", "POST", body);
         EXPECT_EQ(e.method, "POST");
         EXPECT_EQ(e.body, body);
         EXPECT_EQ(e.Header("Content-Type"), "application/x-www-form-urlencoded");
         EXPECT_EQ(e.Header("Content-Length"), std::to_string(body.size()));
         EXPECT_EQ(e.Count("Content-Length"), 1u);
         // No "Expect" header goes out with either body.
         EXPECT_EQ(e.Count("Expect"), 0u);
       }
       // An empty POST body adds neither Content-Type nor Content-Length, since SendForMethod adds
       // them only when there is a body.
       const Echoed empty = f.Echo("/echo/form", "POST", "");
       EXPECT_EQ(empty.Count("Content-Type"), 0u);
       EXPECT_EQ(empty.body, "");
     }},
    {"CookiesSetByAResponseGoWithLaterRequestsToTheHost",
     [](Fetcher& f) {
       const std::string area = FreshArea();
       EXPECT_EQ(f.Body(area + "/login"), "in");
       // The whole block stays after the capture.
       EXPECT_NE(f.rawHeaders.find("Set-Cookie: sid=abc; path=" + area + "\r\n"), Text::npos);
       EXPECT_EQ(f.rawHeaders.substr(f.rawHeaders.size() - 4), "\r\n\r\n");
       EXPECT_EQ(f.Echo(area + "/shop/echo").Cookies(),
                 (std::set<std::string>{"cart=9", "sid=abc"}));
       EXPECT_EQ(f.Echo(area + "/echo").Cookies(), (std::set<std::string>{"sid=abc"}));
       // The same path outside the area carries no cookie, so the cookies set at login stay within
       // their path.
       EXPECT_EQ(f.Echo("/echo").Count("Cookie"), 0u);
       f.Body(area + "/logout");
       EXPECT_EQ(f.Echo(area + "/echo").Count("Cookie"), 0u);
     }},
    {"CookiesLiveUntilTheirExpiry",
     [](Fetcher& f) {
       const std::string area = FreshArea();
       f.Body(area + "/login");
       EXPECT_EQ(f.Body(area + "/keep"), "kept");  // Max-Age past any clock
       const Echoed shop = f.Echo(area + "/shop/echo");
       EXPECT_EQ(shop.Cookies(), (std::set<std::string>{"cart=9", "keep=2", "sid=abc"}));
       const Echoed other = f.Echo(area + "/echo");
       EXPECT_EQ(other.Cookies(), (std::set<std::string>{"keep=2", "sid=abc"}));
       if (TransportName() == "libcurl") {
         // Longer paths first, then by name.
         EXPECT_EQ(shop.Header("Cookie"), "cart=9; keep=2; sid=abc");
         EXPECT_EQ(other.Header("Cookie"), "keep=2; sid=abc");
       }
       f.Body(area + "/expire");  // keep, by a past expiry
       EXPECT_EQ(f.Echo(area + "/shop/echo").Cookies(),
                 (std::set<std::string>{"cart=9", "sid=abc"}));
       EXPECT_EQ(f.Echo(area + "/echo").Cookies(), (std::set<std::string>{"sid=abc"}));
     }},
    {"MaxAgeZeroEndsACookie",
     [](Fetcher& f) {
       const std::string area = FreshArea();
       f.Body(area + "/login");
       f.Body(area + "/max-age-zero");  // sid
       EXPECT_EQ(f.Echo(area + "/shop/echo").Cookies(), (std::set<std::string>{"cart=9"}));
       EXPECT_EQ(f.Echo(area + "/echo").Count("Cookie"), 0u);
     },
     "WinInet", "WinInet reads no Max-Age: sid set again with Max-Age=0 stays, its value empty"},
    {"HeaderBlockOverTheBufferStillStoresTheCookie",
     [](Fetcher& f) {
       const std::string area = FreshArea();
       EXPECT_EQ(f.Body(area + "/big-header"), "body");
       // rawHeaders stays the 1024 spaces it is set to before the query, and CaptureCookies finds
       // no "Set-Cookie: " in spaces, so these cookies are not stored by it.
       EXPECT_EQ(f.rawHeaders, std::string(1024, ' '));  // the block did not fit
       EXPECT_EQ(f.Echo(area + "/echo").Cookies(), (std::set<std::string>{"big=1"}));
       // Sixty cookies in a block over the buffer: every one is stored.
       EXPECT_EQ(f.Body(area + "/many"), "body");
       EXPECT_EQ(f.rawHeaders, std::string(1024, ' '));
       std::set<std::string> expected = {"big=1"};
       for (int i = 0; i < 60; ++i) {
         std::string cookie = "c";  // appended: "c" + a temporary draws a false -Wrestrict at -O2
         cookie += std::to_string(i);
         expected.insert(cookie + "=value-of-some-length");
       }
       EXPECT_EQ(f.Echo(area + "/echo").Cookies(), expected);
     }},
    {"RedirectionsAreFollowedAndTheFinalResponseCounts",
     [](Fetcher& f) {
       const std::string area = FreshArea();
       f.Body(area + "/login");
       const Echoed e = f.Echo(area + "/moved");
       EXPECT_EQ(e.target, area + "/echo/new");
       EXPECT_EQ(e.Cookies().count("sid=abc"), 1u);
       // The cookie that the redirection sets goes with the next hop, and later on.
       EXPECT_EQ(e.Cookies().count("moved=1"), 1u);
       // rawHeaders is the final response's block, not the block of the redirection.
       EXPECT_EQ(f.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << f.rawHeaders;
       EXPECT_EQ(f.Echo(area + "/echo").Cookies(), (std::set<std::string>{"moved=1", "sid=abc"}));
       // A redirection into a cookie's path sends it there, and only there.
       const Echoed shop = f.Echo(area + "/go");
       EXPECT_EQ(shop.target, area + "/shop/echo?had=moved=1,sid=abc");
       EXPECT_EQ(shop.Cookies(), (std::set<std::string>{"cart=9", "moved=1", "sid=abc"}));
       if (TransportName() == "libcurl") {
         EXPECT_EQ(shop.Header("Cookie"), "cart=9; moved=1; sid=abc");
       }
       // A cookie of one host never reaches another one.
       const Echoed away = ParseEcho(f.Body("/away"));
       EXPECT_EQ(away.target, "/echo/away");
       EXPECT_EQ(away.Count("Cookie"), 0u);
     }},
    {"TenRedirectionsAreFollowed",
     [](Fetcher& f) { EXPECT_EQ(f.Echo("/hops/9/echo/end").target, "/echo/end"); }},
    {"AnEleventhRedirectionIsNot",
     [](Fetcher& f) { EXPECT_NE(f.Echo("/hops/10/echo/end").target, "/echo/end"); }, "WinInet",
     "WinInet has no setting for the number of redirections it follows"},
    {"ARedirectionToHttpsIsFollowed",
     [](Fetcher& f) {
       // The server's count of TLS hellos goes up, which shows the redirection reached the TLS
       // port; the body of that fetch is not checked.
       const int before = std::atoi(f.Body("/tls-hellos").c_str());
       f.Body("/to-https");
       EXPECT_GT(std::atoi(f.Body("/tls-hellos").c_str()), before);
     }},
    {"ErrorPagesChunkedLargeAndEmptyBodiesComeWhole",
     [](Fetcher& f) {
       EXPECT_EQ(f.Body("/missing"), "no such page");
       EXPECT_EQ(f.rawHeaders.rfind("HTTP/1.1 404", 0), 0u);
       const std::string chunked = f.Body("/chunked");
       ASSERT_EQ(chunked.size(), 30000u);
       EXPECT_EQ(chunked.substr(0, 3), "aaa");
       // 'a' + 29 % 26 is 'a' + 3, so the last three bytes must be "ddd".
       EXPECT_EQ(chunked.substr(29997), std::string(3, 'a' + 29 % 26));
       const int before = f.pump->runs;
       const std::string large = f.Body("/large");
       // 5 MiB is past kSmallBody, so the read goes through the path that reserves room for the
       // body limit.
       ASSERT_EQ(large.size(), std::size_t{5} << 20);
       bool exact = true;
       for (std::size_t i = 0; i < large.size() && exact; ++i) {
         // Each byte is its index times 131, modulo 251: index 2 gives 262 % 251 = 11.
         exact = large[i] == static_cast<char>(i * 131 % 251);
       }
       EXPECT_TRUE(exact);
       // ReadBody runs the pump before every read of at most 2048 bytes, so 5 MiB needs at least
       // 5242880 / 2048 = 2560 runs.
       EXPECT_GT(f.pump->runs - before, (5 << 20) / 2048);
       // An empty body gives empty bytes, not the 255 zeros of FetchFailureBytes.
       EXPECT_TRUE(f.Bytes_(f.server.Address("/empty")).empty());
     }},
    {"BodyCutShortKeepsTheBytesRead",
     [](Fetcher& f) { EXPECT_EQ(f.Body("/short"), std::string(50, 's')); }},
    {"RefusedConnectionGivesAnEmptyBody",
     [](Fetcher& f) {
       // The TLS port closes every connection at once; one port further
       // nothing listens.
       const std::string address = "http://127.0.0.1:" + std::to_string(f.server.port + 2) + "/";
       EXPECT_TRUE(f.Bytes_(address).empty());
       EXPECT_EQ(f.rawHeaders, std::string(1024, ' '));
     }},
    {"ProxyReceivesTheAbsoluteAddress",
     [](Fetcher& f) {
       // The test server acts as the proxy, so far.example is never looked up, and the echo shows
       // the target in absolute form.
       const std::string proxy = "127.0.0.1:" + std::to_string(f.server.port);
       const Echoed e = ParseEcho(AsString(f.Bytes_("http://far.example/p?q=1", "", "", proxy)));
       // With or without the default port: the same address.
       EXPECT_TRUE(e.target == "http://far.example/p?q=1" ||
                   e.target == "http://far.example:80/p?q=1")
           << e.target;
       if (TransportName() == "libcurl") {
         EXPECT_EQ(e.target, "http://far.example/p?q=1");
       }
     }},
};

struct FetchHttpCases : testing::TestWithParam<Case> {
  void SetUp() override {
    const char* port = std::getenv("DSR_FETCH_SERVER_PORT");
    // Without the server's port, every case is skipped, not failed.
    if (port == nullptr) GTEST_SKIP() << "DSR_FETCH_SERVER_PORT is not set";
    if (GetParam().skipOn == TransportName()) GTEST_SKIP() << GetParam().reason;
    fetcher.server.port = std::atoi(port);
    // `pump` is declared before `fetcher`, and a case reads its runs through this pointer.
    fetcher.pump = &pump;
    // Each case binds the transport and the pump anew, so one case's bindings never depend on the
    // one before it.
    UseTransport(TransportUnderTest());
    BindTestPump(pump);
  }
  // Unbinding keeps a later fetch from calling into this test's pump after the test object is
  // gone.
  void TearDown() override { UnbindTestPump(); }

  TestPump pump;
  Fetcher fetcher;
};

TEST_P(FetchHttpCases, Run) { GetParam().run(fetcher); }

// Each case's name becomes its test name, so names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(Table, FetchHttpCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace dsr
