#include "game/app/RoadBot.h"

#include "engine/node/Node.h"
#include "game/app/RoundBot.h"

namespace quill {

void RoadBot::Awake() {
    _rounds = GetNode().AddComponent<RoundBot>(_seed);
    _rounds->quitWhenReported = true;
}

void RoadBot::Update(double) {}

}  // namespace quill
