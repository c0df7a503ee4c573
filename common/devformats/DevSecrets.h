#pragma once
// The secrets file (JSON, mode 0600, never committed) that
// `quillmoor-server make-dev-secrets FILE` makes and every test makes for itself:
//   {"format": "quillmoor-secrets-1",
//    "hmacKeyHex": "<64 hex digits>",                     development social tokens
//    "rsaPrivateKeyPem": "-----BEGIN PRIVATE KEY-----…",  development store (game side)
//    "rsaPublicKeyPem": "-----BEGIN PUBLIC KEY-----…",    development receipts (server side)
//    "facebookAppId": "…", "facebookAppSecret": "…",     production sign-in, optional
//    "googlePlayPublicKey": "MIIBIjAN…"}                  production store receipts, optional
// The server reads the HMAC key and the public keys, the game's desktop
// services the HMAC key and the private key. Nothing read here is ever
// logged; errors name the file and the member, never a value.
#include <string>

#include "common/util/Result.h"

namespace quill {

struct DevSecrets {
    std::string hmacKey;  // raw bytes, from "hmacKeyHex"; empty when absent
    std::string rsaPrivateKeyPem;
    std::string rsaPublicKeyPem;
    std::string facebookAppId;
    std::string facebookAppSecret;
    std::string googlePlayPublicKey;  // base64 DER (as the Play Console shows it) or PEM
};

class DevSecretsFile {
  public:
    enum class Fault { None, Missing, Malformed, Exists, Failed };

    // Fails (Missing) when the file cannot be read, (Malformed) when it is not
    // a JSON object or its hmacKeyHex is not hex or shorter than 16 bytes.
    // Absent members are empty.
    static Result<DevSecrets> Load(const std::string& path, Fault* fault = nullptr);
    // Writes a fresh development file: random 32-byte HMAC key, RSA-2048 pair,
    // created 0600. Refuses (Exists) to overwrite a file that is there.
    static Result<std::string> MakeDev(const std::string& path, Fault* fault = nullptr);
};

}  // namespace quill
