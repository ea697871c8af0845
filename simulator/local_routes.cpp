// The configured hosts routed to 127.0.0.1.
#include "simulator/local_routes.h"

#include "announce/addresses.h"
#include "ratings/addresses.h"
#include "web/url.h"

namespace dsr {

std::vector<std::string> LocalRoutes(int port) {
  std::vector<std::string> rules = {LocalRouteRule(Join({"http://", kProfileHost, "/"}), port),
                                    LocalRouteRule(Join({"http://", kRatingHost, "/"}), port)};
  if (!kAnnouncementAddress.empty()) rules.push_back(LocalRouteRule(kAnnouncementAddress, port));
  return rules;
}

std::vector<std::string> LocalRouteOptions(int port) {
  std::vector<std::string> options;
  for (std::string& rule : LocalRoutes(port)) {
    options.push_back("--connect-to");
    options.push_back(std::move(rule));
  }
  return options;
}

}  // namespace dsr
