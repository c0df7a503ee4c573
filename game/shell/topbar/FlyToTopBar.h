#pragma once
// Reward pictures that burst from where a prize is shown and fly into the
// top bar's counter of their kind (coins, tickets, power items, keys). The
// figures count up to the balance (UserDisplay::RefreshText(true)) and the
// counter's earn animation plays when the first picture arrives, so the
// number moves as the coins land. Call it once the balance is credited.
//
// The pictures draw above every popup and live beside the scene, so the
// popup that shows the prize may close at once. A scene whose top bar has
// no counter of that kind counts at once, without pictures.
#include <functional>
#include <string>

#include "common/records/Enums.h"
#include "common/records/UserModel.h"
#include "engine/math/Vec2.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace quill {

class UserDisplay;

// How many pictures fly for an amount: a few for small prizes, never a swarm.
int FlyingPictures(int amount);

// `from` is a node whose centre the burst leaves from (the prize's picture);
// null, the centre of the screen. Returns the flight's node, or null when the
// count ran at once.
engine::Node* FlyToTopBar(engine::World& world, const engine::Node* from, ShopProductType kind,
                          int amount);

// Every balance that grew from `before` to the current player's record
// flies; with none grown the figures count at once.
void FlyGains(engine::World& world, const engine::Node* from, const UserModel& before);

// The flight itself, for any counter: pictures (an assets name) burst from
// `from` and land on `to`; onFirstLanded runs once, when the first lands, or
// at once when there is nothing to fly (no target, or no amount).
engine::Node* FlyPictures(engine::World& world, const engine::Node* from, const engine::Node* to,
                          const std::string& picture, int amount,
                          std::function<void()> onFirstLanded);

// One flight: watches its particles land on the counter, runs onFirstLanded
// on the first and goes when the last has landed.
class TopBarFlight : public engine::Component {
  public:
    // Layout units per frame (60 fps): a picture crosses the screen in half a second.
    static constexpr float PULL_STEP = 22;
    static constexpr float BURST_SECONDS = 0.3f;
    // Long enough for any flight across the screen.
    static constexpr float FLIGHT_SECONDS = 1.5f;

    std::function<void()> onFirstLanded;
    // Runs as the flight goes, with how many pictures reached the counter.
    std::function<void(int landed)> onEnded;
    int launched = 0;
    int landed = 0;

    void LateUpdate(double dt) override;
};

}  // namespace quill
