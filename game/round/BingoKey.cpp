/*
 * Finds the card that B would claim on and taps its BINGO button, so the press goes through the
 * event system like a tap at the button's centre.
 */
#include "game/round/BingoKey.h"

#include "engine/app/App.h"
#include "engine/input/EventSystem.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/round/Card.h"
#include "game/round/GameScene.h"
#include "game/ui/Access.h"
#include "game/ui/KeyboardFocus.h"

namespace quill {
namespace {

bool CanClaim(const Card& card, KeyboardFocus& focus) {
    return !card.IsBingo() && !card.IsAutoDaub() && !card.IsBlocked() && card.btnBingo &&
           focus.IsReachable(*card.btnBingo);
}

}  // namespace

Card* BingoKey::Target() const {
    engine::World* world = GetNode().GetWorld();
    if (!scene || !world) return nullptr;
    KeyboardFocus& focus = KeyboardFocus::Instance(*world);
    // Climbs from the focused node to its nearest card. That card alone decides: if it can't
    // claim, the answer is nullptr and the other cards are not tried.
    for (engine::Node* n = focus.Focused(); n; n = n->Parent()) {
        if (Card* card = n->GetComponent<Card>()) return CanClaim(*card, focus) ? card : nullptr;
    }
    for (Card* card : scene->Cards())
        if (CanClaim(*card, focus)) return card;
    return nullptr;
}

void BingoKey::Update(double) {
    engine::App* app = engine::App::Current();
    if (!app || !access::KeyboardPlay() || !app->GetInput().GetKeyDown(engine::Key::B)) return;
    Card* card = Target();
    engine::World* world = GetNode().GetWorld();
    if (!card || !world) return;
    // Target returns only cards whose btnBingo is set, so the pointer needs no test here.
    const engine::Node& button = *card->btnBingo;
    app->Events().Tap(world->Root(), button.LocalToWorld().Apply(button.LocalRect().Center()));
}

}  // namespace quill
