/*
 * Reads the secrets file in one pass, stopping at the first problem with a message that names the
 * path. The HMAC key is required and decoded from hex to raw bytes; the RSA key is optional and
 * kept as PEM text.
 */
#include "platform/common/DevSecrets.h"

#include <nlohmann/json.hpp>

#include "engine/prefs/AtomicFile.h"
#include "common/util/TarnMisc.h"

namespace quill::platform {

Result<DevSecrets> DevSecretsFile::Load(const std::string& path) {
    using R = Result<DevSecrets>;
    std::string bytes, error;
    switch (engine::AtomicFile::Read(path, bytes, error)) {
        case engine::AtomicFile::ReadResult::Missing:
            return R::Fail("no development secrets file at " + path);
        case engine::AtomicFile::ReadResult::Failed:
            return R::Fail("cannot read development secrets " + path);
        case engine::AtomicFile::ReadResult::Ok:
            break;
    }
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    // Parsing was told not to throw, so broken JSON arrives as a discarded value, which is no
    // object and fails here too.
    if (!doc.is_object()) return R::Fail(path + " is not a JSON object");
    auto hex = doc.find("hmacKeyHex");
    if (hex == doc.end() || !hex->is_string()) return R::Fail(path + " has no hmacKeyHex");
    auto key = TarnMisc::hex2Byte(hex->get<std::string>());
    if (!key || key.Value().size() < 16)
        return R::Fail(path + ": hmacKeyHex must be at least 32 hex digits");
    DevSecrets secrets;
    secrets.hmacKey.assign(key.Value().begin(), key.Value().end());
    auto pem = doc.find("rsaPrivateKeyPem");
    // A missing or non-string PEM is no error: the field stays empty.
    if (pem != doc.end() && pem->is_string()) secrets.rsaPrivateKeyPem = pem->get<std::string>();
    return R::Ok(std::move(secrets));
}

}  // namespace quill::platform
