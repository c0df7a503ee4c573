#pragma once
// "Scene_Tournament": the tournament lobby on a curtained stage. It asks the
// server for the tournament on every visit, shows the player's four round
// boxes, best score, rank, the top three and the time left, and leads to the
// card scene, or to the extra round once the four are played. Once the end
// passes on this screen it shows the calculating sign until new data comes:
// on entering, or when the app comes back to the foreground. A guest still
// called "GUEST…" is asked once for the name the rankings show.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/records/JsonRecord.h"
#include "common/records/TournamentModels.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace quill {

class TournamentRoundBox;
class TournamentTop;

class TournamentScene : public engine::Component {
  public:
    static constexpr const char* POPUP_SETTING = "POPUP_SETTING";
    static constexpr const char* POPUP_TOURNAMENT_SUMMARY = "POPUP_TOURNAMENT_SUMMARY";
    static constexpr const char* POPUP_TOURNAMENT_REWARD = "POPUP_TOURNAMENT_REWARD";
    static constexpr const char* POPUP_TOURNAMENT_RANK = "POPUP_TOURNAMENT_RANK";
    static constexpr const char* POPUP_TOURNAMENT_PRIZE = "POPUP_TOURNAMENT_PRIZE";
    static constexpr const char* TERM_ROUNDS_LEFT = "RoundsLeft";
    static constexpr double CURTAIN_SECONDS = 1.5;
    // Where each curtain half stands, shut and drawn aside, and how long it moves.
    static constexpr float CURTAIN_SHUT_X = 284;
    static constexpr float CURTAIN_OPEN_X = 836;
    static constexpr double CURTAIN_MOVE_SECONDS = 0.6;

    // The extra round is sold by the store, which lives in another part of
    // the game; the app wires it here. done(true, receipt) once paid.
    using PurchaseDone = std::function<void(bool success, const OrderedJson& receipt)>;
    static inline std::function<void(const std::string& productId, PurchaseDone done)>
        buyExtraRound;
    // Consumes the product once the server has credited it.
    static inline std::function<void(const std::string& productId)> consumeExtraRound;
    // The store's localised price of a product, "" when it knows none.
    static inline std::function<std::string(const std::string& productId)> extraRoundPrice;

    engine::Node* uiPopup = nullptr;
    engine::Node* animCurtain = nullptr;  // holds the two curtain halves
    engine::Node* curtainLeft = nullptr;
    engine::Node* curtainRight = nullptr;
    std::vector<TournamentTop*> topRankers;
    engine::Node* txtTime = nullptr;
    engine::Node* myPicture = nullptr;
    engine::Node* txtMyScore = nullptr;
    engine::Node* txtMyRank = nullptr;
    engine::Node* txtPlay = nullptr;
    engine::Node* txtRoundLeft = nullptr;
    std::vector<TournamentRoundBox*> myRounds;
    engine::Node* btnLeaderBoard = nullptr;
    engine::Node* btnPlay = nullptr;
    engine::Node* btnBuyRound = nullptr;
    engine::Node* calculating = nullptr;
    engine::Node* txtRoundPrice = nullptr;
    bool isGoingLobby = false;
    bool isRestTime = false;

    // The scene on screen, or null.
    static TournamentScene* Live();
    // The app regained focus (wired by the app): a shown tournament lobby asks
    // for its data again, so a tournament that ended or began meanwhile shows.
    static void OnApplicationFocus(bool focused);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickJoin();
    void OnClickBuyRound();
    void OnClickPastResult();
    void ShowPrize();
    void ShowSettingPopup();
    void ShowNickNamePopup();
    void GoLobby();

    // Draws the screen from GameData; public for the screen's tests.
    void SetTournamentUI();
    // One tick of the timer.
    void TickTimer();

  private:
    void RequestTournamentData();
    void OnPurchasePerformed(bool success, const OrderedJson& receipt);
    engine::Routine coTournamentTimer();
    engine::Routine coCurtainClose();
    engine::Node* OpenPopup(const char* templateName);

    bool _buying = false;  // an extra round between the store and the server
    bool _loading = false;
};

// One of the four round boxes: gold with cards and score once played, blue
// with a play mark for the next round, blue with a padlock behind it.
class TournamentRoundBox : public engine::Component {
  public:
    engine::Node* objResult = nullptr;
    engine::Node* objRoundPlay = nullptr;
    engine::Node* objLocked = nullptr;
    engine::Node* imgRoundBox = nullptr;
    engine::Node* txtCardCount = nullptr;
    engine::Node* txtScore = nullptr;

    void SetData(bool isPlayed, int cardCount, int score, bool next = true);
};

// A top ranker's plate: picture, name and best score.
class TournamentTop : public engine::Component {
  public:
    engine::Node* picture = nullptr;
    engine::Node* txtName = nullptr;
    engine::Node* txtScore = nullptr;

    void SetData(const TournamentUserModel& user);
};

}  // namespace quill
