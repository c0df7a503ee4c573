#pragma once
// The platform services start-up works with, set once by whoever builds the
// platform layer (main, tests). Any of them may be missing: start-up then
// goes on without it, as it does when the service fails.
#include <functional>
#include <string>

namespace quill {
namespace platform {
class Analytics;
class RemoteConfig;
}  // namespace platform

struct StartupServices {
    // Answer of the device's dependency check: all available, and the
    // status text that is logged when not.
    using DependencyAnswer = std::function<void(bool available, const std::string& status)>;

    static inline platform::RemoteConfig* remoteConfig = nullptr;
    static inline platform::Analytics* analytics = nullptr;
    // Asks the platform services to check and fix what they need on the
    // device; empty means a desktop, where there is nothing to fix.
    static inline std::function<void(DependencyAnswer)> checkDependencies;
    // Services of other screens that start-up brings up by name; each empty
    // until its screen is in the build.
    static inline std::function<void()> touchNotificationManager;
    static inline std::function<void()> touchAdsManager;
    static inline std::function<void()> touchDynamicLinkManager;
};

}  // namespace quill
