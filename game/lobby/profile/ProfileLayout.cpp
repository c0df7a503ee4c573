/*
 * Builds the node trees of the profile popup and of one avatar cell, and registers the two
 * builders as named templates. A builder adds the component, stores the nodes it creates in that
 * component's public fields, and hooks button presses to its methods through lambdas that hold the
 * component pointer. Captions are set here, while name, level, figures and tiles are filled in
 * later by UserSummaryPopup::Start and the tab methods. RegisterProfileTemplates has to run before
 * OpenUserSummaryPopup can find its template.
 */
#include "game/lobby/profile/ProfileLayout.h"

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/lobby/profile/UserSummaryPopup.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using engine::Node;
using engine::Vec2;
using parts::Label;
using parts::Picture;

Node* Grid(Node& parent, const char* name, Vec2 at, Vec2 size, Vec2 cell, int columns,
           Vec2 spacing) {
    Node* n = parent.CreateChild(name);
    n->SetPosition(at);
    n->SetSize(size);
    auto* g = n->AddComponent<engine::LayoutGroup>();
    g->kind = engine::LayoutGroup::Kind::Grid;
    g->cellSize = cell;
    g->columns = columns;
    g->gridSpacing = spacing;
    g->childAlignment = {0.5f, 0.5f};
    return n;
}

// The three tab panels share this place and size, so they overlap; ShowTab keeps one of them
// visible at a time.
Node* Panel(Node& root, const char* name) {
    Node* n = root.CreateChild(name);
    n->SetPosition({0, -100});
    n->SetSize({700, 350});
    return n;
}

// Returns the value node rather than the row, since that is what the popup keeps and Start writes
// the figure into.
Node* SummaryRow(Node& panel, const char* name, const std::string& caption, float y) {
    Node* row = Picture(panel, name, "art/settings/row", {0, y});
    Node* c = Label(*row, "caption", caption, {-100, 0}, 26, engine::Color::White(), {340, 40});
    c->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    Node* v = parts::Figure(*row, "value", {180, 0}, 30, {200, 44});
    return v;
}

void BuildAvatarSelect(Node& root) {
    root.SetSize({84, 84});
    auto* a = root.AddComponent<AvatarSelect>();
    root.AddComponent<engine::Image>();  // catches presses over the whole cell
    root.SetColor(engine::Color::White().WithAlpha(0));
    root.AddComponent<engine::Button>()->AddListener([a] { a->OnClick(); });
    Node* pic = root.CreateChild("imgAvatar");
    pic->SetSize({72, 72});
    // The picture must not take the press, which belongs to the button on the root.
    pic->AddComponent<engine::Image>()->raycastTarget = false;
    a->imgAvatar = pic;
    a->imgPortrait = parts::Still(Picture(root, "imgPortrait", "art/social/ring"));
}

