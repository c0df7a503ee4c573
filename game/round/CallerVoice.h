#pragma once
// Which voice calls this round's numbers.
#include "game/data/Enums.h"

namespace quill {

struct CallerVoice {
    // With the setting Both the voices take turns round by round (a random
    // one when the last round had neither); any other setting is used as is.
    static VoiceType Choose(VoiceType setting, VoiceType previousRound);
};

}  // namespace quill
