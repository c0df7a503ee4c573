/*
 * Hands web and mail addresses to the system's opener. The Facebook page and the support mail both
 * go through OpenUrl, which logs a failure and returns false. The launcher and the app check are
 * shared by all callers and can be replaced.
 */
#include "game/shell/settings/ShellLinks.h"

#include "common/records/Define.h"
#include "engine/log/Log.h"
#include "platform/common/LaunchArgs.h"
#include "platform/common/Launcher.h"

namespace quill {
namespace {

platform::Launcher* gLauncher = nullptr;
std::function<bool()> gFacebookAppCheck;

platform::Launcher& TheLauncher() {
    static platform::SpawnLauncher desktop;
    return gLauncher ? *gLauncher : desktop;
}

}  // namespace

void ShellLinks::SetLauncher(platform::Launcher* launcher) {
    // The pointer is not owned, so the launcher must outlive its use here; null brings the desktop
    // launcher back.
    gLauncher = launcher;
}

void ShellLinks::SetFacebookAppCheck(std::function<bool()> check) {
    gFacebookAppCheck = std::move(check);
}

bool ShellLinks::OpenUrl(const std::string& url) {
    auto command = platform::OpenCommand(url);
    if (!command) {
        // The address itself may be what is wrong: keep it out of the log.
        engine::LogError("Refused to open an address that is not a web or mail address");
        return false;
    }
    std::string error;
    if (!TheLauncher().Launch(command.Value(), error)) {
        engine::LogError("Could not start the opener: ", error);
        return false;
    }
    return true;
}

bool ShellLinks::OpenFacebookPage() {
    const std::string appLink = Define::LikePageAppLink();
    const bool appInstalled = gFacebookAppCheck && gFacebookAppCheck();
    // The app link needs a check that is set and says yes, and a link that is not empty; otherwise
    // the web page opens.
    return OpenUrl(appInstalled && !appLink.empty() ? appLink : Define::LikePageUrl());
}

bool ShellLinks::SendMail(const std::string& recipient, const std::string& subject,
                          const std::string& body) {
    return OpenUrl(platform::MailtoUrl(recipient, subject, body));
}

}  // namespace quill
