/*
 * Shows one entry of the social list and carries out its button. Set takes the entry and draws it;
 * OnClick sends the request that fits the state, and the answer comes back to OnCollected or
 * OnSent, which move the row on if it succeeded. _waiting bars further taps from the send until
 * the answer, and each handler clears it first, so a refused request can be tapped again.
 */
#include "game/social/SocialCell.h"

#include "common/wire/Requests.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SpritePool.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/social/SocialRequest.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {

// The disabled label: grey 198/255.
constexpr float GREY = 198.0f / 255.0f;

void ShowBusy(engine::World* world) {
    if (world) Indicator::Instance(*world).Show(true);
}

void HideBusy(engine::World* world) {
    if (world) Indicator::Instance(*world).Hide();
}

}  // namespace

void SocialCell::SetFriend(const FriendModel& f, const std::optional<InboxModel>& gift) {
    Set({gift ? SocialState::FriendCollect : SocialState::FriendSend, f, gift});
}

void SocialCell::SetInviteGift(const FriendModel& f, const InboxModel& entry) {
    Set({SocialState::InviteCollect, f, entry});
}

void SocialCell::SetSpecialGift(const InboxModel& entry) {
    Set({SocialState::SpecialCollect, std::nullopt, entry});
}

void SocialCell::Set(const SocialEntry& entry) {
    socialState = entry.state;
    friendModel = entry.friendModel;
    inbox = entry.inbox;
    // 0 stands for no entry; the collect request names its entry by this id.
    inboxId = inbox ? inbox->id : 0;
    if (picture) {
        // Rows without a friend, such as special gifts, show the app icon instead.
        if (friendModel) {
            picture->SetFacebookPicture(friendModel->facebookId);
        } else if (const SpritePool* pool = SpritePool::Existing()) {
            picture->SetPictureWithSprite(pool->appIcon.Resource());
        }
    }
    Draw();
}

void SocialCell::Draw() {
    const SocialFace face = FaceOf({socialState, friendModel, inbox});
    parts::SetText(txtName, face.name);
    if (face.body) parts::SetText(txtBody, *face.body);
    parts::SetText(txtButton, Localization::Get(face.buttonKey));
    SetSprite(button, face.buttonSprite, false);
    SetInteractable(button, face.enabled);
    SetTextColor(txtButton,
                 face.enabled ? engine::Color::White() : engine::Color{GREY, GREY, GREY, 1});
}

void SocialCell::OnClick() {
    if (_waiting) return;
    engine::World* world = GetWorld();
    engine::NodeHandle self = GetNode().Handle();
    // Wraps a handler so that it runs only if the cell still exists when the answer comes. If the
    // cell has gone by then, the wrapper hides the busy indicator itself, as no handler will.
    auto back = [self](void (SocialCell::*apply)(const std::optional<std::string>&)) {
        return [self, apply](const std::optional<std::string>& text) {
            engine::Node* node = self.Get();
            auto* cell = node && !node->IsDestroyed() ? node->GetComponent<SocialCell>() : nullptr;
            if (!cell) {
                if (Indicator* busy = Indicator::Instance()) busy->Hide();
                return;
            }
            (cell->*apply)(text);
        };
    };
    switch (socialState) {
        case SocialState::InviteCollect:
        case SocialState::SpecialCollect:
        case SocialState::FriendCollect:
            _waiting = true;
            ShowBusy(world);
            TarnWWW::Instance().Send(api::CollectGift(SocialRequestContext(), inboxId),
                                     back(&SocialCell::OnCollected));
            break;
        case SocialState::FriendSend:
            // Leaves before _waiting is set; otherwise the row would wait for an answer to a
            // request it never sent.
            if (!friendModel) return;
            _waiting = true;
            ShowBusy(world);
            TarnWWW::Instance().Send(api::SendGift(SocialRequestContext(), friendModel->facebookId),
                                     back(&SocialCell::OnSent));
            break;
        case SocialState::Complete:
            break;
    }
}

void SocialCell::OnCollected(const std::optional<std::string>& text) {
    _waiting = false;
    engine::World* world = GetWorld();
    HideBusy(world);
    const api::UserOutcome out =
        api::ApplyUserAnswer(api::ServerAnswer::Check(text), GameData::Instance());
    // Without a new user record the row stays as it was, gift included.
    if (!out.ok || !out.userReplaced) return;
    if (world) {
        UserDisplay& bar = UserDisplay::Instance(*world);
        bar.RefreshText(true);
        // Read before the inbox entry is cleared below, as it decides which counter runs.
        const EarnKind earned = inbox ? EarnOf(*inbox) : EarnKind::None;
        if (earned == EarnKind::Coin)
            bar.RunCoinAnimation();
        else if (earned == EarnKind::Ticket)
            bar.RunTicketAnimation();
    }
    // A friend outlasts the gift: the row turns into a send row, whose button depends on canGift.
    // Invite and special rows have nothing left to offer and are removed.
    if (socialState == SocialState::FriendCollect && friendModel) {
        socialState = SocialState::FriendSend;
        inbox.reset();
        inboxId = 0;
        Draw();
        return;
    }
    socialState = SocialState::Complete;
    GetNode().SetActive(false);
    GetNode().Destroy();
}

void SocialCell::OnSent(const std::optional<std::string>& text) {
    _waiting = false;
    HideBusy(GetWorld());
    if (!friendModel) return;
    if (!api::ApplySendGift(api::ServerAnswer::Check(text), GameData::Instance(),
                            friendModel->facebookId))
        return;
    // FaceOf reads canGift, so the redraw turns the button grey and disables it.
    friendModel->canGift = false;
    Draw();
}

}  // namespace quill
