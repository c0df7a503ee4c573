#pragma once
// The standard easing curves. Each maps 0..1 to a value that starts at 0 and
// ends at 1 (back and elastic curves overshoot in between).
namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The usual back-easing overshoot (about 10 %).
inline constexpr float DEFAULT_OVERSHOOT = 1.70158f;
// What a tween uses when nobody picks a curve.
inline constexpr Ease DEFAULT_EASE = Ease::OutQuad;

float EaseValue(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT);

}  // namespace engine
