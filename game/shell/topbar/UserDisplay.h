#pragma once
// The top bar of the lobby, card selection and round scenes: avatar, name,
// level, experience bar and the four balances (coins, tickets, power items,
// keys). Callers that change balances refresh it, usually counting the
// figures to their new values, and play one of its earn or spend animations;
// while one plays the bar draws above open popups, for a second after the
// latest start. The icons double as targets for flying reward pictures.
//
// Nothing refreshes it by itself when GameData's user is replaced.
#include <functional>
#include <string>

#include "common/records/Enums.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {
class Animator;
class World;
}  // namespace engine

namespace quill {

class UserDisplay : public engine::Component {
  public:
    static constexpr const char* LAYER_UI = "UI";
    static constexpr const char* LAYER_POPUP = "Popup";
    static constexpr float ANIM_SECONDS = 1.0f;
    static constexpr const char* GUEST = "GUEST";

    // The top bar of the current scene, looked up again once the one found
    // last has gone with its scene. A scene without one gets a bare object
    // named "UserDisplay" with an empty top bar, so callers always get one.
    static UserDisplay& Instance();
    static UserDisplay& Instance(engine::World& world);

    // The social sign-in's current user id, empty without an access token;
    // and how a social profile picture reaches the avatar. Set by the device
    // bridge; unset, a Facebook player's avatar stays as it is.
    static inline std::function<std::string()> socialUserId;
    // A press on a balance's "+": the shop at that balance's tab (1 coins,
    // 2 tickets, 3 power items, 4 keys). Set by the app; unset, nothing happens.
    static inline std::function<void(int shopTab)> onClickPlus;
    static inline std::function<void(engine::Node& picture, const std::string& userId)>
        showSocialPicture;

    engine::Node* canvas = nullptr;  // the bar's root; raised above popups while animating
    engine::Node* profile = nullptr;
    engine::Node* picture = nullptr;  // avatar image
    engine::Node* imgExpBar = nullptr;
    engine::Node* txtLevel = nullptr;
    engine::Node* txtName = nullptr;
    engine::Node* iconCoin = nullptr;
    engine::Node* txtCoin = nullptr;
    engine::Node* iconTicket = nullptr;
    engine::Node* txtTicket = nullptr;
    engine::Node* iconPower = nullptr;
    engine::Node* txtPower = nullptr;
    engine::Node* iconKey = nullptr;
    engine::Node* txtKey = nullptr;
    engine::Animator* anim = nullptr;

    int lastCoin = 0;
    int lastTicket = 0;
    int lastPower = 0;
    int lastKey = 0;
    bool isAnimationRunning = false;
    float animTime = 0;  // seconds left of the raised drawing layer

    // Name, avatar, experience bar and the figures, without counting.
    void Start() override;
    void Update(double dt) override;
    void OnDestroy() override;

    void SetUserAvatar();
    // Level and the four figures; with isAnim they count from the last shown
    // values over a second.
    void RefreshText(bool isAnim);

    // Draws above open popups for at least `seconds` (pictures flying in).
    void RaiseAbovePopups(float seconds);

    void RunCoinAnimation();
    void RunTicketAnimation();
    void RunPowerAnimation();
    void RunKeyAnimation();
    // The earn animation of that kind's counter (none for other kinds).
    void RunEarnAnimation(ShopProductType kind);
    void RunCoinAnimationReverse();
    void RunTicketAnimationReverse();
    void RunKeyAnimationReverse();
    // A payment the server has not confirmed yet: the figure counts down to
    // the balance less usedValue, then the spend animation plays.
    void RunCoinUseAnimation(int usedValue);
    void RunTicketUseAnimation(int usedValue);

    // (exp - expMin) / (expMax - expMin); 0 when the range is empty.
    static float ExpFill(int exp, int expMin, int expMax);
    const std::string& DrawingLayer() const { return _layer; }

  private:
    void RunAnimation(const char* state, int layer);
    void SetDrawingLayer(const char* layer);
    void CountTo(engine::Node* label, int from, int to);

    std::string _layer = LAYER_UI;
    std::size_t _uiSiblingIndex = 0;
};

}  // namespace quill
