/*
 * Reads the system clock and cuts it to whole seconds since the epoch.
 */
#include "server/core/Clock.h"

#include <chrono>

namespace quill::server {

int64_t SystemClock::Now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quill::server
