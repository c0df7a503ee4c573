#pragma once
// "Scene_CardSelect": before a round in a classic room the player buys one
// to cardCountMax cards for tickets and, with three or more, pays coins to
// have some of them daubed automatically. /Game/startGame charges the
// account; then a 9 to 13 second countdown runs and the round scene opens
// with GameData.cardCount and autoDaubCount set.
//
// Nothing is charged on the device: the top bar only plays the spending
// while the request runs, and GameData.user changes with the server's answer.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace quill {

class BuyCardLock;

class CardSelectScene : public engine::Component {
  public:
    static constexpr const char* POPUP_NO_TICKET = "POPUP_NO_TICKET";
    static constexpr const char* POPUP_NO_COIN = "POPUP_NO_COIN";
    static constexpr const char* POPUP_REWARD_ADS = "POPUP_REWARD_ADS";
    static constexpr const char* POPUP_SETTING = "POPUP_SETTING";
    // The ticket video is offered to players with this many tickets or fewer.
    static constexpr int ADS_TICKET_LIMIT = 4;
    // The countdown shows s, s - 1 … 0 for s drawn from 8 to 12.
    static constexpr int COUNTDOWN_MIN = 8;
    static constexpr int COUNTDOWN_MAX = 12;
    static constexpr const char* TERM_GAME_STARTS_IN = "GameStartsIn";

    // Whether a rewarded video is ready to show; set by the ads service.
    // Unset, the ticket video is never offered.
    static inline std::function<bool()> rewardedVideoReady;

    engine::Node* uiPopup = nullptr;
    engine::Node* background = nullptr;
    engine::Node* objSelectCards = nullptr;
    engine::Node* objSelectAutoDaub = nullptr;
    std::vector<engine::Node*> rtCards;  // button i buys i + 1 cards
    std::vector<engine::Node*> txtPrices;
    engine::Node* imgCheckMark = nullptr;
    engine::Node* touchBlock = nullptr;
    engine::Node* timeBg = nullptr;
    engine::Node* txtTime = nullptr;
    std::vector<BuyCardLock*> cardLock;
    engine::Node* txtCardCount = nullptr;
    engine::Node* txtAutoCount = nullptr;
    engine::Node* txtAutoMax = nullptr;
    engine::Node* txtAutoPrice = nullptr;
    engine::Node* btnAutoDaubSkip = nullptr;
    engine::Node* btnAutoDaubPlay = nullptr;

    // Background, prices, locks, room music and the ticket video offer.
    void Start() override;

    void OnCardSelect(int cardCount);
    void OnClickAutoCountDown();
    void OnClickAutoCountUp();
    void OnClickAutoDaubSkip();
    void OnClickAutoDaub();
    void GoLobby();
    // 1 coins, 2 tickets, 3 power items, 4 keys; anything else the default tab.
    void ShowShopPopup(int tab);
    void ShowSettingPopup();

    // What the panels show; public for the screen's tests.
    void SetAutoCountText();
    int AutoDaubCount() const { return _autoDaubCount; }
    // The seconds drawn for the countdown; empty until it starts.
    std::optional<int> CountdownSeconds() const { return _countdown; }
    bool IsStartRequested() const { return _startRequested; }

    // "Max : {0} / {1}", "{0} / {1}\nCard{2}" as the auto-daub panel writes them.
    static std::string AutoMaxText(int cardCount);
    static std::string AutoCountText(int autoDaubCount, int cardCount);

  private:
    void OpenAutoDaubPanel();
    void StartGameServer();
    void OnStartGame(const std::optional<std::string>& text);
    void ReadyForStart();
    engine::Routine coReadyForStart();
    engine::Routine coOpenAutoDaubPanel();
    engine::Node* OpenPopup(const char* templateName);

    int _autoDaubCount = 0;
    std::optional<int> _countdown;
    bool _startRequested = false;
    bool _leaving = false;
};

}  // namespace quill
