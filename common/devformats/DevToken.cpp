#include "common/devformats/DevToken.h"

#include "common/util/Crypto.h"

namespace quill {

bool DevToken::IsValidId(std::string_view facebookId) {
    if (facebookId.empty() || facebookId.size() > 64) return false;
    for (unsigned char c : facebookId)
        if (c == '.' || c <= 0x20 || c >= 0x7f) return false;
    return true;
}

std::string DevToken::Mint(std::string_view hmacKey, std::string_view facebookId,
                           std::int64_t expiry) {
    std::string body = "dev1." + std::string(facebookId) + "." + std::to_string(expiry);
    return body + "." + HmacSha256Hex(hmacKey, body);
}

std::optional<DevTokenParts> DevToken::Parse(std::string_view token) {
    if (token.substr(0, 5) != "dev1.") return std::nullopt;
    std::size_t sigDot = token.rfind('.');
    if (sigDot == std::string_view::npos || sigDot <= 5) return std::nullopt;
    std::size_t expDot = token.rfind('.', sigDot - 1);
    if (expDot == std::string_view::npos || expDot < 5) return std::nullopt;
    DevTokenParts parts;
    parts.facebookId = std::string(token.substr(5, expDot - 5));
    std::string_view expiry = token.substr(expDot + 1, sigDot - expDot - 1);
    parts.signature = std::string(token.substr(sigDot + 1));
    if (!IsValidId(parts.facebookId) || expiry.empty() || expiry.size() > 18 ||
        parts.signature.empty())
        return std::nullopt;
    for (char c : expiry) {
        if (c < '0' || c > '9') return std::nullopt;
        parts.expiry = parts.expiry * 10 + (c - '0');
    }
    return parts;
}

DevToken::Check DevToken::Verify(std::string_view hmacKey, std::string_view token,
                                 std::string_view facebookId, std::int64_t nowUnix) {
    auto parts = Parse(token);
    if (!parts || parts->facebookId != facebookId) return Check::Refused;
    std::string_view body = token.substr(0, token.size() - parts->signature.size() - 1);
    if (!ConstantTimeEquals(parts->signature, HmacSha256Hex(hmacKey, body))) return Check::Refused;
    return parts->expiry > nowUnix ? Check::Valid : Check::Expired;
}

}  // namespace quill
