/*
 * Fills and runs the profile popup on nodes the layout has already built. Start shows the first
 * collection page, writes the header and summary figures from GameData and makes the avatar cells.
 * Tabs go through ShowTab, which leaves one panel visible; the collection tiles are destroyed on
 * leaving that tab and rebuilt by SetCollectionPage on return. A pressed avatar cell marks itself,
 * sends the choice, then calls onSelected, through which the popup updates the other cells, the
 * header and the top bar without waiting for the answer. The account's own avatar value changes
 * when the answer is OK.
 */
#include "game/lobby/profile/UserSummaryPopup.h"

#include <algorithm>
#include <cmath>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/lobby/PlayerRequest.h"
#include "game/lobby/collection/CollectionSummary.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/games/AchievementsPopup.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {

constexpr const char* TAB_ACTIVE = "buttonYellow";
constexpr const char* TAB_INACTIVE = "buttonJade";
constexpr const char* RIM = "art/social/ring";
constexpr const char* RIM_ACTIVE = "art/social/ring_active";

// Avatar 0 is the social picture for a signed-in social player with a token.
std::string SocialPictureId(int avatar) {
    if (avatar != 0 || !GameData::Instance().IsFB() || !UserDisplay::socialUserId) return "";
    return UserDisplay::socialUserId();
}

int AvatarCount() {
    const SpritePool* pool = SpritePool::Existing();
    return pool ? static_cast<int>(pool->spAvatars.size()) : 0;
}

// Shows avatar `index` (or the social picture) in a picture node.
void ShowAvatar(engine::Node* node, int index) {
    // The range check also covers the pool: without one AvatarCount is 0, so no index passes and
    // Existing() below is not null. Avatar 0 needs a sprite in the pool even when the social
    // picture is shown.
    if (!node || index < 0 || index >= AvatarCount()) return;
    const std::string socialId = SocialPictureId(index);
    TarnPicture* picture = node->GetComponent<TarnPicture>();
    // Avatar cells are built with just an Image, so their first call adds the TarnPicture.
    if (!picture) picture = node->AddComponent<TarnPicture>();
    if (!socialId.empty())
        picture->SetFacebookPicture(socialId);
    else
        picture->SetPictureWithSprite(SpritePool::Existing()->spAvatars[index].Resource());
}

}  // namespace

// --- avatar cell -------------------------------------------------------------

void AvatarSelect::SetAvatar(int index, bool isSelected) {
    ShowAvatar(imgAvatar, index);
    _index = index;
    SetSelected(isSelected);
    // Until this is set OnClick ignores presses; SetSelected above does not call onSelected, so
    // filling a cell sends nothing.
    isInit = true;
}

void AvatarSelect::SetSelected(bool isOn) {
    _selected = isOn;
    parts::SetPicture(imgPortrait, isOn ? RIM_ACTIVE : RIM);
}

void AvatarSelect::OnClick() {
    if (!isInit || _selected) return;
    SetSelected(true);
    const int index = _index;
    // The callback holds the index and not the cell, because the popup may be gone when the answer
    // comes. GameData takes the avatar only if the answer is OK.
    TarnWWW::Instance().Send(api::SetAvatar(PlayerRequestContext(), index),
                             [index](const std::optional<std::string>& text) {
                                 api::ApplySetAvatar(api::ServerAnswer::Check(text),
                                                     GameData::Instance(), index);
                             });
    if (onSelected) onSelected(index);
}

// --- popup ---------------------------------------------------------------------

void UserSummaryPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
    ShowCollectionTab();
    const GameData& data = GameData::Instance();
    const UserModel& user = data.user;
    parts::SetText(txtName, user.name);
    parts::SetText(txtLevel, Localization::Format("Profile_Level", {std::to_string(user.level)}));
    parts::Show(btnNickNameChange, !data.IsFB());
    if (userPicture) ShowAvatar(&userPicture->GetNode(), user.avatar);

    if (gridAvatar) {
        for (int i = 0; i < AvatarCount(); ++i) {
            engine::Node* node = MakeFromTemplate(PrefabPool::AVATAR_SELECTOR, *gridAvatar);
            auto* cell = node ? node->GetComponent<AvatarSelect>() : nullptr;
            if (!cell) continue;
            node->SetScale(1);
            cell->SetAvatar(i, i == user.avatar);
            cell->onSelected = [this](int index) { OnAvatarSelected(index); };
        }
    }
    // playSince is a length of time, not a date: 216000 seconds make 2.5 days.
    const double days = std::chrono::duration<double>(user.playSince).count() / (24.0 * 3600.0);
    parts::SetText(txtSince, SinceText(days));
    parts::SetText(txtBingos, TarnMisc::ToNumberString(user.bingoCount));
    const int complete = data.userCollection.GetCompleteCount();
    parts::SetText(txtCollections, TarnMisc::ToNumberString(complete));
    parts::SetText(txtBonus, TarnMisc::ToNumberString(complete * 10));
}

// Drops the part day, so 2.9 gives "2 Days" and 1.9 gives "1 Day".
std::string UserSummaryPopup::SinceText(double days) {
    const long whole = static_cast<long>(std::trunc(days));
    return std::to_string(whole) + (whole > 1 ? " Days" : " Day");
}

std::vector<AvatarSelect*> UserSummaryPopup::Avatars() const {
    return gridAvatar ? gridAvatar->GetComponentsInChildren<AvatarSelect>()
                      : std::vector<AvatarSelect*>{};
}

