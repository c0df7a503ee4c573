#pragma once
// The few cryptographic pieces the server needs, on OpenSSL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::server {

// Random bytes from the operating system's generator; empty on failure.
std::string RandomBytes(size_t count);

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

}  // namespace quill::server
