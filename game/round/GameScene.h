#pragma once
// The round: lays out the player's cards, creates the opponents, counts down
// and shows what the round's rules do on its clock (a `RoundCore`, the same
// the simulator plays: the calls every five seconds, the opponents, the
// winner places, the player's pay into the round counters), then ends the
// round into the end-of-round popups. It also draws the power meter
// (GameScenePower.cpp), pages the cards and shows the called-number board or
// the winners list.
//
// One lives in "Scene_Game"; cards, cells and opponents reach it through
// `Static::gameScene` while it exists.
#include <functional>
#include <optional>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/node/Component.h"
#include "engine/node/World.h"
#include "engine/routine/Routine.h"
#include "game/round/BallStack.h"
#include "game/round/PowerMeter.h"
#include "game/round/RoundTally.h"
#include "roundcore/RoundCore.h"
#include "roundcore/RuleRandom.h"

namespace quill {

class AllNumbers;
class Card;
class Player;
class RoundHost;

class GameScene : public engine::Component, private RoundListener {
  public:
    static constexpr const char* GAME_CARD = "GAME_CARD";
    static constexpr const char* GAME_BALL = "GAME_BALL";
    static constexpr const char* GAME_WINNER = "GAME_WINNER";
    static constexpr const char* POPUP_COUNT_DOWN = "POPUP_COUNT_DOWN";
    static constexpr const char* POPUP_ROUND_OVER = "POPUP_ROUND_OVER";
    static constexpr const char* POPUP_SUMMARY = "POPUP_SUMMARY";
    static constexpr const char* POPUP_REWARD = "POPUP_REWARD";
    static constexpr const char* POPUP_LEAVE_GAME = "POPUP_LEAVE_GAME";
    static constexpr const char* POPUP_SETTING = "POPUP_SETTING";

    // Layout (any may be missing: a headless round runs without looks).
    engine::Node* uiPopup = nullptr;
    engine::Node* background = nullptr;
    engine::Node* tournamentDiamonds = nullptr;
    engine::Node* cardGroup = nullptr;
    engine::Node* btnPageUp = nullptr;
    engine::Node* btnPageDown = nullptr;
    engine::Node* grayPageUp = nullptr;
    engine::Node* grayPageDown = nullptr;
    engine::Node* scrollCollider = nullptr;
    engine::Node* ballBox = nullptr;
    engine::Node* playerContainer = nullptr;
    engine::Node* txtRemain = nullptr;
    engine::Node* winnerContainer = nullptr;
    engine::Node* winnerScroll = nullptr;
    engine::Node* cgWinner = nullptr;
    AllNumbers* allNumbers = nullptr;
    // Power meter.
    engine::Node* powerFill = nullptr;
    engine::Node* powerLightMint = nullptr;
    engine::Node* powerLightYellow = nullptr;
    engine::Node* itemImage = nullptr;
    engine::Node* itemNoneAdditive = nullptr;
    engine::Node* powerBrighter = nullptr;
    engine::Node* txtPowerCount = nullptr;
    engine::Node* powerParticle = nullptr;
    engine::Node* miniShop = nullptr;
    // Puts the mini shop's elements in its panel when it first opens; their
    // purchases call back. Set by the app (the shop builds them); unset, the
    // panel shows only the coins.
    static inline std::function<void(engine::Node& panel, engine::Node& popupParent,
                                     std::function<void()> onPurchased)>
        fillMiniShop;
    engine::Node* txtMiniShopCoin = nullptr;
    engine::Node* imgCoolTime = nullptr;
    engine::Node* imgCoolTimeBar = nullptr;
    engine::Node* rtCoolTimeEndPoint = nullptr;

