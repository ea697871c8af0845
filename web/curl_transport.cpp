// The HTTP transport on libcurl, for platforms without WinInet; its requests
// draw on the process-wide cookie store of curl_cookies.cpp.
//
// Every request has its own easy handle driven by its own multi handle: the
// transfer starts in `send`, which returns once the first body bytes are in or
// the transfer has ended, and each `read` drives it only until some bytes are
// waiting or the body has ended. A request started while another one waits
// between two reads therefore runs on its own and leaves the other intact.
// A multi handle whose request has ended is kept for the next request (it
// costs more to make than the transfer it drives); each request still has a
// connection and a name lookup of its own. Handles live in a table and are
// used on the window thread only.
#include "web/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "text/text.h"
#include "web/curl_cookies.h"
#include "web/url.h"

namespace dsr {
namespace {

// ---- Handles ---------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct TimeLimits {
  std::chrono::milliseconds stall{kCurlStallLimitMilliseconds};
  std::chrono::milliseconds overall{kCurlOverallLimitMilliseconds};
};

TimeLimits& Limits() {
  static TimeLimits limits;
  return limits;
}

std::vector<std::string>& ConnectToRules() {
  static std::vector<std::string> rules;
  return rules;
}

struct Root {
  std::string agent;
  std::string proxy;  // empty: direct access
};

struct Connection {
  Root root;
  std::string host;
  int port = 80;
};

struct Request {
  Connection connection;
  std::string method;
  std::string objectPath;

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  curl_slist* connectTo = nullptr;
  std::string url;
  std::string body;  // kept alive for the transfer

  std::string received;  // body bytes not yet handed out start at `readFrom`
  std::size_t readFrom = 0;
  bool paused = false;  // libcurl holds back a piece until `received` is read

  // The latest response's status line and header lines, each ended by CRLF,
  // and the empty line that ends them once it has come.
  std::string headerBlock;
  bool headerBlockComplete = false;
  int setCookieLines = 0;  // of the latest response

  bool sent = false;
  bool done = false;
  CURLcode result = CURLE_OK;

  // Progress: when the transfer began, when a byte last came, and the body
  // and upload counts then.
  TimeLimits limits;
  Clock::time_point start;
  Clock::time_point lastProgress;
  curl_off_t downloaded = 0;
  curl_off_t uploaded = 0;

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request();
};

// The multi handle kept between two requests: one is enough, since requests
// follow one another and nest only while the window's events run inside a
// fetch. It lives as long as the process (like the cookie store), so that a
// request still open when the process ends, whose record the handle table
// then destroys, can give its multi handle back at any moment.
CURLM*& IdleMulti() {
  static CURLM* idle = nullptr;
  return idle;
}

CURLM* TakeMulti() {
  if (CURLM* kept = std::exchange(IdleMulti(), nullptr)) return kept;
  return curl_multi_init();
}

// A multi handle that drives nothing any more: kept when none is, else
// cleaned up.
void GiveBackMulti(CURLM* multi) {
  if (!IdleMulti()) {
    IdleMulti() = multi;
  } else {
    curl_multi_cleanup(multi);
  }
}

Request::~Request() {
  if (multi && easy) {
    // Detached, the multi handle drives nothing and holds no connection.
    if (curl_multi_remove_handle(multi, easy) == CURLM_OK) {
      GiveBackMulti(std::exchange(multi, nullptr));
    }
  }
  if (easy) curl_easy_cleanup(easy);
  if (multi) curl_multi_cleanup(multi);
  curl_slist_free_all(headerList);
  curl_slist_free_all(connectTo);
}

using Entry = std::variant<Root, Connection, std::unique_ptr<Request>>;

struct HandleTable {
  std::map<InternetHandle, Entry> entries;
  InternetHandle next = 1;

