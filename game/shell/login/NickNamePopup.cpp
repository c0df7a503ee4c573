/*
 * Sends the typed name to the server and, once the answer is accepted, stores it in GameData,
 * refreshes the name display and closes the popup. The answer may arrive after the popup has gone,
 * so the data is updated first and the popup is looked up again afterwards.
 */
#include "game/shell/login/NickNamePopup.h"

#include "common/wire/Requests.h"
#include "engine/ui/InputField.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/TarnWWW.h"
#include "game/shell/login/BeSocial.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"

namespace quill {

void NickNamePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(animPopup);
}

void NickNamePopup::Submit() {
    if (!inputName) return;
    const std::string name = inputName->GetText();
    if (name.empty()) return;
    // Hidden before sending, so a second press cannot send the name twice.
    parts::Show(btnSubmit, false);
    GameData& data = GameData::Instance();
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    // The callback holds a handle instead of this, because the popup can be destroyed while the
    // request is under way.
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::SetName(ctx, name), [self, name](const std::optional<std::string>& text) {
            // The name is the player's even when the popup has gone meanwhile.
            if (!api::ApplySetName(api::ServerAnswer::Check(text), GameData::Instance(), name))
                return;
            UserDisplay::Instance().RefreshText(false);
            engine::Node* node = self.Get();
            if (!node || node->IsDestroyed()) return;
            if (auto* popup = node->GetComponent<NickNamePopup>()) {
                parts::PlayClose(*popup, popup->animPopup, popup->_closing);
            }
        });
}

// A sibling of this popup is created, so a popup without a parent opens nothing.
void NickNamePopup::OnClickConnect() {
    if (engine::Node* layer = GetNode().Parent()) OpenBeSocialPopup(*layer);
}

}  // namespace quill
