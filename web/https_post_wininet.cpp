// PostHttpsWinInet: one POST through WinInet, which verifies the server's
// certificate and host name against Windows' own store; no redirect is
// followed and nothing is cached or takes cookies.
#include <windows.h>
// WinInet after windows.h, which it needs.
#include <wininet.h>

#include <optional>
#include <string>

#include "web/https_post.h"

namespace dsr {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  }
  return out;
}

struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h != nullptr) InternetCloseHandle(h);
  }
};

// Why a WinInet call failed, in words of this program's (WinInet's own
// messages may carry the address).
HttpsReply Failure(DWORD error) {
  HttpsReply r;
  switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      r.outcome = HttpsReply::Outcome::Refused;
      r.error = "the connection was refused or the host not found";
      break;
    case ERROR_INTERNET_TIMEOUT:
      r.outcome = HttpsReply::Outcome::TimedOut;
      r.error = "no answer in time";
      break;
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
      r.error = "the server's certificate is for another host name";
      break;
    case ERROR_INTERNET_INVALID_CA:
      r.error = "the server's certificate is not from a trusted authority";
      break;
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      r.error = "the server's certificate has expired or is not yet valid";
      break;
    default:
      r.error = "WinInet error " + std::to_string(error);
  }
  return r;
}

// Where a post to an https:// address goes: its host, port and object
// (path and query); no value for any other address.
struct Target {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring object;
};
std::optional<Target> TargetOf(const std::string& address) {
  const std::wstring url = Wide(address);
  wchar_t host[256] = L"";
  wchar_t path[4096] = L"";
  wchar_t extra[4096] = L"";
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = static_cast<DWORD>(std::size(extra));
  if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::nullopt;
  }
  return Target{host, parts.nPort, std::wstring(path[0] != L'\0' ? path : L"/") + extra};
}

// The answer's body, up to 1 MiB (a robot's answer is small); false when a
// read fails.
bool ReadBody(HINTERNET request, std::string& body) {
  char buffer[8192];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request, buffer, sizeof buffer, &read)) return false;
    if (read == 0 || body.size() > (1 << 20)) return true;
    body.append(buffer, read);
  }
}

}  // namespace

HttpsReply PostHttpsWinInet(const HttpsRequest& request) {
  const std::optional<Target> target = TargetOf(request.url);
  if (!target) {
    HttpsReply r;
    r.error = "not an https:// address";
    return r;
  }
  Handle root{InternetOpenW(L"dsrscope-cli", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
  if (root.h == nullptr) return Failure(GetLastError());
  DWORD connectMs = 10000;
  DWORD transferMs = 30000;
  InternetSetOptionW(root.h, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
  InternetSetOptionW(root.h, INTERNET_OPTION_SEND_TIMEOUT, &transferMs, sizeof transferMs);
  InternetSetOptionW(root.h, INTERNET_OPTION_RECEIVE_TIMEOUT, &transferMs, sizeof transferMs);
  Handle connection{InternetConnectW(root.h, target->host.c_str(), target->port, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0)};
  if (connection.h == nullptr) return Failure(GetLastError());
  const DWORD flags = INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD |
                      INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES |
                      INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE;
  Handle post{HttpOpenRequestW(connection.h, L"POST", target->object.c_str(), nullptr, nullptr,
                               nullptr, flags, 0)};
  if (post.h == nullptr) return Failure(GetLastError());
  static constexpr wchar_t kHeaders[] = L"Content-Type: application/json; charset=utf-8\r\n";
  if (!HttpSendRequestW(post.h, kHeaders, static_cast<DWORD>(std::size(kHeaders) - 1),
                        const_cast<char*>(request.body.data()),
                        static_cast<DWORD>(request.body.size()))) {
    return Failure(GetLastError());
  }
  HttpsReply reply;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoW(post.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return Failure(GetLastError());
  }
  if (!ReadBody(post.h, reply.body)) return Failure(GetLastError());
  reply.outcome = HttpsReply::Outcome::Answered;
  reply.status = static_cast<int>(status);
  return reply;
}

}  // namespace dsr
