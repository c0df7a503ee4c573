#pragma once
// The cryptographic pieces the game, its desktop services and the server share,
// on OpenSSL: one copy of hex, base64, SHA-256, HMAC and the store signatures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/util/Result.h"

namespace quill {

// Random bytes from the operating system's generator; empty on failure.
std::string RandomBytes(size_t count);
// `count` random bytes as lower-case hex: order numbers and tokens that must
// differ between runs even when the game's own random source is seeded.
std::string RandomHex(size_t count);

// Lower-case hex; decoding takes either case and fails on an odd length or a
// character that is not a hex digit.
std::string HexEncode(std::string_view bytes);
std::optional<std::string> HexDecode(std::string_view hex);

std::string Sha256Hex(std::string_view data);
std::string HmacSha256Hex(std::string_view key, std::string_view data);

// Compares without leaking where the first difference is.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Standard alphabet with padding. Decoding is strict: a wrong length, a
// character outside the alphabet or misplaced padding gives nullopt.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// RSA PKCS#1 v1.5 SHA-1 signature check. `publicKey` is a PEM public key or
// the base64 DER form the Play Console shows. False for any malformed input.
bool RsaSha1Verify(std::string_view publicKey, std::string_view data, std::string_view signature);
// Base64 of the RSA PKCS#1 v1.5 SHA-1 signature of data, the signature Google
// Play puts beside its purchase data. Fails on an unreadable key.
Result<std::string> SignRsaSha1Base64(const std::string& privateKeyPem, std::string_view data);

}  // namespace quill
