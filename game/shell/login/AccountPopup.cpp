/*
 * Handles the account popup's delete button: one request to the server, then a local sign-out when
 * its callback runs, whatever the answer holds. SignOutLocally is static and works on shared
 * services only, so it does not depend on the popup.
 */
#include "game/shell/login/AccountPopup.h"

#include "common/records/Define.h"
#include "common/wire/Requests.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/startup/AppInfo.h"
#include "game/ui/PopupParts.h"
#include "platform/social/SocialLogin.h"

namespace quill {

void AccountPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
}

void AccountPopup::OnClickDelete() {
    GameData& data = GameData::Instance();
    // For any other provider the press does nothing: no request and no sign-out.
    if (data.loginProvider != LoginProvider::Facebook) return;
    // One request: a second press would fade to the login scene twice.
    if (_sent) return;
    // Nothing here clears the flag again, so one popup sends at most one request.
    _sent = true;
    std::string facebookId;
    std::optional<std::string> token;
    // Without a social service or a current token the request still goes out, with an empty id and
    // no token.
    if (platform::SocialLogin* social = SocialAccount::Get()) {
        if (auto t = social->CurrentAccessToken()) {
            facebookId = t->userId;
            token = t->tokenString;
        }
    }
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, token);
    // The popup may be gone when the answer comes; the callback needs nothing of it.
    TarnWWW::Instance().Send(api::DeleteAccount(ctx, facebookId),
                             [](const std::optional<std::string>&) { SignOutLocally(); });
}

void AccountPopup::SignOutLocally() {
    SocialAccount::LogOut();
    api::ApplyDeleteAccount(GameData::Instance());
    SceneFlow::FadeScene(Define::SCENE_LOGIN, 0);
}

void AccountPopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
