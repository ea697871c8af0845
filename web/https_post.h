// One HTTPS POST of a JSON body, for the chat robots' webhooks: certificate
// and host-name verification always on, redirects never followed, 10 s to
// connect and 30 s for the whole request. On libcurl (https_post_curl.cpp)
// and on WinInet (https_post_wininet.cpp); a front end hands the one it links
// to what sends.
#pragma once

#include <functional>
#include <string>

namespace dsr {

struct HttpsRequest {
  std::string url;   // https://host[:port]/path?query
  std::string body;  // sent as application/json; charset=utf-8
  // A file of PEM certificates trusted beside the system's own (a private
  // CA); empty for none. Only on libcurl: Windows trusts its own store.
  std::string caFile;
};

struct HttpsReply {
  enum class Outcome {
    Answered,  // a response came: `status` and `body`
    Refused,   // the connection was refused, or the host not found
    TimedOut,  // no connection in 10 s, or no whole answer in 30 s
    Failed,    // anything else, such as a certificate that does not verify
  };
  Outcome outcome = Outcome::Failed;
  int status = 0;
  std::string body;
  // Why it was not answered, one line, naming no part of the address.
  std::string error;
};

using HttpsPost = std::function<HttpsReply(const HttpsRequest& request)>;

// The libcurl and WinInet posts (each built on its own system).
HttpsReply PostHttpsCurl(const HttpsRequest& request);
HttpsReply PostHttpsWinInet(const HttpsRequest& request);

}  // namespace dsr
