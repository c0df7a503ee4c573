#pragma once
// Development social tokens, as the server's development verifier reads them:
//   dev1.<facebookId>.<expiry unix seconds>.<hex HMAC-SHA256 of the part before>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

struct DevTokenParts {
    std::string facebookId;
    std::int64_t expiry = 0;
    std::string signature;
};

class DevToken {
  public:
    // The id may not be empty or hold a dot (the verifier splits on dots).
    static bool IsValidId(std::string_view facebookId);
    static std::string Mint(std::string_view hmacKey, std::string_view facebookId,
                            std::int64_t expiry);
    // The parts of a well-formed token, without checking the signature.
    static std::optional<DevTokenParts> Parse(std::string_view token);

    enum class Check { Valid, Refused, Expired };
    // Valid when the token is well formed, names facebookId, carries the HMAC
    // of hmacKey (compared in constant time) and expires after nowUnix.
    static Check Verify(std::string_view hmacKey, std::string_view token,
                        std::string_view facebookId, std::int64_t nowUnix);
};

}  // namespace quill
