#pragma once
// What the game may know about the device it runs on.
#include <string>

namespace engine {

// A rectangle in screen pixels, origin at the bottom left as the engine's
// screen space has it.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

struct DeviceFacts {
    std::string uniqueId;    // 32 lowercase hex digits, stable across runs
    std::string model;       // e.g. "ThinkPad X1 Carbon", or "Desktop"
    std::string osRelease;   // e.g. "Debian GNU/Linux 12 (bookworm)"
    int memoryMb = 0;        // physical memory
    std::string language;    // ISO 639 code, e.g. "en"
    std::string country;     // ISO 3166 code, e.g. "US"; empty when unknown
    int screenWidth = 1136;  // pixels
    int screenHeight = 640;
    ScreenRect safeArea{0, 0, 1136, 640};
};

}  // namespace engine
