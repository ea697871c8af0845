// The routes that send this build's configured hosts (the marketplace's
// profile and rating hosts, and the announcement page's host when the build
// has one) to a server on 127.0.0.1: how the tests, the demo and the
// start-up drivers put the simulator where the programs look.
#pragma once

#include <string>
#include <vector>

namespace dsr {

// The rules of the transports' routing hooks (SetCurlConnectTo,
// SetWinInetConnectTo) for 127.0.0.1:`port`, one per configured host.
std::vector<std::string> LocalRoutes(int port);

// The same as dsrscope-cli's options: "--connect-to" and a rule, each.
std::vector<std::string> LocalRouteOptions(int port);

}  // namespace dsr
