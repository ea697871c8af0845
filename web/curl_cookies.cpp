// The libcurl transport's cookie store: libcurl's cookie engine behind a
// share handle, and the cookies handed to it from outside a transfer (the
// page fetch's InternetSetCookieA, and those past libcurl's limit of one
// response), each added as libcurl itself would store it from a response.
#include "web/curl_cookies.h"

#include <curl/curl.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "text/text.h"
#include "web/url.h"

namespace dsr {
namespace {

// libcurl's cookie engine, one for the whole process: every request's easy
// handle joins it, so each response's Set-Cookie lines are stored and each hop
// gets the cookies that match its host, path and expiry.
CURLSH* CookieShare() {
  static CURLSH* const share = [] {
    CURLSH* s = curl_share_init();
    if (s) curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    return s;
  }();
  return share;
}

// An easy handle on the shared engine that never runs a transfer: what
// cookies are added through and emptied with.
CURL* CookieHandle() {
  static CURL* const easy = [] {
    CURL* e = curl_easy_init();
    if (e) curl_easy_setopt(e, CURLOPT_SHARE, CookieShare());
    return e;
  }();
  return easy;
}

bool HasLineBreakOrZero(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The argument of the last attribute `key` (lower-case) among the
// "; "-separated attributes after the cookie's value; nothing without one.
std::optional<std::string_view> Attribute(std::string_view cookie, std::string_view key) {
  std::optional<std::string_view> found;
  std::size_t semicolon = cookie.find(';');
  while (semicolon != std::string_view::npos) {
    cookie.remove_prefix(semicolon + 1);
    semicolon = cookie.find(';');
    const std::string_view attribute = cookie.substr(0, semicolon);
    const std::size_t equals = attribute.find('=');
    if (equals == std::string_view::npos) continue;
    if (AsciiLower(Trimmed(attribute.substr(0, equals))) != key) continue;
    found = Trimmed(attribute.substr(equals + 1));
  }
  return found;
}

// Whether a cookie set for `host` may name `domain`: the host itself or a
// domain it lies in.
bool DomainCovers(std::string_view domain, std::string_view host) {
  if (domain.empty() || domain.size() > host.size()) return false;
  if (host.size() == domain.size()) return host == domain;
  return host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

// The tab-separated fields of a line of libcurl's cookie-file format: domain
// (with "#HttpOnly_" in front for such a cookie), whether sub-domains match,
// path, secure, expiry (0: the session's), name and value.
std::vector<std::string_view> CookieFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool Unexpired(std::string_view expiry) {
  const long long when = std::strtoll(std::string(expiry).c_str(), nullptr, 10);
  return when == 0 || when > static_cast<long long>(std::time(nullptr));
}

// Whether the shared engine holds an unexpired cookie of the same domain,
// name and value as `cookie` (any path): the one libcurl itself took from
// the response whose Set-Cookie line the page fetch hands on again. Adding
// it once more under another path would send it twice.
bool AlreadyHeld(const std::vector<std::string_view>& cookie) {
  curl_slist* held = nullptr;
  curl_easy_getinfo(CookieHandle(), CURLINFO_COOKIELIST, &held);
  bool found = false;
  for (curl_slist* entry = held; entry && !found; entry = entry->next) {
    const std::vector<std::string_view> f = CookieFields(entry->data);
    found = f.size() == 7 && f[0] == cookie[0] && f[1] == cookie[1] && f[5] == cookie[5] &&
            f[6] == cookie[6] && Unexpired(f[4]);
  }
  curl_slist_free_all(held);
  return found;
}

// The cookie (name, "=", value, then its attributes) as libcurl would store
// it from a response of `host`: read by a throw-away engine of its own, then
// added to the shared one as a line of libcurl's cookie-file format. Without a
// domain attribute it is the host's alone, as a response's cookie is; without
// a path attribute its path is `defaultPath`, or "/" when that is empty.
bool AddCookie(std::string_view host, std::string_view text, std::string_view defaultPath) {
  if (!IsPlainHost(host) || HasLineBreakOrZero(text)) return false;
  std::optional<std::string> domain;
  if (const auto d = Attribute(text, "domain"); d && !d->empty()) {
    domain = AsciiLower(d->substr(d->substr(0, 1) == "." ? 1 : 0));
    if (!DomainCovers(*domain, host)) return false;
  }

  std::string line = "Set-Cookie: ";
  line.append(text);
  if (!defaultPath.empty() && !Attribute(text, "path")) line.append("; path=").append(defaultPath);
  // The engine needs a domain to keep a cookie; the host's own is put right
  // back to host-only below.
  if (!domain) line.append("; domain=").append(host);

  CURL* scratch = curl_easy_init();
  if (!scratch || !CookieHandle()) {
    if (scratch) curl_easy_cleanup(scratch);
    return false;
  }
  curl_easy_setopt(scratch, CURLOPT_COOKIELIST, line.c_str());
  curl_slist* parsed = nullptr;
  curl_easy_getinfo(scratch, CURLINFO_COOKIELIST, &parsed);
  bool stored = false;
  for (curl_slist* entry = parsed; entry; entry = entry->next) {
    std::vector<std::string_view> f = CookieFields(entry->data);
    if (f.size() != 7) continue;
    const std::string ownDomain =
        f[0].substr(0, 10) == "#HttpOnly_" ? "#HttpOnly_" + std::string(host) : std::string(host);
    if (!domain) {
      f[0] = ownDomain;
      f[1] = "FALSE";
    }
    if (Unexpired(f[4]) && AlreadyHeld(f)) {
      stored = true;
      continue;
    }
    std::string cookie(f[0]);
    for (std::size_t i = 1; i < f.size(); ++i) cookie.append("\t").append(f[i]);
    stored = curl_easy_setopt(CookieHandle(), CURLOPT_COOKIELIST, cookie.c_str()) == CURLE_OK;
  }
  curl_slist_free_all(parsed);
  curl_easy_cleanup(scratch);
  return stored;
}

}  // namespace

void JoinCurlCookieStore(void* easy) {
  curl_easy_setopt(easy, CURLOPT_SHARE, CookieShare());
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

bool StoreCurlCookie(std::string_view url, std::string_view name, std::string_view value) {
  if (HasLineBreakOrZero(name)) return false;
  const std::string text = name.empty() ? std::string(value) : Join({name, "=", value});
  return AddCookie(UrlHost(url, false), text, "");
}

bool StoreResponseCookie(std::string_view host, std::string_view cookie,
                         std::string_view defaultPath) {
  return AddCookie(AsciiLower(host), Trimmed(cookie), defaultPath);
}

void ClearCurlCookies() {
  if (CookieHandle()) curl_easy_setopt(CookieHandle(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace dsr
