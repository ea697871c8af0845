// PostHttpsCurl: one easy handle a post, HTTPS only, verified against the
// system's CA store and, with a CA file, that file too.
#include <curl/curl.h>

#include <mutex>
#include <optional>
#include <string>

#include "text/file_name.h"
#include "web/https_post.h"

namespace dsr {
namespace {

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A new easy handle, libcurl set up once first; null when out of memory.
CURL* NewHandle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return curl_easy_init();
}

// The system's store and the private CA of `caFile` together, as one PEM
// blob: the default bundle's certificates, then the file's. No value when the
// file cannot be read.
std::optional<std::string> TrustedBundle(CURL* e, const std::string& caFile) {
  const std::optional<std::string> ca = ReadWholeFile(caFile);
  if (!ca) return std::nullopt;
  std::string bundle;
  char* defaultBundle = nullptr;
  if (curl_easy_getinfo(e, CURLINFO_CAINFO, &defaultBundle) == CURLE_OK && defaultBundle) {
    bundle = ReadWholeFile(defaultBundle).value_or("") + "\n";
  }
  return bundle + *ca;
}

// How a transfer that ended with `rc` went.
HttpsReply::Outcome OutcomeOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OK:
      return HttpsReply::Outcome::Answered;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return HttpsReply::Outcome::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpsReply::Outcome::TimedOut;
    default:
      return HttpsReply::Outcome::Failed;
  }
}

}  // namespace

HttpsReply PostHttpsCurl(const HttpsRequest& request) {
  HttpsReply reply;
  CURL* e = NewHandle();
  if (e == nullptr) {
    reply.error = "out of memory";
    return reply;
  }
  std::string bundle;
  if (!request.caFile.empty()) {
    const std::optional<std::string> trusted = TrustedBundle(e, request.caFile);
    if (!trusted) {
      curl_easy_cleanup(e);
      reply.error = "cannot read the CA file " + request.caFile;
      return reply;
    }
    bundle = *trusted;
  }
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
  char error[CURL_ERROR_SIZE] = "";
  curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_NOCOPY};
  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!bundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(e);
  reply.outcome = OutcomeOf(rc);
  if (rc == CURLE_OK) {
    reply.status = static_cast<int>(status);
    return reply;
  }
  reply.body.clear();
  reply.error = error[0] != '\0' ? error : curl_easy_strerror(rc);
  return reply;
}

}  // namespace dsr
