#pragma once
// Volume conversions shared by the audio back ends.
#include <algorithm>
#include <cmath>

namespace engine {

struct AudioVolume {
    // 0..1; NaN counts as silence.
    static float Clamp(float volume) {
        return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    }
    // 0..1 to a mixer level 0..max.
    static int ToLevel(float volume, int max) {
        return static_cast<int>(std::lround(Clamp(volume) * max));
    }
};

}  // namespace engine
