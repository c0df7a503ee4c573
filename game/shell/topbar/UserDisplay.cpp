/*
 * Shows the player's name, level, experience, avatar and four balances, and plays the earn and use
 * animations. For each balance it remembers the figure it last headed for, so that an animated
 * refresh counts from there to the record in GameData. Animations and RaiseAbovePopups lift the
 * bar above the popups and set a timer, which Update runs down before putting the bar back. The
 * bar is shared through g_instance, which Instance fills and OnDestroy clears.
 */
#include "game/shell/topbar/UserDisplay.h"

#include <algorithm>
#include <cstdlib>

#include "common/util/TarnMisc.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/net/GameData.h"
#include "game/shell/SpritePool.h"
#include "game/ui/TarnAnimation.h"

namespace quill {
namespace {

UserDisplay* g_instance = nullptr;

void SetText(engine::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<engine::Text>()) t->SetText(text);
}

// Where a bare top bar goes: the current scene, so it leaves with it.
engine::Node& SceneRoot(engine::World& world) {
    // CurrentRoot belongs to the running app, so it is used only when the app's world is the one
    // asked for. Otherwise the last child of the scene layer serves, or the layer itself when it
    // has no children.
    if (engine::App* app = engine::App::Current(); app && &app->GetWorld() == &world) {
        if (engine::Node* root = app->Scenes().CurrentRoot()) return *root;
    }
    engine::Node& layer = world.SceneLayer();
    engine::Node* last = layer.ChildCount() > 0 ? layer.Child(layer.ChildCount() - 1) : nullptr;
    return last ? *last : layer;
}

}  // namespace

UserDisplay& UserDisplay::Instance() {
    if (g_instance) return *g_instance;
    engine::App* app = engine::App::Current();
    if (!app) {
        // No app, no scene to look in: a programming error in a tool.
        engine::LogError("UserDisplay: no running app");
        std::abort();
    }
    return Instance(app->GetWorld());
}

UserDisplay& UserDisplay::Instance(engine::World& world) {
    if (g_instance) return *g_instance;
    // A bar already laid out in the scene is preferred. A bare one gets no labels or icons here,
    // which is why the methods test their nodes for null before using them.
    if (UserDisplay* found = world.SceneLayer().GetComponentInChildren<UserDisplay>()) {
        g_instance = found;
        return *found;
    }
    engine::Node* bare = SceneRoot(world).CreateChild("UserDisplay");
    g_instance = bare->AddComponent<UserDisplay>();
    return *g_instance;
}

void UserDisplay::OnDestroy() {
    // Compared first, because the bar being destroyed need not be the shared one; a second bar's
    // end must not clear the pointer to the first.
    if (g_instance == this) g_instance = nullptr;
}

float UserDisplay::ExpFill(int exp, int expMin, int expMax) {
    // A player with no level range yet (a bare or guest record) shows an empty bar.
    if (expMax <= expMin) return 0;
    // With exp 150 in the range 100 to 300 the fill is 50 / 200 = 0.25. It is not limited here, so
    // exp outside the range gives a value below 0 or above 1.
    return static_cast<float>(exp - expMin) / static_cast<float>(expMax - expMin);
}

void UserDisplay::Start() {
    const UserModel& user = GameData::Instance().user;
    SetText(txtName, user.name.empty() ? GUEST : user.name);
    SetUserAvatar();
    if (imgExpBar) {
        if (auto* bar = imgExpBar->GetComponent<engine::Image>())
            bar->SetFillAmount(ExpFill(user.exp, user.expMin, user.expMax));
    }
    // Besides writing the figures without a count, this stores them as the starting point of the
    // next animated refresh.
    RefreshText(false);
}

void UserDisplay::SetUserAvatar() {
    if (!picture) return;
    const GameData& data = GameData::Instance();
    const int avatar = data.user.avatar;
    const std::string socialId = socialUserId ? socialUserId() : std::string();
    // Avatar 0 means the social picture only for a Facebook player with an id; for anyone else it
    // is the first entry of the avatar list.
    if (avatar == 0 && data.IsFB() && !socialId.empty()) {
        if (showSocialPicture) showSocialPicture(*picture, socialId);
        return;
    }
    engine::World* world = GetWorld();
    if (!world) return;
    const auto& avatars = SpritePool::Instance(*world).spAvatars;
    // An index outside the list leaves the picture as it is.
    if (avatar < 0 || avatar >= static_cast<int>(avatars.size())) return;
    // A layout may keep the picture clear until it has one.
    if (avatars[avatar].ApplyTo(picture)) picture->SetAlpha(1);
}

// Starts a one-second count on a label. The remembered figures are not touched here; callers
// update them afterwards.
void UserDisplay::CountTo(engine::Node* label, int from, int to) {
    engine::World* world = GetWorld();
    if (!label || !world) return;
    TarnAnimation& counts = TarnAnimation::Instance(*world);
    // Equal figures do not mean the label is at rest. A count already heading for this figure is
    // left to finish, so a second refresh during a count from 100 to 150 does not cut it short.
    if (from == to) {
        // Nothing to count, but a count may still be heading for another
        // figure: stop it, so the label ends on this one.
        if (const std::optional<int> heading = counts.TargetOn(label); heading && *heading != to) {
            counts.Kill(label);
            SetText(label, TarnMisc::ToNumberString(to));
        }
        return;
    }
    counts.AnimateNumberUGUI(label, from, to, 1.0f, 0.0f, "N0");
}

