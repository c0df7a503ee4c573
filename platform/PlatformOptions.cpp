/*
 * Registers the platform switches on the command line, with handlers that check a value, store it
 * in the options and return false to refuse it. The handlers hold the options by reference, so
 * that object must outlive the parsing.
 */
#include "platform/PlatformOptions.h"

#include <charconv>

#include "common/devformats/DevToken.h"
#include "platform/common/LaunchArgs.h"

namespace quill::platform {

void PlatformOptions::AddTo(engine::CommandLine& line, PlatformOptions& o) {
    line.AddOption("--open-url", "URL", "open the game with this link", [&o](const std::string& v) {
        // A game link passes at once. Another address must be openable and must not start with
        // "mailto:".
        if (!IsGameLink(v) && (!IsOpenableUrl(v) || v.rfind("mailto:", 0) == 0)) return false;
        o.openUrl = v;
        return true;
    });
    line.AddOption("--dev-fb-id", "ID", "social id of the development identity",
                   [&o](const std::string& v) {
                       if (!DevToken::IsValidId(v)) return false;
                       o.devFacebookId = v;
                       return true;
                   });
    line.AddOption("--dev-fb-name", "NAME", "display name of the development identity",
                   [&o](const std::string& v) {
                       o.devFacebookName = v;
                       return !v.empty();
                   });
    line.AddOption("--dev-secrets", "FILE", "development secrets file", [&o](const std::string& v) {
        o.secretsPath = v;
        return !v.empty();
    });
    line.AddOption("--ads-fail", "N", "the first N rewarded-ad loads fail",
                   [&o](const std::string& v) {
                       int n = 0;
                       auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                       // The whole value must be one number: "3" is stored, while "3x", an empty
                       // value, "-1" and a number too large for int are refused.
                       if (ec != std::errc() || end != v.data() + v.size() || n < 0) return false;
                       o.adsFailLoads = n;
                       return true;
                   });
}

}  // namespace quill::platform
