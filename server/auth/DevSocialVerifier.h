#pragma once
// Development identity tokens: "dev1.<facebookId>.<expiry>.<hex HMAC-SHA256>"
// signed with the HMAC key of the development secrets file. Only a server
// started with --dev accepts them.

#include <string>

#include "server/auth/SocialVerifier.h"
#include "server/core/Clock.h"

namespace quill::server {

class DevSocialVerifier : public SocialVerifier {
  public:
    DevSocialVerifier(std::string hmacKey, const Clock& clock)
        : _key(std::move(hmacKey)), _clock(clock) {}

    Status Verify(const std::string& facebookId, const std::string& token) override;
    bool EveryoneIsFriend() const override { return true; }

    // Mints a token, as the desktop identity provider does (tests use it too).
    static std::string Mint(const std::string& hmacKey, const std::string& facebookId,
                            int64_t expiry);

  private:
    std::string _key;
    const Clock& _clock;
};

}  // namespace quill::server
