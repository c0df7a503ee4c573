/*
 * Fetches the inbox and fills the popup with cells from the social list. Start plays the opening
 * and sends the request; the answer goes through OnInbox to DrawUI, which builds the cells, starts
 * the scroll to the top and offers the social sign-in to a player who lacks it.
 */
#include "game/social/SocialPopup.h"

#include "common/wire/Requests.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/login/BeSocial.h"
#include "game/social/SocialCell.h"
#include "game/social/SocialRequest.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"

namespace quill {

void SocialPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
    parts::Show(inviteCell, GameData::Instance().IsFB());
    if (engine::World* world = GetWorld()) Indicator::Instance(*world).Show(true);
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::GetInbox(SocialRequestContext()), [self](const std::optional<std::string>& text) {
            // The popup may be gone before the answer; then nobody else would hide the indicator
            // Start showed.
            engine::Node* node = self.Get();
            auto* popup =
                node && !node->IsDestroyed() ? node->GetComponent<SocialPopup>() : nullptr;
            if (!popup) {
                if (Indicator* busy = Indicator::Instance()) busy->Hide();
                return;
            }
            popup->OnInbox(text);
        });
}

void SocialPopup::OnInbox(const std::optional<std::string>& text) {
    if (engine::World* world = GetWorld()) Indicator::Instance(*world).Hide();
    std::optional<std::vector<InboxModel>> inbox = api::ReadInbox(api::ServerAnswer::Check(text));
    // A failed answer leaves the popup open with no cells; only an inbox that was read, even an
    // empty one, gets drawn.
    if (!inbox) return;
    inboxList = std::move(*inbox);
    DrawUI();
}

void SocialPopup::DrawUI() {
    if (!layoutParent) return;
    for (const SocialEntry& entry : BuildSocialList(inboxList, GameData::Instance().friends)) {
        engine::Node* node = MakeFromTemplate(PrefabPool::SOCIAL_CELL, *layoutParent);
        if (!node) continue;
        node->SetScale(1);
        if (auto* cell = node->GetComponent<SocialCell>()) cell->Set(entry);
    }
    drawn = true;
    StartRoutine(coScrollTop());
    if (GameData::Instance().IsFB()) return;
    // Opened on the parent layer, not on this node, so the offer does not hang on this popup,
    // which closes on the next line if it has no cells.
    if (engine::Node* layer = GetNode().Parent()) OpenBeSocialPopup(*layer);
    if (CellCount() == 0) Close();
}

int SocialPopup::CellCount() const {
    if (!layoutParent) return 0;
    int count = 0;
    for (std::size_t i = 0; i < layoutParent->ChildCount(); ++i) {
        engine::Node* child = layoutParent->Child(i);
        // A destroyed child can still be listed under the layout, so it must not count as a row.
        if (!child->IsDestroyed() && child->GetComponent<SocialCell>()) ++count;
    }
    return count;
}

engine::Routine SocialPopup::coScrollTop() {
    co_await engine::WaitRealtime(0.1);
    if (!scroll) co_return;
    auto* view = scroll->GetComponent<engine::ScrollView>();
    if (!view) co_return;
    engine::Node* content = view->content.Get();
    if (auto* layout = content ? content->GetComponent<engine::LayoutGroup>() : nullptr) {
        // The height has to be right before the scroll below, since a normalized position is
        // measured against the size of the content.
        content->SetSize({content->Size().x, layout->PreferredSize().y});
        layout->Rebuild();
    }
    view->SetNormalizedPosition({0, 1});
}

void SocialPopup::OnClickInvite() {
    if (!openInvite) return;
    if (engine::Node* layer = GetNode().Parent()) openInvite(*layer);
}

void SocialPopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
