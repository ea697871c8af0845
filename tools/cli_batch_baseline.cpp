// The smallest libcurl program that does a batch's requests: for each account
// in the file, a fresh handle fetches the member-profile page, and another the
// rating page whose address the profile page names (between the rating
// address prefix and ".htm"); each body is kept in a std::string.
// cli-batch-bench.sh times dsrscope-cli against it.
//
//   cli_batch_baseline PROFILE_HOST RATING_HOST TARGET ACCOUNTS_FILE
//   (each host HOST or HOST:PORT, port 80 by default; every request goes to
//   TARGET, HOST2:PORT2)
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A curl --connect-to entry sending HOST[:PORT] to the target.
std::string Route(const std::string& host, const std::string& target) {
  return host + (host.find(':') == std::string::npos ? ":80:" : ":") + target;
}

bool Fetch(const std::string& address, curl_slist* routes, std::string& body) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECT_TO, routes);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  return result == CURLE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: cli_batch_baseline PROFILE_HOST RATING_HOST TARGET ACCOUNTS_FILE\n", stderr);
    return 2;
  }
  const std::string profileHost = argv[1], ratingHost = argv[2], target = argv[3];
  curl_global_init(CURL_GLOBAL_DEFAULT);
  curl_slist* routes = nullptr;
  routes = curl_slist_append(routes, Route(profileHost, target).c_str());
  routes = curl_slist_append(routes, Route(ratingHost, target).c_str());
  const std::string profilePrefix = "http://" + profileHost + "/member/userProfile.jhtml?&userID=";
  const std::string ratingPrefix = "http://" + ratingHost + "/user-rate-";

  std::ifstream accounts(argv[4]);
  std::string account;
  int read = 0, failed = 0;
  while (std::getline(accounts, account)) {
    if (account.empty()) continue;
    std::string profile, rating;
    bool ok = Fetch(profilePrefix + account, routes, profile);
    std::string id;
    const std::size_t start = profile.find(ratingPrefix);
    if (start != std::string::npos) {
      const std::size_t from = start + ratingPrefix.size();
      const std::size_t end = profile.find(".htm", from);
      if (end != std::string::npos) id = profile.substr(from, end - from);
    }
    ok = Fetch(ratingPrefix + id + ".htm", routes, rating) && ok && !rating.empty();
    ++read;
    failed += ok ? 0 : 1;
  }
  curl_slist_free_all(routes);
  curl_global_cleanup();
  std::printf("accounts %d, failed %d\n", read, failed);
  return failed == 0 && read > 0 ? 0 : 1;
}
