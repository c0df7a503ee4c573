#pragma once
// The tournament lobby's popups: the scores of the round just played
// (POPUP_TOURNAMENT_SUMMARY) and the reward of a finished tournament
// (POPUP_TOURNAMENT_REWARD), collected through the server. The reward popup
// cannot be dismissed with the back key; a failed collection leaves it open
// with its button active.
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {

class TournamentSummaryPopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;
    engine::Node* txtCoinScore = nullptr;
    engine::Node* txtDaubScore = nullptr;
    engine::Node* txtBingoScore = nullptr;
    engine::Node* txtTotalScore = nullptr;

    void Start() override;
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

  private:
    bool _closing = false;
};

// POPUP_TOURNAMENT_PRIZE: the prizes by rank; the table is the template's.
class TournamentPrizePopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;

    void Start() override;
    void OnBackButtonPressed() override { Close(); }
};

// POPUP_TOURNAMENT_PROMO: the lobby's invitation to the tournament.
class TournamentPromoPopup : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE = "POPUP_TOURNAMENT_PROMO";
    engine::Node* rtPopup = nullptr;

    void Start() override;
    void OnClickJoin();
    void OnBackButtonPressed() override { Close(); }
};

class TournamentRewardPopup : public TarnPopup {
  public:
    // Seconds from a collection without a chest to the closing.
    static constexpr double CLOSE_DELAY = 2.0;
    static constexpr double CHEST_OPEN_DELAY = 0.8;

    engine::Node* animPopup = nullptr;
    engine::Node* btnCollect = nullptr;
    engine::Node* objChest = nullptr;
    engine::Node* txtRank = nullptr;
    engine::Node* txtTicket = nullptr;
    engine::Node* txtCoin = nullptr;

    void Start() override;
    void OnClickCollect();
    void OnBackButtonPressed() override {}

    bool IsCollecting() const { return _collecting; }
    bool IsCollected() const { return _collected; }

  private:
    engine::Routine coCloseLater(bool chest);

    bool _collecting = false;
    bool _collected = false;
    bool _closing = false;
};

TournamentSummaryPopup* BuildTournamentSummaryPopup(engine::Node& root);
TournamentRewardPopup* BuildTournamentRewardPopup(engine::Node& root);
TournamentPrizePopup* BuildTournamentPrizePopup(engine::Node& root);
TournamentPromoPopup* BuildTournamentPromoPopup(engine::Node& root);
void RegisterTournamentTemplates(engine::Templates& templates);

}  // namespace quill