  InternetHandle Add(Entry e) {
    const InternetHandle h = next++;
    entries.emplace(h, std::move(e));
    return h;
  }
  template <typename T>
  T* Find(InternetHandle h) {
    auto it = entries.find(h);
    return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
  }
  Request* FindRequest(InternetHandle h) {
    auto* r = Find<std::unique_ptr<Request>>(h);
    return r ? r->get() : nullptr;
  }
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

void EnsureCurl() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// ---- Transfer --------------------------------------------------------------

// libcurl reads pieces of this size from the socket (its default is 16 KiB).
constexpr long kBufferSize = 64 << 10;
// Body bytes waiting in the transport at most, give or take one piece:
// libcurl reads on while the socket has data, so without a limit one drive of
// the transfer could take in a whole large body. Past it the piece is held
// back by libcurl (the transfer paused) until the waiting bytes are read.
constexpr std::size_t kWaitingLimit = 256 << 10;

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t n = size * count;
  if (r->received.size() >= kWaitingLimit) {
    r->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  r->lastProgress = Clock::now();
  r->received.append(data, n);
  return n;
}

// libcurl keeps the first 50 cookies of one response and drops the rest;
// the transport stores those itself, for the host and under the default path
// of the address the response answers.
constexpr int kEngineCookieLimit = 50;

void StoreBeyondEngineLimit(Request& r, std::string_view cookie) {
  while (!cookie.empty() && (cookie.back() == '\n' || cookie.back() == '\r'))
    cookie.remove_suffix(1);
  char* address = nullptr;
  curl_easy_getinfo(r.easy, CURLINFO_EFFECTIVE_URL, &address);
  CURLU* url = curl_url();
  if (!url || !address || curl_url_set(url, CURLUPART_URL, address, 0) != CURLUE_OK) {
    curl_url_cleanup(url);
    return;
  }
  char* host = nullptr;
  char* path = nullptr;
  curl_url_get(url, CURLUPART_HOST, &host, 0);
  curl_url_get(url, CURLUPART_PATH, &path, 0);
  // The default path: the address's path up to its last "/", or "/".
  std::string defaultPath = path ? path : "";
  const std::size_t slash = defaultPath.rfind('/');
  defaultPath = slash == std::string::npos || slash == 0 ? "/" : defaultPath.substr(0, slash);
  if (host) StoreResponseCookie(host, cookie, defaultPath);
  curl_free(host);
  curl_free(path);
  curl_url_cleanup(url);
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t n = size * count;
  r->lastProgress = Clock::now();
  std::string_view line(data, n);
  // A status line starts a new response (a redirection's target, or the
  // answer after an interim 1xx): only the latest one is kept.
  if (line.substr(0, 5) == "HTTP/") {
    r->headerBlock.clear();
    r->headerBlockComplete = false;
    r->setCookieLines = 0;
  }
  if (r->headerBlockComplete) return n;  // trailers
  if (AsciiLower(line.substr(0, 11)) == "set-cookie:" && ++r->setCookieLines > kEngineCookieLimit) {
    StoreBeyondEngineLimit(*r, line.substr(11));
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  line = line.substr(0, line.find('\0'));
  r->headerBlock.append(line);
  r->headerBlock.append("\r\n");
  if (line.empty()) r->headerBlockComplete = true;
  return n;
}

// Ends the transfer (as a failure midway) once nothing has come for the stall
// limit or the whole request has taken the overall limit.
int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* r = static_cast<Request*>(user);
  const Clock::time_point now = Clock::now();
  if (downloaded != r->downloaded || uploaded != r->uploaded) {
    r->downloaded = downloaded;
    r->uploaded = uploaded;
    r->lastProgress = now;
  }
  const bool stalled = now - r->lastProgress >= r->limits.stall;
  return stalled || now - r->start >= r->limits.overall ? 1 : 0;
}

// How long to wait for the socket: until the nearer of the two limits, at
// most a second.
int PollMilliseconds(const Request& r) {
  using std::chrono::milliseconds;
  const Clock::time_point now = Clock::now();
  const auto left = std::min(r.lastProgress + r.limits.stall, r.start + r.limits.overall) - now;
  const long long wait = std::chrono::duration_cast<milliseconds>(left).count() + 1;
  return static_cast<int>(std::clamp(wait, 1LL, 1000LL));
}

// Moves the transfer on until body bytes are waiting or it has ended.
void Drive(Request& r) {
  if (r.readFrom < r.received.size()) return;
  // Everything has been handed out: the buffer starts over, its room kept,
  // and nothing is ever moved inside it.
  r.received.clear();
  r.readFrom = 0;
  if (r.paused) {
    // Hands the piece held back to OnBody, now that there is room.
    r.paused = false;
    curl_easy_pause(r.easy, CURLPAUSE_CONT);
  }
  while (!r.done && r.received.empty()) {
    int running = 0;
    curl_multi_perform(r.multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(r.multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        r.done = true;
        r.result = message->data.result;
      }
    }
    if (!r.done && running == 0) {
      r.done = true;  // ended without a message: treat as failed
      r.result = CURLE_RECV_ERROR;
    }
    if (r.done || !r.received.empty()) break;
    curl_multi_poll(r.multi, nullptr, 0, PollMilliseconds(r), nullptr);
  }
}

// The header text's lines, each ended by CRLF in the text; a lone CR or LF
// inside a line becomes a space, so that no line of the request is broken.
void AddHeaderLines(curl_slist*& list, std::string_view headers) {
  while (!headers.empty()) {
    const std::size_t end = headers.find("\r\n");
    std::string line(headers.substr(0, end));
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (!line.empty()) list = curl_slist_append(list, line.c_str());
  }
}

bool MentionsHeader(std::string_view headers, std::string_view name) {
  return PositionOf(headers, name, 1, true) > 0;
}

// The request's header list: the page fetch's lines, then the blank ones
// that keep curl from adding "Expect: 100-continue" before a body and a
// content type of its own; and the routing rules in force.
void PrepareLists(Request& r, std::string_view headers) {
  AddHeaderLines(r.headerList, headers);
  r.headerList = curl_slist_append(r.headerList, "Expect:");
  if (!MentionsHeader(headers, "Content-Type:")) {
    r.headerList = curl_slist_append(r.headerList, "Content-Type:");
  }
  for (const std::string& rule : ConnectToRules()) {
    r.connectTo = curl_slist_append(r.connectTo, rule.c_str());
  }
}

// Everything about the transfer but its method: address, HTTP/1.1,
// redirections, time limits, agent and proxy, header list, cookie store,
// routing and the callbacks that fill the request record.
void SetTransferOptions(Request& r) {
  CURL* e = r.easy;
  const Root& root = r.connection.root;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 60L);
  // The multi handle outlives the request (TakeMulti): its connection is
  // closed once the response is in, and its name is looked up afresh.
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
  r.limits = Limits();
  r.start = r.lastProgress = Clock::now();
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, root.agent.c_str());
  // Empty: no proxy at all, whatever the environment says.
  curl_easy_setopt(e, CURLOPT_PROXY, root.proxy.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headerList);
  JoinCurlCookieStore(e);
  if (r.connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, r.connectTo);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
}

