#pragma once
// Request encoding and the two ciphers, keyed from TarnSettings.
#include <optional>
#include <string>
#include <string_view>

#include "common/util/Result.h"

namespace quill {

class TarnCipher {
  public:
    // The `params` form field of every request: plain base64 of the JSON text.
    static std::string EncryptParam(std::string_view text);

    // AES-128-CBC with PKCS7 padding, as upper-case hex. An absent text counts
    // as empty. Fails with "text is not a valid string!(Encrypt)".
    static Result<std::string> EncryptAES(std::optional<std::string_view> text);
    // The inverse. Fails with "text is not null." for an absent text and with
    // "text is not a valid string!(Decrypt)" for bad hex, padding or key.
    static Result<std::string> DecryptAES(std::optional<std::string_view> hex);

    // Repeating-key XOR over UTF-16 units; fails while the key is empty.
    static Result<std::string> Xor(std::string_view source);
    static Result<std::string> EncryptXOR(std::string_view text);
    static Result<std::string> DecryptXOR(std::string_view text);

    static constexpr const char* ENCRYPT_FAILED = "text is not a valid string!(Encrypt)";
    static constexpr const char* DECRYPT_NULL = "text is not null.";
    static constexpr const char* DECRYPT_FAILED = "text is not a valid string!(Decrypt)";
};

}  // namespace quill
