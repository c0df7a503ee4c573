/*
 * Runs a round on screen. Awake seeds the rules' random stream, binds the rule core to the game's
 * counters and user, and clears the round's records; Start needs that done, as it builds the cards
 * and starts the core on their boards. From there Update moves the core along the game clock, and
 * the core reports back to the scene as its listener, which turns calls, winners and the end into
 * sounds and looks. The player's bingos go the other way, through Bingo into the core. The end of
 * the round leads to FinishGame, which opens the closing popups.
 */
#include "game/round/GameScene.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/audio/VoiceManager.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/AllNumbers.h"
#include "game/round/Ball.h"
#include "game/round/BingoKey.h"
#include "game/round/Card.h"
#include "game/round/CardLayout.h"
#include "game/round/Player.h"
#include "game/round/RoundHost.h"
#include "game/round/Winner.h"
#include "game/round/reward/RewardPopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/ui/Access.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {
constexpr int TOURNAMENT_ROOM = 20010;

const ThemeModel& Theme() {
    static const ThemeModel none;
    const auto& theme = GameData::Instance().currentTheme;
    return theme ? *theme : none;
}

// A node from a template, or a bare one when the template is not registered.
engine::Node* Make(const char* templateName, engine::Node& parent, const std::string& bareName) {
    engine::Node* node = MakeFromTemplate(templateName, parent);
    return node ? node : parent.CreateChild(bareName);
}

RoundCounters& GameCounters() {
    return GameData::Instance();
}

const UserModel& GameUser() {
    return GameData::Instance().user;
}

// Reuses a component the template already brought and adds one only when it is missing, so a node
// does not get two of them. The node must not be null.
template <class T>
T* ComponentOf(engine::Node* node) {
    T* c = node->GetComponent<T>();
    return c ? c : node->AddComponent<T>();
}
}  // namespace

RoundHost& GameScene::Host() const {
    return host ? *host : RoundHost::Current();
}

engine::Node& GameScene::PopupParent() {
    return uiPopup ? *uiPopup : GetNode();
}

void GameScene::Awake() {
    Static::gameScene = this;
    if (ruleRunSeed) {
        // Both seeds use the same round index, so the count goes up only after them: the first
        // round uses 0, the next 1.
        _rules.Seed(RoundSeed(*ruleRunSeed, roundsStarted));
        _playerSeed = PlayerSeed(*ruleRunSeed, roundsStarted);
        ++roundsStarted;
    } else {
        const std::uint64_t seed = Random::Next();
        _rules.Seed(seed);
        // XOR with a nonzero constant makes the player's seed differ from the rules' seed, while
        // one draw still fixes both.
        _playerSeed = seed ^ 0x9e3779b97f4a7c15ULL;
    }
    RuleRandom::Install(&_rules);
    _core.Bind(&GameCounters, &GameUser, _rules, this);
    // The callback holds this scene's pointer, so OnDestroy has to clear it before the scene is
    // gone.
    SettingPopup::onCardLayoutChanged = [this](bool isOn) { Set2RowMode(isOn); };
    GameData& data = GameData::Instance();
    data.calledNumbers.clear();
    data.bingoPlaces.clear();
    data.earnProperty.Clear();
    data.usedProperty.Clear();
    data.bingoCount = 0;
    data.daubCount = 0;
}

void GameScene::OnDestroy() {
    // The globals are cleared only while they still belong to this scene. If a newer scene has run
    // Awake before the old one is destroyed, its registrations stay in place.
    if (RuleRandom::Current() == &_rules) RuleRandom::Install(nullptr);
    if (Static::gameScene == this) {
        Static::gameScene = nullptr;
        SettingPopup::onCardLayoutChanged = nullptr;
    }
}

