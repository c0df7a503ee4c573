/*
 * Builds the achievements popup and fills it with one row per record. The registered builder
 * creates the node tree and stores the nodes that Start needs in the component's fields. Start
 * then reads the games service's records once, adding achievements first and leaderboards after
 * them, and shows the empty text if no row came out. Records that change while the popup is open
 * do not alter its rows.
 */
#include "game/shell/games/AchievementsPopup.h"

#include <cmath>

#include "common/records/Define.h"
#include "common/util/TarnMisc.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/net/GameData.h"
#include "game/shell/GameCenterManager.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"
#include "platform/games/GamesService.h"

namespace quill {

namespace {

using engine::Node;

// Appends one row to the list; done only chooses between the lit and the plain ring.
Node* Row(Node& list, const std::string& name, const std::string& value, bool done) {
    Node* row = parts::Picture(list, "row", "art/settings/row");
    parts::Picture(*row, "icon", done ? "art/social/ring_active" : "art/social/ring", {-246, 0})
        ->SetScale(0.6f);
    Node* c = parts::Label(*row, "caption", name, {-20, 0}, 24, engine::Color::White(), {380, 40});
    c->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    parts::Figure(*row, "value", {210, 0}, 26, {150, 44});
    parts::SetText(row->Find("value"), value);
    return row;
}

}  // namespace

// Goes from id to name by building both possible ids for each room and comparing, since an id is
// not taken apart. An id that matches no room in normalThemes comes back unchanged.
std::string AchievementsPopup::AchievementName(const std::string& id) {
    for (const ThemeModel& room : GameData::Instance().normalThemes) {
        const std::string theme = Localization::Get("Theme_" + std::to_string(room.id));
        if (id == Define::ACHIEVEMENT_PLAY_THEME(room.id))
            return Localization::Format("Achievement_Played", {theme});
        if (id == Define::ACHIEVEMENT_UNLOCK_THEME(room.id))
            return Localization::Format("Achievement_Opened", {theme});
    }
    return id;
}

void AchievementsPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
    platform::GamesRecords records;
    // Without a service the records stay empty, and the popup opens with its empty text.
    if (GameCenterManager::service) records = GameCenterManager::service->Records();
    if (list) {
        for (const auto& [id, progress] : records.achievements) {
            // Clamped first, then rounded, and the rounded figure decides the ring: 99.6 becomes
            // 100 and counts as done, 99.4 stays at 99, and -5 shows as 0.
            const long percent = std::lround(std::min(100.0, std::max(0.0, progress)));
            Row(*list, AchievementName(id), std::to_string(percent) + "%", percent >= 100);
        }
        // A score has no unfinished state, so its row always gets the lit ring.
        for (const auto& [id, score] : records.leaderboards)
            Row(*list, Localization::Format("Achievement_Best", {id}),
                TarnMisc::ToNumberString(score), true);
    }
    // Has to follow both loops, because RowCount counts the list's children. A missing list counts
    // as 0 and so shows the text too.
    parts::Show(txtEmpty, RowCount() == 0);
}

int AchievementsPopup::RowCount() const {
    return list ? static_cast<int>(list->ChildCount()) : 0;
}

void AchievementsPopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

void RegisterAchievementsTemplate(engine::Templates& templates) {
    templates.Register(AchievementsPopup::TEMPLATE_NAME, [](Node& root) {
        parts::Veil(root);
        // The component is added before its nodes exist; its pointers are filled in as the tree
        // grows below.
        auto* p = root.AddComponent<AchievementsPopup>();
        Node* panel = parts::Picture(root, "anim", "art/social/panel", {0, -8});
        p->anim = panel;
        Node* title = parts::Label(*panel, "txtTitle", Localization::Get("Achievement_Title"),
                                   {0, 243}, 38, engine::Color::White(), {560, 50});
        title->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
        // The lambda holds a raw pointer to the component, which sits on the root above this
        // button.
        parts::PictureButton(*panel, "btnClose", "art/settings/btn_close", {350, 262},
                             [p] { p->OnClickClose(); });
        Node* well = panel->CreateChild("scroll");
        well->SetSize({700, 456});
        well->SetPosition({0, -27});
        auto* view = well->AddComponent<engine::ScrollView>();
        Node* list = well->CreateChild("list");
        list->SetSize({700, 0});
        auto* rows = list->AddComponent<engine::LayoutGroup>();
        rows->kind = engine::LayoutGroup::Kind::Vertical;
        rows->spacing = 6;
        rows->padding.top = 10;
        rows->childAlignment = {0.5f, 0};
        view->content = list->Handle();
        // Start adds its rows to this node; left null, no row would be made.
        p->list = list;
        p->txtEmpty = parts::Label(*panel, "txtEmpty", Localization::Get("Achievement_None"),
                                   {0, -20}, 26, engine::Color::White(), {560, 90}, true);
    });
}

// The template must have been registered under this name beforehand.
AchievementsPopup* OpenAchievementsPopup(engine::Node& parent) {
    return TarnPopup::Create<AchievementsPopup>(AchievementsPopup::TEMPLATE_NAME, parent);
}

}  // namespace quill
