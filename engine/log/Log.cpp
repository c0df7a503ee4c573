/*
 * Writes time-stamped lines to stderr and to an optional file, both governed by one process-wide
 * state behind a mutex. Write formats its line first, then takes the lock, filters by level,
 * counts and prints. Open, Close and the setters change that state under the same lock, so a line
 * never meets a half-switched file.
 */
#include "engine/log/Log.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <sys/stat.h>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    bool toStderr = true;
    LogLevel minimum = LogLevel::Info;
    LogLevel stderrMinimum = LogLevel::Info;
    // Indexed by the LogLevel value: Info 0, Warning 1, Error 2. Atomic because Count reads
    // without taking the mutex.
    std::array<std::atomic<unsigned long>, 3> counts{};
};

LogState& State() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    return "INFO";
}

std::string TimeStamp() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char buffer[40];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    // Nanoseconds are cut, not rounded, to milliseconds: 7900000 becomes ".007Z".
    std::snprintf(buffer + n, sizeof buffer - n, ".%03ldZ", now.tv_nsec / 1000000);
    return buffer;
}

}  // namespace

bool Log::Open(const std::string& path) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    struct stat info {};
    // A file of exactly ROTATE_BYTES (4194304) stays; one byte more moves it aside.
    if (::stat(path.c_str(), &info) == 0 && info.st_size > ROTATE_BYTES)
        std::rename(path.c_str(), (path + ".old").c_str());
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        // Printed directly, since Write would lock the mutex already held here, and std::mutex is
        // not recursive.
        if (s.toStderr) std::fprintf(stderr, "WARNING could not open log file %s\n", path.c_str());
        return false;
    }
    // Has to come before any other use of the stream. Line buffering passes each line on at its
    // newline.
    std::setvbuf(file, nullptr, _IOLBF, 4096);
    // The old file is closed only once the new one is open, so a failed Open leaves the previous
    // file in use.
    if (s.file) std::fclose(s.file);
    s.file = file;
    s.path = path;
    return true;
}

void Log::Close() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path.clear();
}

std::string Log::Path() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.path;
}

void Log::SetStderr(bool enabled) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = enabled;
}

void Log::SetMinimumLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.minimum = level;
}

void Log::SetStderrMinimumLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stderrMinimum = level;
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::string line = TimeStamp();
    line += ' ';
    line += LevelName(level);
    line += ' ';
    for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';

    std::lock_guard<std::mutex> lock(s.mutex);
    // Lines dropped here are not counted either; stderrMinimum below holds back only the terminal
    // copy.
    if (static_cast<int>(level) < static_cast<int>(s.minimum)) return;
    s.counts[static_cast<int>(level)]++;
    if (s.toStderr && static_cast<int>(level) >= static_cast<int>(s.stderrMinimum))
        std::fputs(line.c_str(), stderr);
    if (s.file) std::fputs(line.c_str(), s.file);
}

unsigned long Log::Count(LogLevel level) {
    return State().counts[static_cast<int>(level)].load();
}

}  // namespace engine