void GameScene::Start() {
    // Read before ArrangeCards, which places the cards by it; without an app the default ratio
    // stays.
    if (engine::App* app = engine::App::Current()) aspect = app->Aspect();
    GameData& data = GameData::Instance();
    const ThemeModel& theme = Theme();
    if (theme.id == TOURNAMENT_ROOM) {
        SetSprite(background, "spTournamentBackground", false);
        Show(tournamentDiamonds, true);
    } else if (data.CurrentThemeIndex() >= 0) {
        SetSprite(background, "background_" + std::to_string(data.CurrentThemeIndex()), false);
    }

    Host().ShowTopBar(false);
    GetNode().AddComponent<BingoKey>()->scene = this;

    engine::Node& cards = cardGroup ? *cardGroup : GetNode();
    // Cards are numbered from 1. With 4 cards and an autoDaubCount of 2, card 3 tests 2 >= 4 - 2
    // and daubs by itself, while card 2 tests 2 >= 4 - 1 and does not.
    for (int n = 1; n <= data.cardCount; ++n) {
        engine::Node* node = Make(GAME_CARD, cards, "Bingo Card " + std::to_string(n));
        node->SetName("Bingo Card " + std::to_string(n));
        Card* card = ComponentOf<Card>(node);
        card->SetCardNumber(n);
        // The last autoDaubCount cards daub by themselves.
        if (data.autoDaubCount >= data.cardCount - (n - 1)) card->SetAutoDaub();
        _cards.push_back(card);
    }
    ArrangeCards();

    // The rules deal the crowd and the cards and run the round's clock.
    std::vector<CardBoard*> boards;
    for (Card* card : _cards) boards.push_back(&card->Board());
    _core.StartOn(theme, boards);
    if (engine::World* world = GetWorld()) _startTicks = world->GetClock().GameTicks();
    engine::Node& players = playerContainer ? *playerContainer : GetNode();
    for (int i = 0; i < _core.Opponents(); ++i) {
        Player* p = players.CreateChild("Player")->AddComponent<Player>();
        p->Bind(&_core, i);
        _players.push_back(p);
    }
    SetLabel(txtRemain, std::to_string(RemainCount()));

    engine::LogInfo("Card count : ", data.cardCount);

    const int count = static_cast<int>(_cards.size());
    // The buttons go away for up to 6 cards in the 6-card layout and for up to 2 cards in either
    // layout; 3 cards without the 6-card layout keep them, with page up grey on the first page.
    if ((data.Is6CardsOn() && count < 7) || count <= 2) {
        Show(btnPageUp, false);
        Show(btnPageDown, false);
    } else {
        SetGrey(grayPageUp, 1);
    }

    StartRoutine(CountDown());
    SetupPower();
    if (aspect > 1.7f) SetSize(scrollCollider, 1050, 540);
    // Matches 10010, 10020 and so on up to 10150; 10015 fails the remainder test and is not
    // reported.
    if (theme.id >= 10010 && theme.id <= 10150 && theme.id % 10 == 0)
        Host().ReportRoomPlayed(theme.id);
}

void GameScene::Update(double) {
    if (engine::World* world = GetWorld(); world && _core.Started()) {
        // The core may call back into OnCall, OnWinner or OnRoundEnd from here, so the input below
        // sees the round after those steps.
        _core.AdvanceTo(world->GetClock().GameTicks() - _startTicks);
        // Paced or skipped frames must not pass the round's next call or
        // opponent reaction: the core runs on this clock.
        const RoundTicks next = _core.NextEventTime();
        if (next != RoundCore::NEVER) world->WakeAt(engine::TimeKind::Game, _startTicks + next);
    }
    engine::App* app = engine::App::Current();
    if (!app) return;
    const engine::Input& input = app->GetInput();
    if (input.BackKeyReleased()) {
        if (Host().HasPopup()) {
            Host().PressPopupBack();
        } else {
            OnClickLobby();
        }
    }
    // In keyboard play the arrows move the focus; W and S still turn pages.
    const bool arrows = !access::KeyboardPlay();
    if ((arrows && input.GetKeyDown(engine::Key::Up)) || input.GetKeyDown(engine::Key::W)) PageUp();
    if ((arrows && input.GetKeyDown(engine::Key::Down)) || input.GetKeyDown(engine::Key::S))
        PageDown();

    if (input.PointerPressedThisFrame()) {
        // OnClickPower sets the flag when it has handled this press already; reading it also
        // clears it, so the next press is seen again.
        if (!std::exchange(_pressHandled, false)) OnTouchStart();
        const engine::Vec2 at = input.PointerPosition();
        // Pages turn by drags that start on the card area.
        if (!scrollCollider || scrollCollider->ContainsWorldPoint(at)) _touchStart = at;
    }
    if (input.PointerReleasedThisFrame() && _touchStart) {
        OnDragEnd(*_touchStart, input.PointerPosition());
        _touchStart.reset();
    }
}

