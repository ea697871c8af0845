// The libcurl transport's process-wide cookie store: libcurl's own cookie
// engine, shared by the easy handle of every request.
#pragma once

#include <string_view>

namespace dsr {

// Joins the libcurl easy handle `easy` (a CURL*) to the store, without a
// cookie file: its responses' cookies are stored and each hop of its
// transfer carries the cookies that match its host, path and expiry.
void JoinCurlCookieStore(void* easy);

// InternetSetCookieA: stores the cookie `name`=`value` (attributes such as
// path, domain or expiry in the value) as a response of the host of `url`
// would set it; without a name, the value is the whole cookie. False when
// nothing was stored: a host that is no plain host name, a line break or
// zero byte, or a domain that does not cover the host.
bool StoreCurlCookie(std::string_view url, std::string_view name, std::string_view value);

// Stores the value of a Set-Cookie line (blanks around it ignored) as the
// response of `host` for an address whose default path is `defaultPath`
// would: for the cookies past the 50 of one response that libcurl keeps.
bool StoreResponseCookie(std::string_view host, std::string_view cookie,
                         std::string_view defaultPath);

// Empties the store.
void ClearCurlCookies();

}  // namespace dsr
