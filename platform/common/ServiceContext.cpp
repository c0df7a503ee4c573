/*
 * Gives services their file paths, delayed calls and timestamps by forwarding to the data folder,
 * scheduler and clock held in the context.
 */
#include "platform/common/ServiceContext.h"

#include "engine/prefs/DataFolder.h"

namespace quill::platform {

std::string ServiceContext::PathOf(const std::string& fileName) const {
    return engine::DataFolder::Join(folder, fileName);
}

void ServiceContext::Post(double seconds, std::function<void()> fn,
                          const std::weak_ptr<void>& owner) const {
    scheduler->CallLater(engine::TimeKind::Real, seconds, std::move(fn), owner, true);
}

long long ServiceContext::NowUnixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
}

long long ServiceContext::NowUnixMillis() const {
    // Returns the raw tick count, so this is milliseconds only while DateTime itself counts in
    // milliseconds.
    return now().time_since_epoch().count();
}

}  // namespace quill::platform