// Works out the places for the present card count, setting and aspect, so it must run again when
// one of them changes. cardPageMax is the index of the last page, not the number of pages: with
// two pages it is 1.
void GameScene::ArrangeCards() {
    const CardLayout layout = CardLayout::Arrange(static_cast<int>(_cards.size()),
                                                  GameData::Instance().Is6CardsOn(), aspect);
    cardPerPage = layout.cardPerPage;
    cardPageMax = layout.cardPageMax;
    for (std::size_t i = 0; i < _cards.size(); ++i) {
        engine::Node& node = _cards[i]->GetNode();
        node.SetPosition(layout.cards[i].position);
        node.SetScale(layout.cards[i].scale);
    }
    Show(btnPageUp, layout.ShowPageButtons());
    Show(btnPageDown, layout.ShowPageButtons());
    UpdatePageButtons();
}

void GameScene::UpdatePageButtons() {
    SetGrey(grayPageUp, _cardPage == 0 ? 1.0f : 0.0f);
    SetGrey(grayPageDown, _cardPage == cardPageMax ? 1.0f : 0.0f);
}

// Does no range check: PageUp and PageDown test the limits first, and Set2RowMode passes 0.
void GameScene::SetPage(int page) {
    _cardPage = page;
    if (cardGroup) {
        engine::DoMoveY(*cardGroup, CardLayout::PageOffset(page, GameData::Instance().Is6CardsOn()),
                        0.2)
            ->SetSnapping(true);
    }
    UpdatePageButtons();
}

void GameScene::PageUp() {
    if (_cardPage <= 0) return;
    Host().PlayEffect("PaperFlip");
    SetPage(_cardPage - 1);
}

void GameScene::PageDown() {
    if (_cardPage >= cardPageMax) return;
    Host().PlayEffect("PaperFlip");
    SetPage(_cardPage + 1);
}

// Going back to page 0 matters because the new layout may have fewer pages than the current index.
// SetPage comes last and sets the grey state for the final page.
void GameScene::Set2RowMode(bool) {
    ArrangeCards();
    Host().PlayEffect("PaperFlip");
    SetPage(0);
}

void GameScene::OnDragEnd(engine::Vec2 start, engine::Vec2 end) {
    if (IsGameFinish()) return;
    // A drag has to pass 50 units: from y 100 to 151 turns to the next page, to 150 does nothing,
    // and to 49 goes back a page.
    const float dy = end.y - start.y;
    if (dy > 50) {
        PageDown();
    } else if (dy < -50) {
        PageUp();
    }
}

void GameScene::OnClickAllNumbers() {
    isAllNumbersVisible = !isAllNumbersVisible;
    SetWinnersVisible();
}

void GameScene::SetWinnersVisible() {
    SetGroupAlpha(cgWinner, isAllNumbersVisible ? 0.0f : 1.0f);
    if (allNumbers) SetGroupAlpha(allNumbers->canvasGroup, isAllNumbersVisible ? 1.0f : 0.0f);
}

void GameScene::OnClickLobby() {
    Host().OpenPopup(POPUP_LEAVE_GAME, PopupParent());
}

void GameScene::ShowSettingPopup() {
    Host().OpenPopup(POPUP_SETTING, PopupParent());
}

engine::Routine GameScene::CountDown() {
    RoundHost& h = Host();
    h.SetCurrentVoice(VoiceManager::NextVoice(GameData::Instance().Voice(), h.CurrentVoice()));
    h.OpenPopup(POPUP_COUNT_DOWN, PopupParent());
    // The cell items and the calls come from the rules' clock.
    co_return;
}

void GameScene::OnItemsPlaced() {
    Host().PlayEffect("ItemDrop");
}

void GameScene::OnCall(int number) {
    Host().PlayVoice(std::to_string(number));
    if (allNumbers) allNumbers->MarkNumber(number);
    ShowBall(number);
    for (Card* card : _cards) card->OnNumberCalled(number);
}

