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
    // The game's Facebook page: the app's page link and the web address.
    static constexpr const char* FACEBOOK_PAGE_APP_LINK = "fb://page/104857462295316";
    static constexpr const char* FACEBOOK_PAGE_URL = "https://www.facebook.com/quillmoorbingo";

    // Not owned; nullptr restores the desktop's own launcher.
    static void SetLauncher(platform::Launcher* launcher);
    // Whether the Facebook app is on the device (never on a desktop).
    static void SetFacebookAppCheck(std::function<bool()> check);

    // False (logged) when the address is refused or the opener cannot start.
    static bool OpenUrl(const std::string& url);
    // In the Facebook app when it is installed, else in the browser.
    static bool OpenFacebookPage();
    static bool SendMail(const std::string& recipient, const std::string& subject,
                         const std::string& body);
};

}  // namespace quill
