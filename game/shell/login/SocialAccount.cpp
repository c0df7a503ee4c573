/*
 * Keeps one shared pointer to the sign-in service and answers without it as if nobody were signed
 * in.
 */
#include "game/shell/login/SocialAccount.h"

#include "platform/social/SocialLogin.h"

namespace quill {
namespace {
platform::SocialLogin* gSocial = nullptr;
}

void SocialAccount::Set(platform::SocialLogin* social) {
    gSocial = social;
}

platform::SocialLogin* SocialAccount::Get() {
    return gSocial;
}

void SocialAccount::LogOut() {
    // Without a current token the service is not called.
    if (gSocial && gSocial->CurrentAccessToken()) gSocial->LogOut();
}

bool SocialAccount::IsLoggedIn() {
    return gSocial && gSocial->IsLoggedIn();
}

}  // namespace quill
