#pragma once
// Where the game's analytics events go until the platform's analytics layer
// is wired in: the engine log by default, or any sink set at start-up.
#include <functional>
#include <string>

namespace quill {

class Analytics {
  public:
    using Sink = std::function<void(const std::string& event)>;
    // Empty restores the default (a log line).
    static void SetSink(Sink sink);
    static void LogEvent(const std::string& event);
};

}  // namespace quill
