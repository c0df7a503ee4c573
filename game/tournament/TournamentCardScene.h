#pragma once
// "Scene_TournamentCard": the player pays tickets for one to four cards of
// the tournament room. /Tournament/startTournament charges the account; a
// countdown of 8 to 12 seconds then opens the round. Tournament rounds have
// no automatic daub. Should the tournament end meanwhile, a choice leads
// back to the tournament lobby.
#include <optional>
#include <vector>

#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace quill {

class TournamentCardScene : public engine::Component {
  public:
    static constexpr const char* POPUP_NO_TICKET = "POPUP_NO_TICKET";
    static constexpr const char* POPUP_SETTING = "POPUP_SETTING";
    static constexpr const char* TERM_GAME_STARTS_IN = "GameStartsIn";
    static constexpr int COUNTDOWN_MIN = 8;
    static constexpr int COUNTDOWN_MAX = 12;

    engine::Node* uiPopup = nullptr;
    std::vector<engine::Node*> rtCards;  // slot n - 1 buys n cards
    std::vector<engine::Node*> txtPrices;
    engine::Node* imgCheckMark = nullptr;
    engine::Node* touchBlock = nullptr;
    engine::Node* timeBg = nullptr;
    engine::Node* txtTime = nullptr;

    void Awake() override;
    void Start() override;

    void OnCardSelect(int cardCount);
    void ShowSettingPopup();
    void GoLobby();

    std::optional<int> CountdownSeconds() const { return _countdown; }
    bool IsStartRequested() const { return _startRequested; }

  private:
    void StartGameServer();
    engine::Routine coReadyForStart();

    std::optional<int> _countdown;
    bool _startRequested = false;
    bool _leaving = false;
};

}  // namespace quill
