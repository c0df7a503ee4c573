#pragma once
// Checks that a social sign-in token really belongs to the Facebook id the
// client claims. The client's word is never enough.

#include <optional>
#include <string>
#include <vector>

#include "server/core/Status.h"

namespace quill::server {

// A friend as the social network names them.
struct SocialFriend {
    std::string facebookId;
    std::string name;
};

class SocialVerifier {
  public:
    virtual ~SocialVerifier() = default;
    // Ok when `token` is a live token of `facebookId`; Unauthorized otherwise.
    virtual Status Verify(const std::string& facebookId, const std::string& token) = 0;
    // In development every social account is a friend of every other.
    virtual bool EveryoneIsFriend() const = 0;
    // The user's friends on the social network; nullopt when it cannot say.
    // Only asked when EveryoneIsFriend() is false.
    virtual std::optional<std::vector<SocialFriend>> Friends(const std::string& facebookId,
                                                             const std::string& token) {
        (void)facebookId, (void)token;
        return std::nullopt;
    }
};

}  // namespace quill::server