// The method, and the body that goes with a POST (or with any other method
// that has one). The method text goes out as given ("get" stays "get").
void SetMethod(Request& r, std::string_view body) {
  CURL* e = r.easy;
  const std::string& method = r.method;
  if (method.empty() || method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (AsciiUpper(method) == "POST" || !body.empty()) {
    r.body.assign(body);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
  }
  if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
}

// Starts the transfer and drives it until the first body bytes are in or it
// has ended; false once it has failed without a response.
bool Send(InternetHandle handle, std::string_view headers, std::string_view body) {
  Request* r = Handles().FindRequest(handle);
  if (!r || r->sent) return false;
  r->sent = true;
  r->easy = curl_easy_init();
  r->multi = TakeMulti();
  if (!r->easy || !r->multi) {
    r->done = true;
    r->result = CURLE_FAILED_INIT;
    return false;
  }
  const Connection& c = r->connection;
  r->url = "http://" + c.host + ":" + std::to_string(c.port) + r->objectPath;
  PrepareLists(*r, headers);
  SetTransferOptions(*r);
  SetMethod(*r, body);

  if (curl_multi_add_handle(r->multi, r->easy) != CURLM_OK) {
    r->done = true;
    r->result = CURLE_FAILED_INIT;
    return false;
  }
  Drive(*r);
  return !(r->done && r->result != CURLE_OK && r->headerBlock.empty());
}

bool Read(InternetHandle handle, char* buffer, int capacity, int& count) {
  count = 0;
  Request* r = Handles().FindRequest(handle);
  if (!r || !r->sent || capacity <= 0) return false;
  Drive(*r);
  const std::size_t waiting = r->received.size() - r->readFrom;
  if (waiting > 0) {
    const std::size_t n = std::min(waiting, static_cast<std::size_t>(capacity));
    std::memcpy(buffer, r->received.data() + r->readFrom, n);
    r->readFrom += n;
    count = static_cast<int>(n);
    return true;
  }
  return r->result == CURLE_OK;
}

// The block handed out is the final response's status line and header lines,
// each ended by CRLF, followed by the empty line (CRLF) that ends the block.
bool QueryInfo(InternetHandle handle, int infoLevel, Text& buffer, int capacity) {
  Request* r = Handles().FindRequest(handle);
  if (!r || infoLevel != kQueryRawHeadersCrlf || !r->headerBlockComplete) return false;
  if (r->headerBlock.size() + 1 > static_cast<std::size_t>(std::max(capacity, 0))) return false;
  buffer = r->headerBlock;
  return true;
}

}  // namespace