// Puts the new ball at the front of _balls and drops the last when the rack is over its size. That
// happens before the loop moves the balls, so the one leaving is not pulled back to a slot.
void GameScene::ShowBall(int number) {
    engine::Node& box = ballBox ? *ballBox : GetNode();
    engine::Node* node = Make(GAME_BALL, box, "Ball");
    node->SetPosition({-300, 200});
    node->SetScale(1.0f);
    ComponentOf<Ball>(node)->SetNumber(number);
    _balls.insert(_balls.begin(), node);

    if (_balls.size() > static_cast<std::size_t>(BallStack::RACK_SIZE)) {
        engine::Node* oldest = _balls.back();
        _balls.pop_back();
        oldest->SetPivot({0.5f, 0.5f});
        oldest->SetPositionY(oldest->Position().y + 42);
        engine::NodeHandle h = oldest->Handle();
        engine::DoMoveY(*oldest, oldest->Position().y + 100, 0.5)
            ->SetEase(engine::Ease::InBack)
            ->OnComplete([h] {
                if (auto* n = h.Get()) n->Destroy();
            });
    }

    for (std::size_t i = 0; i < _balls.size(); ++i) {
        engine::Node& ball = *_balls[i];
        if (i == 0) {
            // The squash starts at 0.2 s, is deepest at 0.3 s as the move ends, and is undone at
            // 0.4 s by the second loop.
            engine::DoScaleY(ball, 0.7f, 0.1)->SetDelay(0.2)->SetLoops(2, engine::LoopType::Yoyo);
            engine::DoMove(ball, {BallStack::BallX(0), 0}, 0.3);
        } else {
            engine::DoMoveX(ball, BallStack::BallX(static_cast<int>(i)), 0.4);
            engine::DoScale(ball, 0.85f, 0.3);
        }
    }
}

void GameScene::Bingo(bool isMe) {
    // An opponent's bingo is the rules' own; the player's card reports here.
    if (isMe) _core.PlayerBingo();
}

void GameScene::OnWinner(bool isMe, const RoundTally::Outcome& out) {
    SetLabel(txtRemain, std::to_string(RemainCount()));
    if (out.startPulse && txtRemain) {
        engine::DoScale(*txtRemain, 1.5f, 0.5)->SetLoops(-1, engine::LoopType::Yoyo);
        engine::DoColor(*txtRemain, {1, 0, 0, 1}, 0.5)->SetLoops(-1, engine::LoopType::Yoyo);
    }
    AddWinner(isMe, out.rank);

    RoundHost& h = Host();
    if (isMe) {
        h.PlayVoiceC("Waa");
        h.PlayVoiceC("Bingo_" + std::to_string(out.bingoVoice));
    }
    if (out.cue == RoundTally::Cue::FewMoreBingos) {
        // The player's own bingo lines start just above, so this cue waits 0.3 s behind them;
        // after an opponent's bingo it plays at once.
        h.PlayVoice("FewMoreBingos", isMe ? 0.3f : 0.0f);
    } else if (out.cue == RoundTally::Cue::Hit) {
        h.PlayEffect("Hit");
    }
}

void GameScene::OnRoundEnd(RoundEnd why) {
    if (why == RoundEnd::EveryCard) {
        PerfectBingo();
    } else {
        StartRoutine(FinishGame());
    }
}

int GameScene::AddWinner(bool isMe, int rank) {
    engine::Node& list = winnerContainer ? *winnerContainer : GetNode();
    engine::Node* row = Make(GAME_WINNER, list, "Winner");
    row->SetScale(1.0f);
    row->SetPosition({0, 0});
    ComponentOf<Winner>(row)->SetRank(rank, isMe);
    StartRoutine(WinnerScrollLast());
    return rank;
}

engine::Routine GameScene::WinnerScrollLast() {
    co_await engine::NextFrame();
    ScrollToBottom(winnerScroll);
}

void GameScene::PerfectBingo() {
    StartRoutine(FinishGame());
    Host().PlayVoice("PerfectBingo", 1.0f);
}

engine::Routine GameScene::FinishGame() {
    // The flag lets only the first call through, so the closing popups open once even if the round
    // is ended twice.
    if (std::exchange(_finishing, true)) co_return;
    // The counters are final: a game closed from here on still reports it.
    RewardPopup::KeepRoundReport();
    Show(powerParticle, false);
    RoundHost& h = Host();
    // Has to come before the round-over popup opens, or that popup would be dismissed with the
    // rest.
    h.DismissPopups();
    h.PlayVoice("RoundOver");
    h.OpenPopup(POPUP_ROUND_OVER, PopupParent());
    co_await engine::WaitSeconds(2.5);
    // The bingo count is read after the wait; 0 leads straight to the reward popup, 1 or more to
    // the summary.
    h.OpenPopup(GameData::Instance().bingoCount <= 0 ? POPUP_REWARD : POPUP_SUMMARY, PopupParent());
}

}  // namespace quill
