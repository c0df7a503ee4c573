/*
 * Computes the doubling wait between rewarded-ad load attempts.
 */
#include <algorithm>
#include <cmath>

#include "platform/ads/RewardedAds.h"

namespace quill::platform {

double RewardedRetryDelaySeconds(int failuresBefore) {
    if (failuresBefore < 0) failuresBefore = 0;
    // Two to the power n + 1: 0 gives 2, 3 gives 16. The cap keeps the result finite.
    return std::ldexp(1.0, std::min(failuresBefore, 1000) + 1);
}

}  // namespace quill::platform
