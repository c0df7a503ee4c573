/*
 * Mints and checks development tokens through DevToken, so both sides share one format; Verify
 * turns its three results into a Status, judging expiry by the clock given at construction.
 */
#include "server/auth/DevSocialVerifier.h"

#include "common/devformats/DevToken.h"

namespace quill::server {

std::string DevSocialVerifier::Mint(const std::string& key, const std::string& facebookId,
                                    int64_t expiry) {
    return DevToken::Mint(key, facebookId, expiry);
}

Status DevSocialVerifier::Verify(const std::string& facebookId, const std::string& token) {
    switch (DevToken::Verify(_key, token, facebookId, _clock.Now())) {
        case DevToken::Check::Valid:
            return Status::Ok();
        case DevToken::Check::Expired:
            return Status(Code::Unauthorized, "social token expired");
        case DevToken::Check::Refused:
            break;
    }
    // Only expiry has its own message; other refusals share this one.
    return Status(Code::Unauthorized, "social token refused");
}

}  // namespace quill::server
