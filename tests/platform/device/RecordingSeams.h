#pragma once
// Fakes of the outside world for the desktop share tests: a launcher that
// records argument vectors instead of starting anything, and a clipboard
// that keeps the last text.
#include <string>
#include <vector>

#include "platform/common/Clipboard.h"
#include "platform/common/Launcher.h"

namespace quill::platform::testing {

struct RecordingLauncher : Launcher {
    std::vector<std::vector<std::string>> launched;
    bool ok = true;
    bool Launch(const std::vector<std::string>& argv, std::string& error) override {
        launched.push_back(argv);
        if (!ok) error = "cannot start";
        return ok;
    }
};

struct RecordingClipboard : Clipboard {
    std::vector<std::string> texts;
    bool SetText(const std::string& text, std::string&) override {
        texts.push_back(text);
        return true;
    }
};

}  // namespace quill::platform::testing
