/*
 * Turns a gain into a burst of particles that is pulled to a counter of the top bar. FlyGains
 * picks the balances that grew, FlyToTopBar finds the counter's icon and raises the bar, and
 * FlyPictures builds a node holding the burst, the pull and a TopBarFlight. That component takes
 * arrived particles out each frame and destroys the node at the end. The figures are refreshed by
 * a callback, on the first arrival or at once when nothing can fly.
 */
#include "game/shell/topbar/FlyToTopBar.h"

#include <algorithm>
#include <utility>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/resource/Resources.h"
#include "engine/ui/ParticleEffect.h"
#include "game/net/GameData.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Effects.h"

namespace quill {
namespace {

constexpr float FLIGHT_SECONDS = TopBarFlight::FLIGHT_SECONDS;

// Null for a kind without a counter, which FlyPictures treats as no target.
engine::Node* CounterIcon(UserDisplay& bar, ShopProductType kind) {
    switch (kind) {
        case ShopProductType::Coin:
            return bar.iconCoin;
        case ShopProductType::Ticket:
            return bar.iconTicket;
        case ShopProductType::Power:
            return bar.iconPower;
        case ShopProductType::Key:
            return bar.iconKey;
        default:
            return nullptr;
    }
}

// The default serves coins. Kinds without a counter get the coin's name as well, but it is not
// drawn for them, because CounterIcon gives them no target to fly to.
const char* PictureOf(ShopProductType kind) {
    switch (kind) {
        case ShopProductType::Ticket:
            return "art/round/topbar_ticket";
        case ShopProductType::Power:
            return "art/round/topbar_power";
        case ShopProductType::Key:
            return "art/round/topbar_key";
        default:
            return "art/round/topbar_coin";
    }
}

// The refresh counts all four figures, not just this kind's. When several kinds fly together, the
// first landing therefore starts every count, while each kind plays its own animation as it lands.
void CountOn(UserDisplay& bar, ShopProductType kind) {
    bar.RefreshText(true);
    bar.RunEarnAnimation(kind);
}

}  // namespace

int FlyingPictures(int amount) {
    if (amount <= 0) return 0;
    // Integer division, then limits: 1 gives 5, raised to 6; 100 gives 15; from 190 on it is 24.
    return std::clamp(amount / 10 + 5, 6, 24);
}

engine::Node* FlyPictures(engine::World& world, const engine::Node* from, const engine::Node* to,
                          const std::string& picture, int amount,
                          std::function<void()> onFirstLanded) {
    const int pictures = FlyingPictures(amount);
    // An icon that is hidden, itself or through a parent, counts as no target, so the callback
    // runs before this function returns.
    if (!to || !to->ActiveInHierarchy() || pictures == 0) {
        if (onFirstLanded) onFirstLanded();
        return nullptr;
    }
    // Beside the scene, above its popups: the prize's popup may close under it.
    engine::Node& layer = world.ServiceLayer();
    engine::Node* node = layer.CreateChild("FlyToTopBar");
    node->SetActive(false);  // the pull reads its settings when switched on
    node->SetPosition(from ? layer.WorldToLocalPoint(from->WorldPosition()) : engine::Vec2{0, 0});

    auto* burst = node->AddComponent<engine::ParticleEffect>();
    burst->Stop(true);
    if (engine::App* app = engine::App::Current())
        burst->picture = app->GetResources().GetPicture(picture);
    burst->maxParticles = ParticleAttraction2D::MAX_PARTICLES;
    burst->lifetimeMin = burst->lifetimeMax = 6;  // longer than any flight: they land, not fade
    burst->speedMin = 260;
    burst->speedMax = 520;
    burst->spinMin = -90;
    burst->spinMax = 90;
    burst->gravity = {0, -900};
    burst->startSize = burst->endSize = 44;
    burst->startColor = burst->endColor = engine::Color::White();

    auto* pull = node->AddComponent<ParticleAttraction2D>();
    pull->particles = burst;
    pull->interval = TopBarFlight::BURST_SECONDS;
    pull->step = TopBarFlight::PULL_STEP;
    pull->gravity = burst->gravity;
    // Expressed in the node's own space, which is why the node was placed first. It is worked out
    // once, so a flight does not follow an icon that moves later.
    pull->Target = node->WorldToLocalPoint(to->WorldPosition());

    auto* flight = node->AddComponent<TopBarFlight>();
    flight->onFirstLanded = std::move(onFirstLanded);
    flight->launched = pictures;

    // Switched on only when all three components have their settings, and before the particles are
    // emitted.
    node->SetActive(true);
    burst->Emit(pictures);
    return node;
}

engine::Node* FlyToTopBar(engine::World& world, const engine::Node* from, ShopProductType kind,
                          int amount) {
    UserDisplay& bar = UserDisplay::Instance(world);
    engine::World* w = &world;
    engine::Node* icon = CounterIcon(bar, kind);
    // The counter shows above the prize's popup while the pictures come.
    if (icon && icon->ActiveInHierarchy() && FlyingPictures(amount) > 0)
        bar.RaiseAbovePopups(FLIGHT_SECONDS);
    return FlyPictures(world, from, icon, PictureOf(kind), amount, [w, kind] {
        // The bar found again: the scene (and its bar) may have changed meanwhile.
        CountOn(UserDisplay::Instance(*w), kind);
    });
}

void FlyGains(engine::World& world, const engine::Node* from, const UserModel& before) {
    const UserModel& now = GameData::Instance().user;
    const std::pair<ShopProductType, int> gains[] = {
        {ShopProductType::Coin, now.coin - before.coin},
        {ShopProductType::Ticket, now.ticket - before.ticket},
        {ShopProductType::Power, now.ItemCount() - before.ItemCount()},
        {ShopProductType::Key, now.key - before.key}};
    bool flew = false;
    for (const auto& [kind, gain] : gains) {
        // A balance that fell or stayed the same sends nothing: coins from 100 to 150 and tickets
        // from 5 to 3 fly 50 coins only. The ticket figure still follows, since the landing
        // refreshes them all.
        if (gain <= 0) continue;
        FlyToTopBar(world, from, kind, gain);
        flew = true;
    }
    if (!flew) UserDisplay::Instance(world).RefreshText(true);
}

// Takes out the particles that have arrived, counts them by how much the list shrank, and ends the
// flight when the list is empty.
void TopBarFlight::LateUpdate(double) {
    auto* pull = GetNode().GetComponent<ParticleAttraction2D>();
    auto* burst = GetNode().GetComponent<engine::ParticleEffect>();
    if (!pull || !burst) return;
    // While the pull is inactive nothing is judged, so an empty list is not taken for the end of
    // the flight.
    if (!pull->isActive) return;
    auto& live = burst->Particles();
    const std::size_t before = live.size();
    // Arrival means a position exactly equal to the target, not one close to it.
    std::erase_if(live, [&](const engine::Particle& p) { return p.position == pull->Target; });
    landed += static_cast<int>(before - live.size());
    // The member is emptied before the call, so the callback cannot run twice. An empty list sets
    // it off as well, so the figures are refreshed even if no picture reached the counter.
    if ((landed > 0 || live.empty()) && onFirstLanded) std::exchange(onFirstLanded, nullptr)();
    if (!live.empty()) return;
    // Called before the node is destroyed, while the component's members can still be read.
    if (onEnded) std::exchange(onEnded, nullptr)(landed);
    GetNode().Destroy();
}

}  // namespace quill
