#pragma once
// The game's standard command line:
//   quillmoor [--headless] [--data-dir DIR] [--server URL] [--seed N]
//             [--run-for SECONDS] [--screenshot FILE] [--scene NAME] [--help]
#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/CommandLine.h"

namespace engine {

struct AppOptions {
    bool headless = false;  // no window, no audio device, virtual clock
    std::string dataDir;    // empty: $XDG_DATA_HOME/quillmoor
    std::string serverUrl;  // empty: the game's default
    std::optional<std::uint64_t> seed;
    std::optional<double> runFor;  // seconds of game time, then exit 0
    std::string screenshot;        // PNG of the last frame, written on exit
    std::string scene;             // first scene instead of the game's own
    bool help = false;
    bool verbose = false;  // INFO lines on stderr too (the log file always has them)
    int width = 1136;      // window / offscreen size in pixels
    int height = 640;

    // Registers the options above on a parser that writes into `options`.
    static void AddTo(CommandLine& line, AppOptions& options);
};

}  // namespace engine
