#pragma once
// Plays the whole road against a server: start-up, login as a guest, the
// lobby's popup chain, the current room, card selection, the round (through
// a RoundBot), the reward popup and whatever follows, round after round.
#include <cstdint>

#include "engine/node/Component.h"

namespace quill {

class RoundBot;

class RoadBot : public engine::Component {
public:
    explicit RoadBot(std::uint64_t seed) : _seed(seed) {}

    void Awake() override;
    void Update(double dt) override;

    RoundBot* Rounds() const { return _rounds; }

private:
    std::uint64_t _seed;
    RoundBot* _rounds = nullptr;
    double _nextAt = 0;
};

}  // namespace quill