void UserSummaryPopup::ShowTab(Tab tab) {
    currentTab = tab;
    struct Pair {
        Tab tab;
        engine::Node* button;
        engine::Node* panel;
    };
    for (const Pair& p : {Pair{Tab::Collection, tabCollection, panelCollection},
                          Pair{Tab::Avatar, tabAvatar, panelAvatar},
                          Pair{Tab::Summary, tabSummary, panelSummary}}) {
        const bool on = p.tab == tab;
        parts::Show(p.panel, on);
        SetSprite(p.button, on ? TAB_ACTIVE : TAB_INACTIVE, false);
        if (on && p.button) p.button->SetAsLastSibling();
    }
    // The walk by index counts on Destroy leaving the child list in place while the loop runs;
    // SetCollectionPage clears the grid the same way.
    if (tab != Tab::Collection && gridCollection) {
        for (std::size_t i = 0; i < gridCollection->ChildCount(); ++i)
            gridCollection->Child(i)->Destroy();
    }
}

void UserSummaryPopup::ShowCollectionTab() {
    ShowTab(Tab::Collection);
    // collectionPage survives a change of tab, so the player comes back to the page they left.
    SetCollectionPage(collectionPage);
}

void UserSummaryPopup::ShowCharacterTab() {
    ShowTab(Tab::Avatar);
}

void UserSummaryPopup::ShowSummaryTab() {
    ShowTab(Tab::Summary);
}

// Does not clamp the page; the arrow handlers keep it between 0 and LastPage.
void UserSummaryPopup::SetCollectionPage(int page) {
    collectionPage = page;
    if (!gridCollection) return;
    for (std::size_t i = 0; i < gridCollection->ChildCount(); ++i)
        gridCollection->Child(i)->Destroy();
    const GameData& data = GameData::Instance();
    const auto& rooms = data.normalThemes;
    const SpritePool* pool = SpritePool::Existing();
    // With 8 rooms, page 0 covers indexes 0 to 5 and page 1 covers 6 and 7.
    for (int i = page * PAGE_SIZE;
         i < std::min<int>(static_cast<int>(rooms.size()), (page + 1) * PAGE_SIZE); ++i) {
        engine::Node* node = MakeFromTemplate(PrefabPool::USER_COLLECTION_SUMMARY, *gridCollection);
        auto* tile = node ? node->GetComponent<CollectionSummary>() : nullptr;
        if (!tile) continue;
        node->SetScale(1);
        const ThemeModel& room = rooms[i];
        // Thumbnails go by the room's position in normalThemes, while name and count go by
        // room.id, so the sprite order must match the list order.
        if (pool && i < static_cast<int>(pool->spThemeThumbnails.size()))
            pool->spThemeThumbnails[i].ApplyTo(tile->imgThumbnail);
        parts::SetText(tile->txtThemeName, Localization::Get("Theme_" + std::to_string(room.id)));
        parts::SetText(tile->txtCollectionCount,
                       std::to_string(data.userCollection.GetCollectionCount(room.id)) + " / 16");
        tile->themeId = room.id;
        // A room opens at its openLevel: level 5 unlocks a room with openLevel 5.
        tile->SetLock(data.user.level < room.openLevel);
    }
}

void UserSummaryPopup::OnClickCollectionPast() {
    if (collectionPage > 0) SetCollectionPage(collectionPage - 1);
}

void UserSummaryPopup::OnClickCollectionNext() {
    const int rooms = static_cast<int>(GameData::Instance().normalThemes.size());
    if (collectionPage < LastPage(rooms)) SetCollectionPage(collectionPage + 1);
}

void UserSummaryPopup::ShowNickNameChange() {
    engine::Node* layer = GetNode().Parent();
    if (!layer) return;
    auto* nick = TarnPopup::Create<NickNamePopup>(PrefabPool::POPUP_TOURNAMENT_NICKNAME, *layer);
    if (!nick) return;
    // The name popup is a sibling and may outlive this one, so its callback holds a handle and
    // looks the popup up again instead of keeping `this`.
    engine::NodeHandle self = GetNode().Handle();
    nick->onClose = [self] {
        engine::Node* node = self.Get();
        auto* popup =
            node && !node->IsDestroyed() ? node->GetComponent<UserSummaryPopup>() : nullptr;
        if (popup) parts::SetText(popup->txtName, GameData::Instance().user.name);
    };
}

void UserSummaryPopup::ShowAchievements() {
    if (engine::Node* layer = GetNode().Parent()) OpenAchievementsPopup(*layer);
}

void UserSummaryPopup::OnAvatarSelected(int index) {
    for (AvatarSelect* cell : Avatars()) {
        // The pressed cell has already marked itself, so the others are cleared here; SetSelected
        // does not call onSelected, so this cannot loop.
        if (cell->Index() != index && cell->IsSelected()) cell->SetSelected(false);
    }
    if (userPicture) ShowAvatar(&userPicture->GetNode(), index);
    // The top bar shows the choice at once, by the same rule.
    if (engine::World* world = GetWorld()) {
        UserDisplay& bar = UserDisplay::Instance(*world);
        if (bar.picture) {
            // A load still pending could otherwise put its picture over the new choice.
            if (auto* loading = bar.picture->GetComponent<TarnPicture>()) loading->CancelLoad();
            // SetUserAvatar takes no index, so the choice is put into user.avatar for the call and
            // then put back. The lasting change is left to ApplySetAvatar, so a refused choice
            // does not stay in the account data.
            const int kept = GameData::Instance().user.avatar;
            GameData::Instance().user.avatar = index;
            bar.SetUserAvatar();
            GameData::Instance().user.avatar = kept;
        }
    }
}

void UserSummaryPopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
