/*
 * Draws uniform numbers from one process-wide generator; swapped integer bounds are put in order,
 * while an empty float range returns lo undrawn.
 */
#include "engine/core/Random.h"

#include <utility>

namespace engine {

Random& Random::Shared() {
    static Random random;
    return random;
}

int Random::Range(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(_gen);
}

float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(_gen);
}

}  // namespace engine
