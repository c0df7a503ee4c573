/*
 * Builds the top bar's node tree in code and hands the finished nodes to a UserDisplay component
 * on the root. The background goes in first, then the profile area and the four balance pills,
 * then an Animator whose tracks find the icons by node path, and last the component whose fields
 * point into that tree. The texts stay empty here and the avatar clear, to be filled through those
 * fields later. Node names therefore tie the pills to the animation states.
 */
#include "game/shell/topbar/UserDisplayLayout.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Palette.h"

namespace quill {
namespace {

constexpr engine::Vec2 BAR_SIZE{engine::REFERENCE_WIDTH, 84};

// Presses pass through these pictures because raycastTarget is off; a caller that wants a
// pressable one, as Pill does for its plus, must switch it back on.
engine::Node* Picture(engine::Node& parent, const char* name, const std::string& art,
                      engine::Vec2 at, engine::Vec2 size) {
    engine::Node* n = parent.CreateChild(name);
    n->SetPosition(at);
    n->SetSize(size);
    auto* img = n->AddComponent<engine::Image>();
    img->SetPicture("art/round/" + art);
    img->raycastTarget = false;
    return n;
}

engine::Node* Label(engine::Node& parent, const char* name, engine::Vec2 at, engine::Vec2 size,
                    float fontSize, engine::TextAlign align) {
    engine::Node* n = parent.CreateChild(name);
    n->SetPosition(at);
    n->SetSize(size);
    auto* t = n->AddComponent<engine::Text>();
    t->SetFont(engine::BOLD_FONT);
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    auto* outline = n->AddComponent<engine::Outline>();
    outline->effectColor = palette::PLUM;
    outline->effectDistance = {1.5f, -1.5f};
    return n;
}

struct Balance {
    engine::Node* icon;
    engine::Node* text;
};

// A pill with its icon at the left end, the figure in the middle and the
// buy-more plus at the right end; x is the pill's centre.
Balance Pill(engine::Node& bar, const std::string& kind, const char* art, float x, int shopTab) {
    // The group's name is the first half of the animation path: kind "coin" with the child "icon"
    // gives "coin/icon", so renaming either means changing the Pulse calls too.
    engine::Node* group = bar.CreateChild(kind);
    group->SetPosition({x, 4});
    group->SetSize({190, 60});
    Picture(*group, "pill", "topbar_pill", {0, 0}, {176, 43.2f});
    Balance b;
    b.icon = Picture(*group, "icon", art, {-75, 2}, {48, 48});
    // Between the icon and the plus: seven figures and their commas fit.
    b.text = Label(*group, "text", {2.5f, 0}, {104, 30}, 18, engine::TextAlign::MiddleCenter);
    engine::Node* plus = Picture(*group, "plus", "button_plus", {73, 0}, {34, 34});
    plus->GetComponent<engine::Image>()->raycastTarget = true;
    // The callback is read at the press, not when the bar is built, so the app may set onClickPlus
    // later; the tab number is copied into the listener.
    plus->AddComponent<engine::Button>()->AddListener([shopTab] {
        if (UserDisplay::onClickPlus) UserDisplay::onClickPlus(shopTab);
    });
    return b;
}

// Earn: the icon swells and settles; spend: it shrinks and settles.
engine::AnimState Pulse(const std::string& state, const std::string& iconPath, float peak) {
    engine::AnimState s;
    s.name = state;
    s.length = 0.5;
    // Starting and ending at scale 1 leaves the icon at its normal size once the state is over.
    // With peak 1.35 it grows for 0.15 s, then takes 0.35 s to return, passing 1.175 at 0.325 s.
    s.tracks.push_back(engine::AnimTrack::Linear(iconPath, engine::AnimProperty::Scale,
                                                 {{0.0f, 1.0f}, {0.15f, peak}, {0.5f, 1.0f}}));
    return s;
}

}  // namespace

UserDisplay* BuildUserDisplay(engine::Node& root) {
    root.SetSize(BAR_SIZE);
    // The centre sits half a bar below the top edge at 320: 320 - 84 / 2 = 278, so the bar covers
    // 236 to 320.
    root.SetPosition({0, 320 - BAR_SIZE.y / 2});
    Picture(root, "background", "topbar_bg", {0, 0}, BAR_SIZE);

    engine::Node* profile = root.CreateChild("profile");
    profile->SetPosition({-430, 4});
    profile->SetSize({260, 76});
    // Positions below are relative to the profile area's centre.
    engine::Node* avatar = profile->CreateChild("picture");
    avatar->SetPosition({-90, 0});
    avatar->SetSize({58, 58});
    // Clear until the avatar rule gives it a picture.
    avatar->SetColor(engine::Color(1, 1, 1, 0));
    avatar->AddComponent<engine::Image>()->raycastTarget = false;
    Picture(*profile, "avatarFrame", "avatar_frame", {-90, 0}, {69.1f, 69.1f});
    Picture(*profile, "expFrame", "exp_bar_frame", {45, -10}, {176, 25.6f});
    engine::Node* fill = Picture(*profile, "imgExpBar", "exp_bar_fill", {42, -10}, {160, 16});
    fill->GetComponent<engine::Image>()->fillMethod = engine::FillMethod::Horizontal;
    Picture(*profile, "levelStar", "level_star", {-48, -20}, {38.4f, 38.4f});
    engine::Node* level =
        Label(*profile, "txtLevel", {-48, -21}, {36, 24}, 15, engine::TextAlign::MiddleCenter);
    engine::Node* name =
        Label(*profile, "txtName", {50, 18}, {170, 24}, 16, engine::TextAlign::MiddleLeft);

    // Centres lie 190 apart, the width of a pill's group, so the groups touch without overlapping:
    // the coin's runs from -255 to -65 and the key's ends at 505, inside the half width of 568.
    // The last argument is the shop tab its plus opens.
    const Balance coin = Pill(root, "coin", "topbar_coin", -160, 1);
    const Balance ticket = Pill(root, "ticket", "topbar_ticket", 30, 2);
    const Balance power = Pill(root, "power", "topbar_power", 220, 3);
    const Balance key = Pill(root, "key", "topbar_key", 410, 4);

    auto* anim = root.AddComponent<engine::Animator>();
    anim->AddState(Pulse("EarnCoin", "coin/icon", 1.35f));
    anim->AddState(Pulse("EarnCoinReverse", "coin/icon", 0.75f));
    anim->AddState(Pulse("EarnTicket", "ticket/icon", 1.35f));
    anim->AddState(Pulse("EarnTicketReverse", "ticket/icon", 0.75f));
    // Power items get an earn state alone, as UserDisplay declares no reverse run for them.
    anim->AddState(Pulse("EarnPower", "power/icon", 1.35f));
    anim->AddState(Pulse("EarnKey", "key/icon", 1.35f));
    anim->AddState(Pulse("EarnKeyReverse", "key/icon", 0.75f));

    auto* bar = root.AddComponent<UserDisplay>();
    bar->canvas = &root;
    bar->profile = profile;
    bar->picture = avatar;
    bar->imgExpBar = fill;
    bar->txtLevel = level;
    bar->txtName = name;
    bar->iconCoin = coin.icon;
    bar->txtCoin = coin.text;
    bar->iconTicket = ticket.icon;
    bar->txtTicket = ticket.text;
    bar->iconPower = power.icon;
    bar->txtPower = power.text;
    bar->iconKey = key.icon;
    bar->txtKey = key.text;
    bar->anim = anim;
    return bar;
}

void RegisterUserDisplayTemplate(engine::Templates& templates) {
    templates.Register("USER_DISPLAY", [](engine::Node& root) { BuildUserDisplay(root); });
}

}  // namespace quill
