/*
 * Plays a headless round by injecting input. Update watches the scene each frame, resets its state
 * when the scene changes, and once the pause in _nextAt is over lets Act play the cards or
 * ActAtEnd go through the closing popups. Both do at most one thing per call: true makes Update
 * draw a new random pause, false leaves _nextAt alone so that the next frame tries again. Finish
 * builds the round's summary and marks it printed, so a round gets one line.
 */
#include "game/app/RoundPlayer.h"

#include <cstdio>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/app/RoundSummary.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/GameScene.h"
#include "game/round/SummaryPopup.h"
#include "game/round/reward/RewardPopup.h"
#include "game/ui/Taps.h"

namespace quill {
namespace {

bool IsSpendable(ItemType item) {
    return item != ItemType::None && item != ItemType::Shop;
}

}  // namespace

// Game time, so the pauses follow the game's clock rather than real time; 0 without a world.
double RoundPlayer::Now() const {
    engine::World* world = GetWorld();
    return world ? world->GetClock().GameTime() : 0;
}

double RoundPlayer::Draw(double min, double max) {
    return std::uniform_real_distribution<double>(min, max)(_rng);
}

void RoundPlayer::Update(double) {
    engine::App* app = engine::App::Current();
    if (!app || !app->Headless()) return;
    // A page key pressed by PageTowards is released on a later update, so press and release arrive
    // apart. This comes before the scene checks, so a scene change cannot leave the key held.
    if (_keyUp) {
        app->Headless()->Inject(engine::InputEvent::KeyUp(*_keyUp));
        _keyUp.reset();
    }
    GameScene* scene = Static::gameScene;
    // A different scene, or none, starts fresh state. A round that had ended without a summary is
    // first finished here with settled false. The hold flags are kept, so the hold message comes
    // once per player.
    if (scene != _scene) {
        if (_scene && _ending && !_printed) Finish(false);
        _scene = scene;
        _calls = 0;
        _ending = false;
        _printed = false;
        _nextAt = Now() + 1;
    }
    if (!scene) return;
    const double now = Now();
    if (now < _nextAt) return;

    const std::size_t calls = GameData::Instance().calledNumbers.size();
    // A new call replaces the tap pause: seen at 20.0 with a draw of 0.7, it puts the next action
    // at 20.7.
    if (calls != _calls) {
        // A person needs a moment to find a fresh number on the cards.
        _calls = calls;
        _nextAt = now + Draw(reactMin, reactMax);
        return;
    }
    if (scene->IsGameFinish()) {
        _ending = true;
        if (ActAtEnd(*app, *scene)) _nextAt = now + Draw(0.6, 1.2);
        return;
    }
    if (playRound && Act(*app, *scene)) _nextAt = now + Draw(tapMin, tapMax);
}

bool RoundPlayer::PageTowards(engine::App& app, GameScene& scene, int cardIndex) {
    // A page size of zero counts as one, which keeps the division defined. With 4 cards to a page,
    // card 5 is on page 1, so Down is sent from page 0.
    const int perPage = scene.cardPerPage > 0 ? scene.cardPerPage : 1;
    const int page = cardIndex / perPage;
    if (page == scene.CardPage()) return false;
    const engine::Key key = page > scene.CardPage() ? engine::Key::Down : engine::Key::Up;
    app.Headless()->Inject(engine::InputEvent::KeyDown(key));
    _keyUp = key;
    return true;
}

bool RoundPlayer::Act(engine::App& app, GameScene& scene) {
    const std::vector<Card*>& cards = scene.Cards();
    // A complete card first: a place taken late may be a place lost.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        Card& card = *cards[i];
        if (card.IsBingo() || card.IsBlocked() || !card.btnBingo || !card.Board().CheckBingo())
            continue;
        if (taps::Tap(app, *card.btnBingo)) return true;
        // Reached only when the tap failed. False means the card is already on the current page,
        // so the loop moves on to the next card.
        if (PageTowards(app, scene, static_cast<int>(i))) return true;
    }
    if (IsSpendable(scene.Meter().Item()) && !scene.Meter().IsCoolTime()) {
        if (engine::Node* power = taps::FindActive(scene.GetNode(), "btnPower")) {
            if (taps::Tap(app, *power)) return true;
        }
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        Card& card = *cards[i];
        if (card.IsBingo()) continue;
        for (int c = 0; c < card.CellCount(); ++c) {
            const CardCell& cell = card.Board().Cell(c);
            // The first open cell that has a view decides for its card: it is tapped, paged to, or
            // left for a later call.
            if (cell.isCenter || cell.isDaub || card.Board().IsFreeDaub(c) ||
                !card.Board().IsValidNumber(c))
                continue;
            Cell* view = card.GetCell(c);
            if (!view) continue;
            if (taps::Tap(app, view->GetNode())) return true;
            if (PageTowards(app, scene, static_cast<int>(i))) return true;
            break;  // covered on this page (a popup): try again later
        }
    }
    return false;
}

