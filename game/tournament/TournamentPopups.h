#pragma once
// The tournament lobby's popups: the scores of the round just played
// (POPUP_TOURNAMENT_SUMMARY) and the reward of a finished tournament
// (POPUP_TOURNAMENT_REWARD), collected through the server. The reward popup
// cannot be dismissed with the back key; a failed collection leaves it open
// with its button active. A chest's items float out as bubbles and fly to the
// top bar's power counter.
#include <memory>
#include <optional>

#include "common/records/ShopModels.h"
#include "engine/math/Vec2.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {

class BubbleField;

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
    // From the chest opening to the first bubble, and between two bubbles.
    static constexpr double CHEST_OPEN_DELAY = 0.8;
    static constexpr double BUBBLE_GAP = 0.1;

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
    engine::Routine coCloseLater();
    engine::Routine _showItemBubble(ChestItemModel items);
    void RunBarAnimations(bool power);

    bool _collecting = false;
    bool _collected = false;
    bool _closing = false;
};

// One kind of the chest's items, floating in the field of the bubbles beside
// the reward popup, then flying to its target and bursting there.
class RewardBubble : public engine::Component {
  public:
    static constexpr float RADIUS = 46;
    // Seconds afloat, in the air to the target, and of the burst.
    static constexpr double FLOAT_SECONDS = 1.1;
    static constexpr double FLY_SECONDS = 0.5;
    static constexpr double BURST_SECONDS = 0.3;

    engine::Node* imgItem = nullptr;
    engine::Node* txtCount = nullptr;
    engine::Node* rtBubbleFront = nullptr;
    engine::Node* rtBubbleBack = nullptr;
    engine::Vec2 targetPos;
    bool isFloating = true;

    // Item kind 1..6 (coin items to instant bingo) with its count, made in
    // `field` at `at` (both in the field node's space).
    static RewardBubble* Create(engine::Node& fieldNode, BubbleField& field, int itemIndex,
                                int count, engine::Vec2 at, engine::Vec2 target);
    void Start() override;
    void Update(double dt) override;

  private:
    engine::Routine coNudge();
    engine::Routine coLand();
    BubbleField* _field = nullptr;
    int _id = -1;
};

TournamentSummaryPopup* BuildTournamentSummaryPopup(engine::Node& root);
TournamentRewardPopup* BuildTournamentRewardPopup(engine::Node& root);
TournamentPrizePopup* BuildTournamentPrizePopup(engine::Node& root);
TournamentPromoPopup* BuildTournamentPromoPopup(engine::Node& root);
void RegisterTournamentTemplates(engine::Templates& templates);

}  // namespace quill
