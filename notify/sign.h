// The robots' signatures: HMAC-SHA256 in base64, from the system's
// cryptography (OpenSSL's libcrypto on Linux, BCrypt on Windows).
#pragma once

#include <string>
#include <string_view>

namespace dsr {

// The base64 (RFC 4648, with padding) of HMAC-SHA256 of `message` keyed with
// `key`; empty if the system's cryptography fails.
std::string HmacSha256Base64(std::string_view key, std::string_view message);

}  // namespace dsr
