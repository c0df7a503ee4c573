#pragma once
// The analytics service (events and user properties) and the install
// attribution service (events). Both only record: nothing comes back.
#include <string>
#include <utility>
#include <vector>

namespace quill::platform {

// Parameters in the order the caller gives them.
using EventParams = std::vector<std::pair<std::string, std::string>>;

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void LogEvent(const std::string& name, const EventParams& params = {}) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

class Attribution {
  public:
    virtual ~Attribution() = default;
    virtual void TrackEvent(const std::string& name, const EventParams& params = {}) = 0;
};

}  // namespace quill::platform
