#pragma once
// The login scene ("Scene_Login"): asks the server whether this build must be
// updated, then signs the player in as a guest or with Facebook (at once when
// Facebook is already signed in), fills GameData from the login answer and
// fades to the lobby.
//
// States: checking for an update -> (update prompt) -> choosing, or the
// automatic Facebook login 3 s later -> authorising with Facebook -> loading
// game data -> leaving. A login answer that never came waits behind the
// connection popup; closing it sends the same login again, without limit.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/records/Enums.h"
#include "common/util/DateTime.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Image;
}

namespace quill {

class LoginScene : public engine::Component {
  public:
    // A token that runs out sooner than this is renewed before the login.
    static constexpr int TOKEN_MIN_DAYS = 7;
    static constexpr double AUTO_LOGIN_SECONDS = 3;
    static constexpr double LEAVE_DELAY = 1;

    engine::Node* uiPopup = nullptr;  // popups open here
    engine::Node* btnFB = nullptr;
    engine::Node* btnApple = nullptr;  // never shown on this platform
    engine::Node* btnGuest = nullptr;
    engine::Node* txtLoading = nullptr;
    engine::Node* loading = nullptr;
    engine::Image* imgLoadingColor = nullptr;
    engine::Node* anim = nullptr;  // faded out by "Outro"
    engine::Node* contentRating = nullptr;
    bool isUpdate = false;

    // The store's catalogue from the login answer (nullopt when it carried
    // none); the store set-up runs in either case. Set by the shop.
    static inline std::function<void(const std::optional<std::vector<std::string>>&)> storeSetUp;

    // The device's UTC clock; tests move it.
    std::function<DateTime()> now = UtcNow;

    void Start() override;

    void OnClickGuest();
    void OnClickFacebook();
    void OnClickApple() {}

    void FacebookLogin();
    void ServerLogin(LoginProvider provider);

  private:
    void OnCheckUpdate(const std::optional<std::string>& text);
    engine::Routine coLogin();
    void OnServerLogin(LoginProvider provider, const std::optional<std::string>& text);
    void LeaveForLobby();
    // Opens the update prompt and sets isUpdate; closing it clears isUpdate
    // and runs then. Without the prompt's template nothing opens or runs.
    void OpenUpdate(const std::string& url, bool isForce, std::function<void()> then);
    void ShowChoice();
    void ShowButtons(bool shown);
    void ShowLoading(bool shown);
    void SetFill(float amount);
    void BackWithoutPopup();
};

}  // namespace quill
