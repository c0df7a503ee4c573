/*
 * Picks the round's voice from the setting and the last round's voice: with Both, Female last time
 * gives Male now.
 */
#include "game/round/CallerVoice.h"

#include "game/util/Random.h"

namespace quill {

VoiceType CallerVoice::Choose(VoiceType setting, VoiceType previousRound) {
    if (setting != VoiceType::Both) return setting;
    if (previousRound == VoiceType::Female) return VoiceType::Male;
    if (previousRound == VoiceType::Male) return VoiceType::Female;
    return Random::Range(0, 1) == 0 ? VoiceType::Male : VoiceType::Female;
}

}  // namespace quill
