// HmacSha256Base64 through BCrypt (the HMAC) and CryptBinaryToStringA (the
// base64).
#include <windows.h>
// BCrypt and the encoding after windows.h, which they need.
#include <bcrypt.h>
#include <wincrypt.h>

#include <vector>

#include "notify/sign.h"

namespace dsr {

std::string HmacSha256Base64(std::string_view key, std::string_view message) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                  BCRYPT_ALG_HANDLE_HMAC_FLAG) < 0) {
    return {};
  }
  unsigned char mac[32];
  BCRYPT_HASH_HANDLE hash = nullptr;
  std::vector<unsigned char> secret(key.begin(), key.end());
  std::vector<unsigned char> data(message.begin(), message.end());
  const bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, secret.data(),
                                   static_cast<ULONG>(secret.size()), 0) >= 0 &&
                  BCryptHashData(hash, data.data(), static_cast<ULONG>(data.size()), 0) >= 0 &&
                  BCryptFinishHash(hash, mac, sizeof mac, 0) >= 0;
  if (hash != nullptr) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!ok) return {};
  DWORD size = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  if (!CryptBinaryToStringA(mac, sizeof mac, flags, nullptr, &size)) return {};
  std::string text(size, '\0');
  if (!CryptBinaryToStringA(mac, sizeof mac, flags, text.data(), &size)) return {};
  text.resize(size);
  return text;
}

}  // namespace dsr