    bool isAllNumbersVisible = false;
    int cardPerPage = 1;
    int cardPageMax = 0;
    // The screen's width / height: the running app's, else the layout's own.
    float aspect = engine::REFERENCE_WIDTH / engine::REFERENCE_HEIGHT;
    // The shell's services; RoundHost::Current() when not set.
    RoundHost* host = nullptr;
    // The run's seed (--seed): round i of the run draws its rules from
    // RoundSeed(seed, i), as the simulator's round i does. Unset, each round
    // takes its seed from the shared source.
    static inline std::optional<std::uint64_t> ruleRunSeed;
    static inline std::uint64_t roundsStarted = 0;

    // Scene load: registers the round and clears its counters.
    void Awake() override;
    // First frame: cards, opponents, winner places, then the countdown.
    void Start() override;
    // The keys (back: Escape; page up: Up, W; page down: Down, S) and the
    // touch gestures: any press closes the mini shop, a vertical drag pages.
    void Update(double dt) override;
    void OnDestroy() override;

    // A bingo of the player (from a card) or of an opponent.
    void Bingo(bool isMe);
    // A good daub on one of the player's cards.
    void ChargePower();

    void PageUp();
    void PageDown();
    void SetPage(int page);
    // The 6-card setting changed; the argument is not used.
    void Set2RowMode(bool isOn);
    void OnClickAllNumbers();
    void OnClickLobby();
    void ShowSettingPopup();
    // Gesture start and end in screen units.
    void OnDragEnd(engine::Vec2 start, engine::Vec2 end);
    void OnTouchStart();

    // Power meter.
    void OnClickPower();
    void ShowMiniShop();
    void HideMiniShop();
    void ShowItemShop();
    void ShowKeyShop();
    // A mini shop element bought an item; GameData.user is already the new one.
    void OnMiniShopPurchased();

    engine::Routine CountDown();
    engine::Routine FinishGame();
    engine::Routine WinnerScrollLast();
    engine::Routine DelayHideMiniShop();

    // State, for the round's other parts and its tests.
    const std::vector<Card*>& Cards() const { return _cards; }
    const std::vector<Player*>& Players() const { return _players; }
    int RemainCount() const { return _core.Started() ? _core.SlotsLeft() : 0; }
    bool IsGameFinish() const { return _core.Finished(); }
    int CardPage() const { return _cardPage; }
    std::size_t BallsShown() const { return _balls.size(); }
    std::size_t BallsLeft() const { return _core.BallsLeft(); }
    const PowerMeter& Meter() const { return _core.Meter(); }
    // The seed of the player's side of this round (the round bot's draws).
    std::uint64_t PlayerSeedValue() const { return _playerSeed; }
    bool IsMiniShopShown() const;

  private:
    RoundHost& Host() const;
    // The round's rules draw from their own stream, apart from the looks'.
    RuleRandom _rules;
    std::uint64_t _playerSeed = 0;
    // The rules on the round's clock, from the frame the round started.
    RoundCore _core;
    std::int64_t _startTicks = 0;
    bool _finishing = false;
    // RoundListener: what the screen shows of the rules' steps.
    void OnItemsPlaced() override;
    void OnCall(int number) override;
    void OnWinner(bool isMe, const RoundTally::Outcome& out) override;
    void OnRoundEnd(RoundEnd why) override;
    engine::Node& PopupParent();
    void ArrangeCards();
    void UpdatePageButtons();
    int AddWinner(bool isMe, int rank);
    void PerfectBingo();
    void ShowBall(int number);
    void SetWinnersVisible();
    // Power meter.
    void SetupPower();
    void SetPowerItem();
    void ShowPowerItem();
    void StartPowerCoolTime();
    void WritePowerCount();

    std::vector<engine::Node*> _balls;  // newest first
    std::vector<Card*> _cards;
    std::vector<Player*> _players;
    int _cardPage = 0;
    engine::RoutineHandle _miniShopHide;
    bool _miniShopFilled = false;
    // The press under way closed the mini shop: its click on the power
    // button must not open it again.
    bool _pressClosedMiniShop = false;
    // This frame's press was already handled by a click.
    bool _pressHandled = false;
    // Where the pointer went down, while it is down (for paging drags).
    std::optional<engine::Vec2> _touchStart;
};

}  // namespace quill