void BuildUserSummary(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<UserSummaryPopup>();
    Node* panel = Picture(root, "anim", "art/social/panel", {0, -8});
    // Everything but the veil hangs under this panel, the node that PlayOpen and PlayClose get, so
    // a new part belongs under it too.
    p->anim = panel;
    parts::PictureButton(*panel, "btnClose", "art/settings/btn_close", {350, 262},
                         [p] { p->OnClickClose(); });

    Node* pic = panel->CreateChild("userPicture");
    pic->SetSize({100, 100});
    pic->SetPosition({-300, 218});
    pic->AddComponent<engine::Image>();
    // ShowAvatar looks for this component on the node and reuses it.
    p->userPicture = pic->AddComponent<TarnPicture>();
    Picture(*panel, "rim", "art/social/ring", {-300, 218})->SetScale(1.2f);
    p->txtName = Label(*panel, "txtName", "", {-90, 236}, 34, engine::Color::White(), {320, 44});
    p->txtName->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    p->txtName->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    p->txtLevel = Label(*panel, "txtLevel", "", {-90, 196}, 24, engine::Color::White(), {320, 34});
    p->txtLevel->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    // Kept in a field because Start hides it for a Facebook player.
    p->btnNickNameChange =
        &parts::SpriteButton(*panel, "btnNickNameChange", "buttonBlue", {60, 192}, {150, 54},
                             Localization::Get("Profile_Rename"), [p] { p->ShowNickNameChange(); })
             ->GetNode();

    // Both on the level's line, so a long name has the whole row above them.
    parts::SpriteButton(*panel, "btnAchievements", "buttonGreen", {230, 192}, {150, 54},
                        Localization::Get("Profile_Achievements"), [p] { p->ShowAchievements(); });
    // These replace the size and place given at creation, so the name's box is adjusted here.
    p->txtName->SetSize({540, 44});
    p->txtName->SetPosition({20, 240});
    // Tabs start with the same sprite name as TAB_INACTIVE; ShowTab then marks the current one.
    auto tab = [&](const char* name, const std::string& caption, float x, auto fn) {
        return &parts::SpriteButton(*panel, name, "buttonJade", {x, 130}, {215, 64}, caption, fn)
                    ->GetNode();
    };
    p->tabCollection = tab("tabCollection", Localization::Get("Profile_Collection"), -225,
                           [p] { p->ShowCollectionTab(); });
    p->tabAvatar =
        tab("tabAvatar", Localization::Get("Profile_Avatar"), 0, [p] { p->ShowCharacterTab(); });
    p->tabSummary =
        tab("tabSummary", Localization::Get("Profile_Summary"), 225, [p] { p->ShowSummaryTab(); });

    p->panelCollection = Panel(*panel, "panelCollection");
    // The room tiles keep their own size; the grid shrinks to the panel.
    p->gridCollection =
        Grid(*p->panelCollection, "gridCollection", {0, -6}, {700, 500}, {220, 240}, 3, {14, 12});
    // Three columns take 3 * 220 + 2 * 14 = 688 and two rows 2 * 240 + 12 = 492; at 0.7 that is
    // about 482 by 344, inside the 700 by 350 panel. Three by two is also PAGE_SIZE, so the two
    // change together.
    p->gridCollection->SetScale(0.7f);
    parts::PictureButton(*p->panelCollection, "btnPast", "art/lobby/arrow_left", {-325, 0},
                         [p] { p->OnClickCollectionPast(); })
        ->GetNode()
        .SetScale(0.6f);
    parts::PictureButton(*p->panelCollection, "btnNext", "art/lobby/arrow_right", {325, 0},
                         [p] { p->OnClickCollectionNext(); })
        ->GetNode()
        .SetScale(0.6f);

    p->panelAvatar = Panel(*panel, "panelAvatar");
    // Seven columns take 7 * 84 + 6 * 10 = 648 of the 680 width, and three rows 3 * 84 + 2 * 14 =
    // 280 of the 340 height. The cell size matches the root size in BuildAvatarSelect.
    p->gridAvatar = Grid(*p->panelAvatar, "gridAvatar", {0, 0}, {680, 340}, {84, 84}, 7, {10, 14});

    p->panelSummary = Panel(*panel, "panelSummary");
    p->txtSince = SummaryRow(*p->panelSummary, "rowSince", Localization::Get("Profile_Since"), 120);
    p->txtBingos =
        SummaryRow(*p->panelSummary, "rowBingos", Localization::Get("Profile_Bingos"), 40);
    p->txtCollections = SummaryRow(*p->panelSummary, "rowCollections",
                                   Localization::Get("Profile_Collections"), -40);
    p->txtBonus =
        SummaryRow(*p->panelSummary, "rowBonus", Localization::Get("Profile_Bonus"), -120);
}

}  // namespace

void RegisterProfileTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_USER_SUMMARY, BuildUserSummary);
    templates.Register(PrefabPool::AVATAR_SELECTOR, BuildAvatarSelect);
}

UserSummaryPopup* OpenUserSummaryPopup(engine::Node& parent) {
    return TarnPopup::Create<UserSummaryPopup>(PrefabPool::POPUP_USER_SUMMARY, parent);
}

}  // namespace quill
