#pragma once
// "POPUP_REWARD", the end of every round: the round's totals, its chests
// opened with one key each for one more reward per chest (and in classic
// rooms a chance of a collection piece), then the report to the server,
// repeated through the connection popup until accepted, then on to the
// level-up popup, the tournament lobby, card selection or the lobby.
//
// Nothing the round earned reaches the account before the server accepts
// the report. It is kept on the device from the round's end and rewritten
// with every chest decision (RoundReportStore), so a closed app loses
// nothing decided. A lost connection repeats it through the connection
// popup; a refusal (the server answered with a non-zero status) is told to
// the player and settled by RoundReportStore's rule instead of repeated.
#include <functional>
#include <optional>
#include <vector>

#include "common/records/Enums.h"
#include "common/wire/ApiRequest.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Animator;
}

namespace quill {

class RewardPopup : public TarnPopup {
  public:
    static constexpr const char* POPUP_REWARD = "POPUP_REWARD";
    static constexpr const char* POPUP_NO_KEY = "POPUP_NO_KEY";
    static constexpr const char* POPUP_INTERNET = "POPUP_INTERNET";
    static constexpr const char* POPUP_LEVEL_UP = "POPUP_LEVEL_UP";
    static constexpr const char* REWARD_MY_KEY = "REWARD_MY_KEY";
    static constexpr const char* REWARD_EXP = "REWARD_EXP";
    static constexpr const char* REWARD_TICKET = "REWARD_TICKET";
    static constexpr const char* REWARD_COIN = "REWARD_COIN";
    static constexpr const char* REWARD_KEY = "REWARD_KEY";
    static constexpr const char* CHEST_OPEN = "Chest Open";
    static constexpr int PIECES = 16;

    // The way from "not enough keys" to the key shop, set by the shop: it
    // opens its offer under parent and calls keysChanged once the shop has
    // closed. Unset, the bare POPUP_NO_KEY template is opened.
    static inline std::function<void(engine::Node& parent, std::function<void()> keysChanged)>
        keyShopOffer;

    engine::Node* rewardParent = nullptr;
    engine::Node* keyParent = nullptr;
    engine::Animator* animChest = nullptr;
    engine::Node* txtXp = nullptr;
    engine::Node* txtTicket = nullptr;
    engine::Node* txtCoin = nullptr;
    engine::Node* txtKey = nullptr;
    engine::Node* txtChest = nullptr;
    engine::Node* txtThemeName = nullptr;
    engine::Node* txtOpenChest = nullptr;
    engine::Node* btnOpen = nullptr;
    engine::Node* btnSkip = nullptr;
    engine::Node* btnContinue = nullptr;
    std::vector<engine::Node*> imgNewCollections;  // the room's board, one per piece
    engine::Node* objNewCollection = nullptr;      // flies to its slot on the board
    engine::Node* imgNewCollection1 = nullptr;
    engine::Node* imgNewCollection2 = nullptr;
    engine::Node* collectionPopup = nullptr;
    engine::Node* txtOwnKey = nullptr;
    bool isLevelUp = false;
    // Where the chest steps aside to when the collection board opens.
    float chestAsideX = 0;

    static constexpr const char* TEXT_REFUSED = "This round could not be credited to your account.";
    // A tournament round reported once its tournament is settled.
    static constexpr const char* TEXT_TOURNAMENT_REFUSED =
        "The tournament has ended: this round could not be counted.";

    void Start() override;
    void OpenChest();
    void OnClickSkip();
    void Continue();
    // The round cannot be walked away from.
    void OnBackButtonPressed() override {}
    // txtOwnKey from the account again (after the key shop).
    void RefreshOwnKey();

    // The report as sent (the same one on every try); empty before.
    const std::optional<api::ApiRequest>& Report() const { return _report; }
    bool IsReported() const { return _reported; }
    // The server refused the report: the player was told and may go on.
    bool IsRefused() const { return _refused; }

    // The report of the round as decided so far, from GameData's counters.
    static api::ApiRequest BuildReport();
    // Keeps BuildReport() on the device: at the round's end and after each
    // chest decision.
    static void KeepRoundReport();
    // Kinds the chests gave, in order (a piece is not listed).
    const std::vector<RewardType>& ChestRewards() const { return _chestRewards; }

    // Whether n chests find a piece with this roll (0-99).
    static bool FindsPiece(int roll, int chestCollection, int chests) {
        return roll < chestCollection * chests;
    }
    static bool IsTournamentRoom(int themeId);

  private:
    engine::Routine coOpenChest();
    void HideOpenControls();
    void GiveReward(RewardType kind);
    engine::Node* TotalText(RewardType kind) const;
    void ShowPieceBoard(int themeId, int roomIndex);
    void ServerSendReward();
    void OnReward(const std::optional<std::string>& text);

    std::optional<api::ApiRequest> _report;
    bool _reported = false;
    int _levelBefore = 0;  // the level before the accepted report
    bool _refused = false;
    bool _sending = false;
    bool _continued = false;
    bool _opening = false;
    std::vector<RewardType> _chestRewards;
};

}  // namespace quill
