#pragma once
// The request context and the round report as GameData holds them: the wire
// builders know no game state, so the game fills their inputs here.
#include <optional>
#include <string>

#include "common/wire/Requests.h"

namespace quill {
class GameData;
}

namespace quill::api {

// The device's context with the player's id, and Facebook's token while
// signed in with Facebook.
RequestContext ForPlayer(RequestContext device, const GameData& data,
                         const std::optional<std::string>& facebookToken);

// The round counters of GameData at this moment (themeId 0 without a current room).
RoundReport RoundReportOf(const GameData& data);

}  // namespace quill::api
