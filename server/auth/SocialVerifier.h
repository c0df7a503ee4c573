#pragma once
// Checks that a social sign-in token really belongs to the Facebook id the
// client claims. The client's word is never enough.

#include <string>

#include "server/core/Status.h"

namespace quill::server {

class SocialVerifier {
public:
    virtual ~SocialVerifier() = default;
    // Ok when `token` is a live token of `facebookId`; Unauthorized otherwise.
    virtual Status Verify(const std::string& facebookId, const std::string& token) = 0;
    // In development every social account is a friend of every other.
    virtual bool EveryoneIsFriend() const = 0;
};

}  // namespace quill::server
