/*
 * Keeps one process-wide error sink behind a mutex; the sink runs while that lock is held, so it
 * must not call LogSink itself.
 */
#include "common/util/LogSink.h"

#include <iostream>
#include <mutex>

namespace quill {
namespace {

std::mutex gLock;
LogSink::Sink gSink;

}  // namespace

void LogSink::SetErrorSink(Sink sink) {
    std::lock_guard lock(gLock);
    gSink = std::move(sink);
}

void LogSink::Error(std::string_view line) {
    std::lock_guard lock(gLock);
    if (gSink)
        gSink(line);
    else
        std::cerr << "ERROR " << line << '\n';
}

}  // namespace quill
