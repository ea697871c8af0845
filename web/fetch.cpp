// The page fetch: request assembly, method rules, the read loop with the
// pump between reads, failure results and cookie capture, over the bound
// transport.
#include "web/fetch.h"

#include "text/memory_stream.h"
#include "text/numbers.h"
#include "web/transport.h"
#include "web/url.h"

namespace dsr {
namespace {

constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr std::string_view kDefaultAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";
constexpr std::string_view kSetCookie = "Set-Cookie: ";
constexpr int kReadBufferSize = 2048;
constexpr int kHeaderBufferSize = 1024;
// Body bytes one fetch keeps at most; past that reading stops as it does
// after a read that fails midway.
constexpr int kBodyLimit = 32 << 20;
constexpr std::size_t kSmallBody = 1 << 20;

// The address as a header value: control bytes other than tab, which would
// end or break the header line, become %XX as in a request target.
Text HeaderValue(std::string_view address) {
  return PercentEscape(address,
                       [](unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; });
}

// A parameter as text: the bytes before its first zero byte.
std::string_view AsText(std::string_view t) { return t.substr(0, t.find('\0')); }

bool Mentions(std::string_view headers, std::string_view name) {
  return PositionOf(headers, name, 1, true) > 0;
}

FetchPump& BoundPump() {
  static FetchPump pump = nullptr;
  return pump;
}

void RunPump() {
  if (const FetchPump pump = BoundPump()) pump();
}

// The handles of one request; 0 for one not (or not yet) opened.
struct RequestHandles {
  InternetHandle root = 0;
  InternetHandle connection = 0;
  InternetHandle request = 0;
};

// Releases the handles in the order request, connection, root; 0 is skipped.
void Release(const HttpTransport& t, const RequestHandles& h) {
  if (h.request) t.closeHandle(h.request);
  if (h.connection) t.closeHandle(h.connection);
  if (h.root) t.closeHandle(h.root);
}

// Opens the root handle (direct access, or the proxy when `proxy` holds more
// than spaces), the connection to `host` and the port of `address`, and the
// request for `objectPath`. When one fails, those opened before it are
// released and all three handles come back 0.
RequestHandles OpenRequest(const HttpTransport& t, std::string_view address,
                           std::string_view method, std::string_view proxy, const Text& host,
                           const Text& objectPath) {
  RequestHandles h;
  h.root = StripSpaces(proxy).empty() ? t.open(kUserAgent, kOpenTypeDirect, "")
                                      : t.open(kUserAgent, kOpenTypeProxy, Join({"http=", proxy}));
  if (!h.root) return {};

  // A host or port no connection can be made to fails as a refused
  // connection would, without asking the transport.
  const int port = ConnectionPort(UrlPort(address));
  h.connection =
      IsPlainHost(host) && port != 0 ? t.connect(h.root, host, port, "", "", kServiceHttp) : 0;
  if (!h.connection) {
    Release(t, h);
    return {};
  }

  h.request =
      t.openRequest(h.connection, method, RequestTarget(objectPath), "HTTP/1.1", kFlagReload);
  if (!h.request) {
    Release(t, h);
    return {};
  }
  return h;
}

// Appends to `headers` the fixed lines it does not name yet: the Accept line,
// the address as Referer and the language.
void CompleteHeaders(Text& headers, std::string_view address) {
  if (!Mentions(headers, "Accept: ")) headers += kDefaultAcceptLine;
  if (!Mentions(headers, "Referer: ")) headers += Join({"Referer: ", HeaderValue(address), "\r\n"});
  if (!Mentions(headers, "Accept-Language: ")) headers += "Accept-Language: zh-cn\r\n";
}

// Sends the request as `method` asks: GET (or no method) without a body; POST
// with `body`, its type and length added to `headers` when there is one.
// Any other method sends nothing and gives false.
bool SendForMethod(const HttpTransport& t, InternetHandle request, std::string_view method,
                   Text& headers, std::string_view body) {
  const Text upperMethod = AsciiUpper(method);
  if (method.empty() || upperMethod == "GET") {
    t.send(request, headers, "");
    return true;
  }
  if (upperMethod != "POST") return false;
  if (!body.empty()) {
    if (!Mentions(headers, "Content-Type: ")) {
      headers += "Content-Type: application/x-www-form-urlencoded\r\n";
    }
    headers += Join({"Content-Length: ", IntToDecimal(ByteLength(body)), "\r\n"});
  }
  t.send(request, headers, body);
  return true;
}

// The body, read through one buffer up to the first read that gives nothing,
// the pump run before every read; bytes past kBodyLimit are not read.
//
// The accumulator grows as usual up to kSmallBody; a body that goes past it
// gets room for the largest body at once, so that it is moved into fresh
// memory only that one time, however large it grows. Only the pages written
// are touched. A small body gets an allocation of its own size, so that a
// caller keeping it does not hold the whole reserve.
Bytes ReadBody(const HttpTransport& t, InternetHandle request) {
  Bytes buffer = Zeros(kReadBufferSize);
  MemoryStream accumulator;
  for (;;) {
    RunPump();
    int count = 0;
    t.read(request, buffer.data(), kReadBufferSize, count);
    if (count <= 0) break;
    if (static_cast<std::size_t>(accumulator.Size()) + static_cast<std::size_t>(count) >
        kSmallBody) {
      accumulator.Reserve(kBodyLimit);
    }
    const int room = kBodyLimit - accumulator.Size();
    if (count > room) {
      accumulator.WriteBytes(buffer.data(), room);
      break;
    }
    accumulator.WriteBytes(buffer.data(), count);
  }
  Bytes body = accumulator.TakeBytes();
  if (body.size() <= kSmallBody) body.shrink_to_fit();
  return body;
}

// Every "Set-Cookie: " line of the header block goes to the cookie store
// under `cookieAddress`; the pump runs after each line. A line that still
// holds a carriage return (a stray one, not the one before its line feed) is
// left out: a cookie holding it could break a header line of a later request.
void CaptureCookies(const HttpTransport& t, const Text& rawHeaders, const Text& cookieAddress) {
  if (!Mentions(rawHeaders, kSetCookie)) return;
  MemoryStream lines;
  lines.WriteText(rawHeaders);
  lines.Rewind();
  while (!lines.AtEnd()) {
    const Text line = lines.ReadLine();
    if (Mentions(line, kSetCookie) && line.find('\r') == Text::npos) {
      // The first 12 bytes go, wherever the match stood.
      const Text cookie = DeleteRange(line, 1, ByteLength(kSetCookie));
      const int equals = PositionOf(cookie, "=");
      // Without "=", the name is empty and the value is the whole rest.
      const Text name = LeftPart(cookie, equals - 1);
      const Text value = RightPart(cookie, ByteLength(cookie) - equals);
      t.setCookie(cookieAddress, name, value);
    }
    RunPump();
  }
  lines.Close();
}

}  // namespace

const Bytes& FetchFailureBytes() {
  static const Bytes failure = Zeros(255);
  return failure;
}

Bytes FetchPageBytes(std::string_view address, std::string_view method, std::string_view proxy,
                     Text& headers, std::string_view body, Text& rawHeaders) {
  address = AsText(address);
  method = AsText(method);
  proxy = AsText(proxy);
  body = AsText(body);
  // A copy: a handler that rebinds the transport while this fetch runs the
  // pump must not change the operations its handles belong to.
  const HttpTransport t = CurrentTransport();

  const Text objectPath = UrlObjectPath(address);
  const Text host = UrlHost(address, false);
  const RequestHandles handles = OpenRequest(t, address, method, proxy, host, objectPath);
  if (!handles.request) return FetchFailureBytes();

  CompleteHeaders(headers, address);
  if (!SendForMethod(t, handles.request, method, headers, body)) {
    Release(t, handles);
    return FetchFailureBytes();
  }

  Bytes result = ReadBody(t, handles.request);

  rawHeaders = Spaces(kHeaderBufferSize);
  t.queryInfo(handles.request, kQueryRawHeadersCrlf, rawHeaders, kHeaderBufferSize);

  Release(t, handles);

  // The capture reads its own copy of the block, so `rawHeaders` keeps the
  // whole block afterwards.
  CaptureCookies(t, rawHeaders, Join({"http://", host}));
  return result;
}

Text FetchPageText(std::string_view address, std::string_view method, std::string_view proxy,
                   Text& headers, std::string_view body, Text& rawHeaders) {
  Bytes bytes = FetchPageBytes(address, method, proxy, headers, body, rawHeaders);
  Text text = BytesToText(bytes);
  Bytes().swap(bytes);
  return text;
}

Text FetchPageText(std::string_view address) {
  Text headers;
  Text rawHeaders;
  return FetchPageText(address, "", "", headers, "", rawHeaders);
}

void SetFetchPump(FetchPump pump) { BoundPump() = pump; }

}  // namespace dsr
