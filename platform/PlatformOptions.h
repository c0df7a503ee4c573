#pragma once
// The game's command-line options for the platform services:
//   --open-url URL       a link the game was opened with (deep links)
//   --dev-fb-id ID       the development identity's social id
//   --dev-fb-name NAME   its display name
//   --dev-secrets FILE   the development secrets file
//                        (default: dev-secrets.json in the data folder)
//   --ads-fail N         the first N rewarded-ad loads fail
#include <string>

#include "engine/app/CommandLine.h"

namespace quill::platform {

struct PlatformOptions {
    std::string openUrl;
    std::string devFacebookId;
    std::string devFacebookName;
    std::string secretsPath;
    int adsFailLoads = 0;

    static void AddTo(engine::CommandLine& line, PlatformOptions& options);
};

}  // namespace quill::platform
