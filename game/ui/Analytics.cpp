/*
 * Hands each event to one sink held in a function-local static, or writes a log line while that
 * sink is empty.
 */
#include "game/ui/Analytics.h"

#include "engine/log/Log.h"

namespace quill {
namespace {
Analytics::Sink& CurrentSink() {
    static Analytics::Sink sink;
    return sink;
}
}  // namespace

void Analytics::SetSink(Sink sink) {
    CurrentSink() = std::move(sink);
}

void Analytics::LogEvent(const std::string& event) {
    if (CurrentSink()) {
        CurrentSink()(event);
        return;
    }
    engine::LogInfo("Analytics event : ", event);
}

}  // namespace quill