HttpTransport CurlTransport() {
  EnsureCurl();
  HttpTransport t;
  t.open = [](std::string_view agent, int accessType, std::string_view proxy) {
    Root root{std::string(agent), {}};
    if (accessType == kOpenTypeProxy) {
      constexpr std::string_view kScheme = "http=";
      if (proxy.substr(0, kScheme.size()) == kScheme) proxy.remove_prefix(kScheme.size());
      root.proxy = std::string(proxy);
      if (root.proxy.empty()) return InternetHandle{0};
    } else if (accessType != kOpenTypeDirect) {
      return InternetHandle{0};
    }
    return Handles().Add(std::move(root));
  };
  t.connect = [](InternetHandle rootHandle, std::string_view host, int port, std::string_view,
                 std::string_view, int service) {
    const Root* root = Handles().Find<Root>(rootHandle);
    if (!root || service != kServiceHttp) return InternetHandle{0};
    return Handles().Add(Connection{*root, AsciiLower(host), port});
  };
  t.openRequest = [](InternetHandle connectionHandle, std::string_view method,
                     std::string_view objectPath, std::string_view, std::uint32_t) {
    const Connection* connection = Handles().Find<Connection>(connectionHandle);
    if (!connection) return InternetHandle{0};
    auto request = std::make_unique<Request>();
    request->connection = *connection;
    request->method = std::string(method);
    request->objectPath = objectPath.empty() ? std::string("/") : std::string(objectPath);
    return Handles().Add(std::move(request));
  };
  t.send = Send;
  t.read = Read;
  t.queryInfo = QueryInfo;
  t.closeHandle = [](InternetHandle handle) { return Handles().entries.erase(handle) > 0; };
  t.setCookie = StoreCurlCookie;
  return t;
}

void SetCurlConnectTo(std::vector<std::string> rules) { ConnectToRules() = std::move(rules); }

void SetCurlTimeLimits(int stallMilliseconds, int overallMilliseconds) {
  Limits().stall = std::chrono::milliseconds(stallMilliseconds);
  Limits().overall = std::chrono::milliseconds(overallMilliseconds);
}

}  // namespace dsr
