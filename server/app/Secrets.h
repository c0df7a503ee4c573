#pragma once
// The secrets file (JSON, mode 0600, never committed):
//   {"format": "quillmoor-secrets-1",
//    "hmacKeyHex": "<64 hex digits>",            development social tokens
//    "rsaPrivateKeyPem": "-----BEGIN PRIVATE KEY-----…",  development store (game side)
//    "rsaPublicKeyPem": "-----BEGIN PUBLIC KEY-----…",    development receipts (server side)
//    "facebookAppId": "…", "facebookAppSecret": "…",     production sign-in, optional
//    "googlePlayPublicKey": "MIIBIjAN…"}                  production store receipts, optional

#include <string>

#include "server/core/Status.h"

namespace quill::server {

struct Secrets {
    std::string hmacKey;  // raw bytes
    std::string rsaPrivateKeyPem;
    std::string rsaPublicKeyPem;
    std::string facebookAppId;
    std::string facebookAppSecret;
    std::string googlePlayPublicKey;  // base64 DER (as the Play Console shows it) or PEM
};

class SecretsFile {
public:
    static Result<Secrets> Load(const std::string& path);
    // Writes a fresh development file: random 32-byte HMAC key, RSA-2048 pair.
    // Refuses to overwrite an existing file.
    static Status MakeDev(const std::string& path);
};

}  // namespace quill::server