void UserDisplay::RefreshText(bool isAnim) {
    const UserModel& user = GameData::Instance().user;
    SetText(txtLevel, std::to_string(user.level));
    const int power = user.ItemCount();
    if (isAnim) {
        CountTo(txtCoin, lastCoin, user.coin);
        CountTo(txtTicket, lastTicket, user.ticket);
        CountTo(txtPower, lastPower, power);
        CountTo(txtKey, lastKey, user.key);
    } else {
        // A count still running would overwrite the figures written here.
        if (engine::World* world = GetWorld()) {
            TarnAnimation& counts = TarnAnimation::Instance(*world);
            for (engine::Node* label : {txtCoin, txtTicket, txtPower, txtKey}) counts.Kill(label);
        }
        SetText(txtCoin, TarnMisc::ToNumberString(user.coin));
        SetText(txtTicket, TarnMisc::ToNumberString(user.ticket));
        SetText(txtPower, TarnMisc::ToNumberString(power));
        SetText(txtKey, TarnMisc::ToNumberString(user.key));
    }
    // Stored at once, even while a count is still running, so these are the figures headed for and
    // not those on screen. If coins are counting from 100 to 150 and the balance becomes 170, the
    // next count starts at 150.
    lastCoin = user.coin;
    lastTicket = user.ticket;
    lastPower = power;
    lastKey = user.key;
}

void UserDisplay::SetDrawingLayer(const char* layer) {
    // A repeated raise must stop here: going on would save the raised position as the one to
    // return to, and the bar would stay above the popups.
    if (_layer == layer) return;
    _layer = layer;
    // Sibling order is draw order: the popup layer is a later sibling of the
    // bar, so the bar draws above popups as the last child and goes back after.
    if (!canvas || !canvas->Parent()) return;
    if (_layer == LAYER_POPUP) {
        // Read before the move, since this is the place SetDrawingLayer restores later.
        _uiSiblingIndex = canvas->SiblingIndex();
        canvas->SetAsLastSibling();
    } else {
        canvas->SetSiblingIndex(_uiSiblingIndex);
    }
}

void UserDisplay::RunAnimation(const char* state, int layer) {
    SetDrawingLayer(LAYER_POPUP);
    // An animation sets the timer afresh, whatever was left on it, whereas RaiseAbovePopups can
    // only lengthen it.
    animTime = ANIM_SECONDS;
    isAnimationRunning = true;
    if (anim) anim->Play(state, layer);
}

void UserDisplay::RaiseAbovePopups(float seconds) {
    SetDrawingLayer(LAYER_POPUP);
    // The longer time wins: with 0.4 seconds left and 1.5 asked for, the bar stays up for 1.5.
    animTime = std::max(animTime, seconds);
    isAnimationRunning = true;
}

void UserDisplay::Update(double dt) {
    if (!isAnimationRunning) return;
    // Animations and raises share this one timer, so however many overlap, the bar goes back once,
    // when it runs out.
    animTime -= static_cast<float>(dt);
    if (animTime > 0) return;
    animTime = 0;
    isAnimationRunning = false;
    SetDrawingLayer(LAYER_UI);
}

// Each kind has its own animator layer (coins 0, tickets 1, power 2, keys 3), shared by its earn
// and reverse states, so different kinds do not compete for a layer.
void UserDisplay::RunCoinAnimation() {
    RunAnimation("EarnCoin", 0);
}
void UserDisplay::RunCoinAnimationReverse() {
    RunAnimation("EarnCoinReverse", 0);
}
void UserDisplay::RunTicketAnimation() {
    RunAnimation("EarnTicket", 1);
}
void UserDisplay::RunTicketAnimationReverse() {
    RunAnimation("EarnTicketReverse", 1);
}
void UserDisplay::RunPowerAnimation() {
    RunAnimation("EarnPower", 2);
}
void UserDisplay::RunKeyAnimation() {
    RunAnimation("EarnKey", 3);
}
// Kinds without a counter play nothing and do not raise the bar either.
void UserDisplay::RunEarnAnimation(ShopProductType kind) {
    switch (kind) {
        case ShopProductType::Coin:
            RunCoinAnimation();
            break;
        case ShopProductType::Ticket:
            RunTicketAnimation();
            break;
        case ShopProductType::Power:
            RunPowerAnimation();
            break;
        case ShopProductType::Key:
            RunKeyAnimation();
            break;
        default:
            break;
    }
}
void UserDisplay::RunKeyAnimationReverse() {
    RunAnimation("EarnKeyReverse", 3);
}

// Shows a spending before the record has been lowered, so it must be called while the record still
// holds the old balance. With 500 coins and 120 used, the label counts to 380 and 380 is
// remembered. Once the record says 380 too, an animated refresh finds nothing left to count.
void UserDisplay::RunCoinUseAnimation(int usedValue) {
    const int shown = GameData::Instance().user.coin - usedValue;
    CountTo(txtCoin, lastCoin, shown);
    lastCoin = shown;
    RunCoinAnimationReverse();
}

// Works as for coins. Until the record itself is lowered, a RefreshText would bring the label back
// to the full balance.
void UserDisplay::RunTicketUseAnimation(int usedValue) {
    const int shown = GameData::Instance().user.ticket - usedValue;
    CountTo(txtTicket, lastTicket, shown);
    lastTicket = shown;
    RunTicketAnimationReverse();
}

}  // namespace quill
