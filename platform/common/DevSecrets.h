#pragma once
// The game's half of the development secrets file the server makes with
// `quillmoor-server make-dev-secrets FILE`: the HMAC key that signs social
// tokens and the RSA private key that signs store receipts. Nothing read
// here is ever logged; errors name the file and the member, never a value.
#include <string>

#include "common/util/Result.h"

namespace quill::platform {

struct DevSecrets {
    std::string hmacKey;           // raw bytes, from "hmacKeyHex"
    std::string rsaPrivateKeyPem;  // "rsaPrivateKeyPem"; may be empty
};

class DevSecretsFile {
  public:
    // Fails when the file is missing or not JSON, or "hmacKeyHex" is absent,
    // not hex, or shorter than 16 bytes.
    static Result<DevSecrets> Load(const std::string& path);
};

}  // namespace quill::platform
