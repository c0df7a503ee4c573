/*
 * Reads the account state afresh on every call and caches nothing here; a token goes into the
 * context only if IsFB holds, a login object exists and that object has a current token.
 */
#include "game/social/SocialRequest.h"

#include <optional>
#include <string>

#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/startup/AppInfo.h"
#include "platform/social/SocialLogin.h"

namespace quill {

api::RequestContext SocialRequestContext() {
    GameData& data = GameData::Instance();
    std::optional<std::string> token;
    if (data.IsFB()) {
        if (platform::SocialLogin* social = SocialAccount::Get()) {
            if (auto t = social->CurrentAccessToken()) token = t->tokenString;
        }
    }
    return api::ForPlayer(AppInfo::DeviceContext(), data, token);
}

}  // namespace quill
