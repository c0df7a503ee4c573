#pragma once
// Opening web pages and the mail composer from the shell's popups (update,
// rating, like-our-page, support). Addresses go to the desktop opener as one
// argument each, never through a shell, and only web and mail addresses are
// opened at all.
#include <functional>
#include <string>

namespace quill {
namespace platform {
class Launcher;
}

class ShellLinks {
  public:
    // Not owned; nullptr restores the desktop's own launcher.
    static void SetLauncher(platform::Launcher* launcher);
    // Whether the Facebook app is on the device (never on a desktop).
    static void SetFacebookAppCheck(std::function<bool()> check);

    // False (logged) when the address is refused or the opener cannot start.
    static bool OpenUrl(const std::string& url);
    // The like-our-page address of the settings (Define): in the Facebook app
    // when it is installed and an app link is set, else in the browser.
    static bool OpenFacebookPage();
    static bool SendMail(const std::string& recipient, const std::string& subject,
                         const std::string& body);
};

}  // namespace quill
