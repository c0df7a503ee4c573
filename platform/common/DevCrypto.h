#pragma once
// The few OpenSSL operations the development services sign with. The server
// has its own copies; the game may not link server code.
#include <string>
#include <string_view>

#include "common/util/Result.h"

namespace quill::platform {

// Lower-case hex of HMAC-SHA256(key, data), as the server's verifier computes it.
std::string HmacSha256Hex(std::string_view key, std::string_view data);
// Lower-case hex of SHA-256(data).
std::string Sha256Hex(std::string_view data);
// Base64 of the RSA PKCS#1 v1.5 SHA-1 signature of data, the signature Google
// Play puts beside its purchase data. Fails on an unreadable key.
Result<std::string> SignRsaSha1Base64(const std::string& privateKeyPem, std::string_view data);
// `count` random bytes from OpenSSL as lower-case hex: order numbers and
// tokens that must differ between runs even when the game's own random source
// is seeded.
std::string RandomHex(std::size_t count);

}  // namespace quill::platform
