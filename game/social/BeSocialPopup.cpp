/*
 * Lets a guest trade the guest session for a social one. A tap locks the button and asks the login
 * service for a token; without one the button comes back, with one the game data is reset and the
 * login scene takes over.
 */
#include "game/social/BeSocialPopup.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/login/SocialAccount.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"
#include "platform/social/SocialLogin.h"

namespace quill {

void BeSocialPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
}

void BeSocialPopup::OnClickConnect() {
    if (GameData::Instance().loginProvider != LoginProvider::Guest) return;
    platform::SocialLogin* social = SocialAccount::Get();
    if (!social) return;
    SetInteractable(btnConnect, false);
    engine::NodeHandle self = GetNode().Handle();
    social->LogInWithReadPermissions(
        {platform::PUBLIC_PROFILE}, [self](const platform::LoginResult& result) {
            if (!result.token) {
                engine::Node* node = self.Get();
                auto* popup =
                    node && !node->IsDestroyed() ? node->GetComponent<BeSocialPopup>() : nullptr;
                if (popup) SetInteractable(popup->btnConnect, true);
                return;
            }
            // The login scene signs in socially and reloads the account.
            GameData::Destroy();
            // Set after Destroy so that the flag lands on the fresh data; set before, it would go
            // with the old.
            GameData::Instance().isFacebookAutoLogin = true;
            SceneFlow::FadeScene(Define::SCENE_LOGIN);
        });
}

void BeSocialPopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
