#pragma once
// What every desktop service needs from the game: its own folder inside the
// data folder, the main thread's scheduler for continuations, and the wall
// clock (replaceable, so tests can stand on a fixed date).
#include <functional>
#include <memory>
#include <string>

#include "common/util/DateTime.h"
#include "engine/routine/Scheduler.h"

namespace quill::platform {

struct ServiceContext {
    // "<data folder>/platform"; created by the bundle before any service runs.
    std::string folder;
    // Continuations run from here, on the main thread, never inside the call
    // that asked for them. Must outlive the services.
    engine::Scheduler* scheduler = nullptr;
    std::function<DateTime()> now = UtcNow;

    std::string PathOf(const std::string& fileName) const;
    // Runs fn after `seconds` of real time from the scheduler. `owner` drops
    // the call once it expires, so a dead service never hears back.
    void Post(double seconds, std::function<void()> fn, const std::weak_ptr<void>& owner) const;
    long long NowUnixSeconds() const;
    long long NowUnixMillis() const;
};

}  // namespace quill::platform
