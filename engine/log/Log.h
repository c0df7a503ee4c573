#pragma once
// The engine's log: info, warning and error lines to stderr and, once the data
// folder is known, appended to a log file there.
//
//   engine::LogInfo("Card count : ", n);
//   engine::LogError("Could not save preferences: ", path);
//
// Arguments are streamed with operator<< and joined without separators. There
// is deliberately no helper that prints request headers or bodies: callers
// choose what goes in a line, and secrets never do.
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    // The log file's name in the data folder.
    static constexpr const char* FILE_NAME = "quillmoor.log";
    // A file grown past this is moved to "<path>.old" (replacing the previous
    // one) when opened, so the data folder never fills up with old runs.
    static constexpr long ROTATE_BYTES = 4L * 1024 * 1024;

    // Starts appending to the file at path (created if missing). Lines written
    // before Open() went to stderr only. False if the file cannot be opened;
    // logging then carries on to stderr. Every line reaches the file as it is
    // written, so a crash loses none.
    static bool Open(const std::string& path);
    // Flushes and closes the log file; later lines go to stderr only.
    static void Close();
    // Path of the open log file, empty when none.
    static std::string Path();
    // Tests and tools turn the stderr copy off to keep their output readable.
    static void SetStderr(bool enabled);
    // Lines below this level are dropped (default: Info, everything kept).
    static void SetMinimumLevel(LogLevel level);
    // Lines below this level still reach the file but not stderr (default:
    // Info). The game keeps its terminal to warnings and errors.
    static void SetStderrMinimumLevel(LogLevel level);
    // Writes one line: "<UTC time> <LEVEL> <text>". Newlines inside text are
    // replaced so one call is always one line of the file.
    static void Write(LogLevel level, std::string_view text);
    // Number of lines written at each level since start, for tests and the
    // "once" warnings of back ends.
    static unsigned long Count(LogLevel level);
};

template <typename... ARGS>
std::string LogJoin(const ARGS&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template <typename... ARGS>
void LogInfo(const ARGS&... args) {
    Log::Write(LogLevel::Info, LogJoin(args...));
}

template <typename... ARGS>
void LogWarning(const ARGS&... args) {
    Log::Write(LogLevel::Warning, LogJoin(args...));
}

template <typename... ARGS>
void LogError(const ARGS&... args) {
    Log::Write(LogLevel::Error, LogJoin(args...));
}

}  // namespace engine