bool RoundPlayer::ActAtEnd(engine::App& app, GameScene& scene) {
    engine::Node& root = scene.GetNode();
    // The reward popup takes precedence; the summary's continue button is considered only while no
    // reward popup is in the scene.
    RewardPopup* reward = root.GetComponentInChildren<RewardPopup>();
    if (!reward) {
        SummaryPopup* summary = root.GetComponentInChildren<SummaryPopup>();
        if (playRound && summary && summary->rtContinueButton)
            return taps::Tap(app, *summary->rtContinueButton);
        return false;
    }
    if (!reward->Report() && holdAtReward) {
        // The popup has had a frame to open before this is said.
        if (!_holding) {
            _holding = true;
            return true;
        }
        if (!_saidHolding) {
            _saidHolding = true;
            std::printf("autoplay: holding at the reward popup\n");
            std::fflush(stdout);
        }
        return false;
    }
    if (!reward->Report()) {
        const GameData& data = GameData::Instance();
        // Equality is enough: 2 keys open 2 chests, while 1 key for 2 chests leads to the skip
        // button.
        const bool keysSuffice = data.user.key >= data.earnProperty.Chest();
        if (keysSuffice && reward->btnOpen && taps::Tap(app, *reward->btnOpen)) return true;
        if (!keysSuffice && reward->btnSkip && taps::Tap(app, *reward->btnSkip)) return true;
        return false;
    }
    // With quitWhenReported the line waits for an accepted report; otherwise it is printed at once
    // and says if the report is still open.
    if (!_printed && (reward->IsReported() || !quitWhenReported))
        Finish(reward->IsReported(), reward->IsRefused(),
               static_cast<int>(reward->ChestRewards().size()));
    if (quitAtRoundEnd) {
        app.Quit();
        return false;
    }
    if (reward->IsReported() && reward->btnContinue) return taps::Tap(app, *reward->btnContinue);
    return false;
}

void RoundPlayer::Finish(bool settled, bool refused, int chestRewards) {
    _printed = true;
    ++_rounds;
    _lastSummary = RoundSummaryLine(GameData::Instance(), _rounds);
    // The default of -1 leaves this part out, while 0 is a known count and is printed.
    if (chestRewards >= 0) _lastSummary += "; chest rewards " + std::to_string(chestRewards);
    if (quitAtRoundEnd) {
        _lastSummary += " (development round, not reported)";
    } else if (refused) {
        _lastSummary += " (report refused by the server)";
    } else if (!settled) {
        _lastSummary += " (report not accepted yet)";
    }
    engine::LogInfo("Autoplay: ", _lastSummary);
    if (print) {
        print(_lastSummary);
    } else {
        std::printf("%s\n", _lastSummary.c_str());
        std::fflush(stdout);
    }
}

}  // namespace quill
