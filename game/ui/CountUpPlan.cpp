#include "game/ui/CountUpPlan.h"

#include <cmath>
#include <cstdlib>

#include "common/records/Define.h"
#include "common/util/TarnMisc.h"

namespace quill {

std::optional<CountUpPlan> CountUpPlan::Make(int fromValue, int toValue, float duration,
                                             float delay) {
    if (fromValue == toValue) return std::nullopt;
    // In 64 bits: the distance between two ints can pass the int range.
    const long long diff = static_cast<long long>(toValue) - fromValue;
    CountUpPlan p;
    p.fromValue = fromValue;
    p.toValue = toValue;
    p.delay = delay;
    const float frames = duration * 60.0f;
    // No time to count in: one step to the target.
    const float exact = frames > 0 ? static_cast<float>(diff) / frames : static_cast<float>(diff);
    // Truncated toward zero, kept inside the int range.
    p.step = std::fabs(exact) < 2147483647.0f ? static_cast<int>(exact)
                                              : (diff > 0 ? 2147483647 : -2147483647);
    if (p.step == 0) p.step = diff > 0 ? 1 : -1;
    p.interval = duration > 0 ? duration / static_cast<float>(std::llabs(diff)) : 0.0f;
    return p;
}

CountUpPlan::Step CountUpPlan::Next(int current) const {
    const long long next = static_cast<long long>(current) + step;
    if (step > 0 && next > toValue) return {toValue, true};
    if (step < 0 && next < toValue) return {toValue, true};
    return {static_cast<int>(next), false};
}

std::string CountUpPlan::Format(int value, const std::string& /*format*/) {
    return Define::numFormat(value);
}

std::string CountUpPlan::FinalText(int value) {
    return TarnMisc::ToNumberString(value);
}

}  // namespace quill
