#include "server/auth/DevSocialVerifier.h"

#include "server/core/Crypto.h"

namespace quill::server {

std::string DevSocialVerifier::Mint(const std::string& key, const std::string& facebookId,
                                    int64_t expiry) {
    std::string body = "dev1." + facebookId + "." + std::to_string(expiry);
    return body + "." + HmacSha256Hex(key, body);
}

Status DevSocialVerifier::Verify(const std::string& facebookId, const std::string& token) {
    const Status refused(Code::Unauthorized, "social token refused");
    // The signature and the expiry are the last two dot-separated parts; the
    // id may not hold a dot, so the split is unambiguous.
    size_t sigDot = token.rfind('.');
    if (token.rfind("dev1.", 0) != 0 || sigDot == std::string::npos || sigDot < 5) return refused;
    size_t expDot = token.rfind('.', sigDot - 1);
    if (expDot == std::string::npos || expDot < 5) return refused;
    std::string id = token.substr(5, expDot - 5);
    std::string expiryText = token.substr(expDot + 1, sigDot - expDot - 1);
    std::string signature = token.substr(sigDot + 1);
    if (id.empty() || id != facebookId || expiryText.empty() || expiryText.size() > 18) return refused;
    for (char c : expiryText)
        if (c < '0' || c > '9') return refused;
    std::string expected = HmacSha256Hex(_key, token.substr(0, sigDot));
    if (!ConstantTimeEquals(signature, expected)) return refused;
    if (std::stoll(expiryText) <= _clock.Now()) return Status(Code::Unauthorized, "social token expired");
    return Status::Ok();
}

}  // namespace quill::server
