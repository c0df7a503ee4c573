/*
 * Plays a round by choosing at most one step per frame and sending its presses through the app's
 * input. Update gives each new call a due time, waits out the pause after the last step, then lets
 * Act or ActAtEnd pick the next one. Due times, the pause and the mini shop step are kept between
 * frames and start over when the current GameScene changes. Before the bot goes idle it tells the
 * world when to wake it, so that skipped frames do not jump past a due moment. Finish closes the
 * round with the line from SummaryLine.
 */
#include "game/round/autoplay/RoundBot.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/app/App.h"
#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/GameScene.h"
#include "game/round/SummaryPopup.h"
#include "game/ui/Taps.h"

namespace quill::autoplay {
namespace {

// A finger's press and release on the node; both arrive on the next frame.
bool Tap(engine::App& app, const engine::Node* node) {
    return node && taps::Tap(app, *node);
}

engine::Node* FindActive(const engine::Node& root, const std::string& name) {
    engine::Node* n = root.FindDeep(name);
    return n && n->ActiveInHierarchy() ? n : nullptr;
}

// Act passes over all other cards, both when it claims and when it daubs.
bool Manual(const Card& card) {
    return !card.IsAutoDaub() && !card.IsBingo();
}

}  // namespace

RoundBot* RoundBot::AttachTo(engine::Node& node, BotOptions options) {
    return node.AddComponent<RoundBot>(options);
}

// Const only because _draws is mutable: each call still moves the stream on, so one draw more or
// less shifts every later time of a seeded run.
double RoundBot::Draw(double min, double max) const {
    return _draws.Range(static_cast<float>(min), static_cast<float>(max));
}

// Seeding from the scene makes the same round give the same reaction times. _miniShopAt may keep
// its old value, as the Wait step does not read it.
void RoundBot::Reset(GameScene* scene) {
    _scene = scene;
    if (scene) _draws.Seed(scene->PlayerSeedValue());
    _counters = {};
    _dueAt.clear();
    _nextAt = 0;
    _finishedAt = -1;
    _summarySeen = false;
    _finished = false;
    _summary.clear();
    _miniShop = MiniShopStep::Wait;
}

void RoundBot::Update(double) {
    engine::App* app = engine::App::Current();
    engine::World* world = GetWorld();
    if (!app || !app->Headless() || !world) return;
    GameScene* scene = Static::gameScene;
    if (scene != _scene) Reset(scene);
    if (!scene || _finished) return;
    const double now = world->GetClock().GameTime();

    // A person notices each call and needs a moment to find it on the cards.
    const auto& called = GameData::Instance().calledNumbers;
    // _dueAt runs parallel to calledNumbers: entry k belongs to call k. A call seen at 10.0 s with
    // a draw of 0.8 may be tapped from 10.8 s. This stands before the pause check, so a pause
    // between presses does not delay the moment a call is noticed.
    while (_dueAt.size() < called.size()) {
        _dueAt.push_back(now + Draw(_options.reactMin, _options.reactMax));
        ++_counters.calls;
    }
    if (now < _nextAt) {
        WakeAt(*world, now, _nextAt);
        return;
    }
    _covered = false;
    const bool acted = scene->IsGameFinish() ? ActAtEnd(*app, *scene, now) : Act(*app, *scene, now);
    if (acted) {
        _nextAt = now + Draw(_options.tapMin, _options.tapMax);
        WakeAt(*world, now, _nextAt);
    } else {
        WakeForWaits(*world, now);
    }
}

// Times already past are dropped, which lets WakeForWaits pass in every due time unsorted. A time
// equal to now becomes the next tick, not the current one.
void RoundBot::WakeAt(engine::World& world, double now, double at) {
    if (at < now) return;
    const engine::Ticks nowTicks = world.GetClock().GameTicks();
    // A tick early is harmless (the wish is made again); late would miss.
    world.WakeAt(engine::TimeKind::Game,
                 std::max(nowTicks + 1, engine::Clock::SecondsToTicks(at) - 1));
}

void RoundBot::WakeForWaits(engine::World& world, double now) {
    // A daub held back by something over its cell is tried again every frame.
    if (_covered) WakeAt(world, now, now);
    for (double at : _dueAt) WakeAt(world, now, at);
    if (_miniShop != MiniShopStep::Wait) {
        // These delays repeat the waits in MiniShop: 0.5 s to grow in, 1.5 s after the press
        // aside, 20 s for the purchase. A change there needs the same change here, or skipped
        // frames may pass the moment. The 4.0 below pairs with ActAtEnd in the same way.
        for (double after : {0.5, 1.5, 20.0}) WakeAt(world, now, _miniShopAt + after);
    }
    if (_finishedAt >= 0) WakeAt(world, now, _finishedAt + 4.0);
}

// Turns one page per press, so a far card takes several steps. With 2 cards per page, card 5 is on
// page 2; from page 0 the first press goes down to page 1 and a later step does the rest. False
// means the card's page is already in view or the button took no press. The max keeps an unset
// cardPerPage of 0 from dividing by zero.
bool RoundBot::ReachCard(engine::App& app, GameScene& scene, int cardIndex) {
    const int perPage = std::max(1, scene.cardPerPage);
    const int page = cardIndex / perPage;
    if (page == scene.CardPage()) return false;
    engine::Node* button = page > scene.CardPage() ? scene.btnPageDown : scene.btnPageUp;
    if (!Tap(app, button)) return false;
    ++_counters.pages;
    return true;
}

namespace {

const char* ItemName(ItemType item) {
    // The names must stay in the order of ItemType's values, since the value is the index.
    static const char* const names[] = {"None",       "Coin", "Chest",   "DaubSingle",
                                        "DaubDouble", "Bomb", "Instant", "Shop"};
    const int i = static_cast<int>(item);
    return i >= 0 && i < 8 ? names[i] : "?";
}

void Say(const std::string& line) {
    std::printf("autoplay: %s\n", line.c_str());
    std::fflush(stdout);
}

// Below the number board: nothing there takes a press.
constexpr engine::Vec2 EMPTY_SPOT{-540, -300};

}  // namespace

// True keeps Act from claiming or daubing in this step, even when nothing was pressed and the
// visit is only waiting. Update then adds a normal tap pause, so the waits below are checked once
// per pause and not every frame. In Wait and Reopen it returns false until the meter offers the
// shop, so ordinary play goes on meanwhile.
bool RoundBot::MiniShop(engine::App& app, GameScene& scene, double now) {
    using Step = MiniShopStep;
    const bool shown = scene.IsMiniShopShown();
    const bool offersShop = scene.Meter().Item() == ItemType::Shop;
    switch (_miniShop) {
        case Step::Wait:
        case Step::Reopen:
            if (!offersShop || shown) return false;
            if (!Tap(app, FindActive(scene.GetNode(), "btnPower"))) return false;
            // Moves on only after the press went through; a press that fails leaves the step as it
            // was, to be tried again.
            _miniShop = _miniShop == Step::Wait ? Step::Opened : Step::Reopened;
            _miniShopAt = now;
            return true;
        case Step::Opened: {
            // Let it grow in, then read what it sells.
            if (!shown || now - _miniShopAt < 0.5) return true;
            std::string ids;
            // Products are the children named "mini_" plus an id; the 5 cuts that prefix off.
            // Children mini_a and mini_b are printed as "a,b".
            for (std::size_t i = 0; i < scene.miniShop->ChildCount(); ++i) {
                const std::string& name = scene.miniShop->Child(i)->Name();
                if (name.rfind("mini_", 0) == 0) ids += (ids.empty() ? "" : ",") + name.substr(5);
            }
            Say("mini shop lists " + ids);
            if (!taps::TapEmpty(app, EMPTY_SPOT)) return true;
            _miniShop = Step::PressedAside;
            _miniShopAt = now;
            return true;
        }
        case Step::PressedAside:
            // Well before its own 3 s: the press hid it, not the timer.
            if (shown && now - _miniShopAt < 1.5) return true;
            Say(shown ? "mini shop stayed open after a press elsewhere"
                      : "mini shop hidden by a press elsewhere");
            _miniShop = Step::Reopen;
            return true;
        case Step::Reopened: {
            if (!shown || now - _miniShopAt < 0.5) return true;
            engine::Node* item = FindActive(*scene.miniShop, "mini_" + _options.miniShopBuy);
            // A product that is missing, hidden or out of reach ends the visit for this round, and
            // Act goes on with the cards in the same step.
            if (!Tap(app, item)) {
                Say("mini shop has no " + _options.miniShopBuy);
                _miniShop = Step::Done;
                return false;
            }
            _miniShop = Step::Bought;
            _miniShopAt = now;
            return true;
        }
        case Step::Bought:
            // The answer re-picks the offer; a failed purchase leaves the shop
            // offered. The clock may run far ahead of a slow server: wait for it.
            if (offersShop && (now - _miniShopAt < 20 || (app.Http() && app.Http()->Pending() > 0)))
                return true;
            Say("mini shop bought " + _options.miniShopBuy + ": " +
                std::to_string(GameData::Instance().user.coin) + " coins, the meter offers " +
                ItemName(scene.Meter().Item()) + (shown ? ", panel open" : ", panel hidden"));
            _miniShop = Step::Done;
            return true;
        case Step::Done:
            return false;
    }
    return false;
}

// Tries the steps in order of urgency and returns at the first press that goes through: mini shop,
// claim, power, daubs in view, page turn. False means there was nothing to press now, and Update
// then sets wake times instead of a pause.
bool RoundBot::Act(engine::App& app, GameScene& scene, double now) {
    const std::vector<Card*>& cards = scene.Cards();
    if (!_options.miniShopBuy.empty() && MiniShop(app, scene, now)) return true;
    // A complete card first: a place claimed late may be a place lost.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        Card& card = *cards[i];
        if (!Manual(card) || card.IsBlocked() || !card.Board().CheckBingo()) continue;
        if (Tap(app, card.btnBingo)) {
            ++_counters.claims;
            return true;
        }
        // The claim button could not be pressed, so the card may be on another page. If its page
        // is already in view this returns false and the loop looks at the next card.
        if (ReachCard(app, scene, static_cast<int>(i))) return true;
    }
    if (_options.usePower && PowerMeter::IsSpendable(scene.Meter().Item()) &&
        !scene.Meter().IsCoolTime()) {
        if (Tap(app, FindActive(scene.GetNode(), "btnPower"))) {
            ++_counters.powers;
            return true;
        }
    }
    // Daubs whose moment has come, on the page in view before turning pages.
    const auto& called = GameData::Instance().calledNumbers;
    // Looks a number up by its place in the call order: if call 2 is 17 and _dueAt[2] is 10.8, 17
    // is not due at 10.5 but is at 10.8. A number that was not called is never due, which keeps
    // the bot from tapping it.
    auto due = [&](int number) {
        for (std::size_t k = 0; k < called.size() && k < _dueAt.size(); ++k) {
            if (called[k] == number) return _dueAt[k] <= now;
        }
        return false;
    };
    const int perPage = std::max(1, scene.cardPerPage);
    int elsewhere = -1;
    bool covered = false;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        Card& card = *cards[i];
        if (!Manual(card)) continue;
        for (int c = 0; c < card.CellCount(); ++c) {
            if (!card.Board().WantsDaub(c) || !due(card.Board().Cell(c).number)) continue;
            if (static_cast<int>(i) / perPage != scene.CardPage()) {
                // Only the first card out of view is kept as the page to turn to. The break skips
                // its other cells, as they are all on the same page.
                if (elsewhere < 0) elsewhere = static_cast<int>(i);
                break;
            }
            Cell* view = card.GetCell(c);
            if (view && Tap(app, &view->GetNode())) {
                ++_counters.taps;
                return true;
            }
            // The cell is due and in view but took no press. The search goes on, so one covered
            // cell does not hold up the others.
            covered = true;
        }
    }
    if (elsewhere >= 0 && ReachCard(app, scene, elsewhere)) return true;
    if (covered) ++_counters.waits;
    // Reached only when no press was made; it makes WakeForWaits ask for the very next tick, so
    // the covered cell is tried again.
    _covered = covered;
    return false;
}

// The round ends in one of two ways: the reward node appears, or neither it nor a summary is there
// more than 4 s after the finish was first seen. While a summary is up, that time limit is not
// looked at.
bool RoundBot::ActAtEnd(engine::App& app, GameScene& scene, double now) {
    if (_finishedAt < 0) _finishedAt = now;
    engine::Node& root = scene.GetNode();
    if (root.FindDeep(GameScene::POPUP_REWARD)) {
        Finish();
        return false;
    }
    SummaryPopup* summary = root.GetComponentInChildren<SummaryPopup>();
    if (summary) {
        if (!_options.continueSummary) return false;
        if (!_summarySeen) {
            // First sight of it: read it before going on.
            _summarySeen = true;
            // The reading time goes into _nextAt, so Update's own pause check holds back the
            // press: first seen at 60.0 with a draw of 2.5, it is pressed at 62.5 or later.
            // Returning false matters here, because true would make Update overwrite this with the
            // short tap pause.
            _nextAt = now + Draw(_options.readMin, _options.readMax);
            return false;
        }
        return Tap(app, summary->rtContinueButton);
    }
    // No reward popup to come (a host without its template): the banner and
    // the summary are over once neither is left.
    if (now - _finishedAt > 4.0) Finish();
    return false;
}

void RoundBot::Finish() {
    if (_finished) return;
    // Set before the callback runs, so a call back into Finish or Update does nothing. Quitting
    // comes last, after the line is logged and handed over.
    _finished = true;
    std::ostringstream line;
    line << SummaryLine(GameData::Instance()) << " bot: taps=" << _counters.taps
         << " pages=" << _counters.pages << " powers=" << _counters.powers
         << " claims=" << _counters.claims;
    _summary = line.str();
    engine::LogInfo("Autoplay: ", _summary);
    if (onFinished) onFinished(_summary);
    if (_options.quitWhenFinished) {
        if (engine::App* app = engine::App::Current()) app->Quit();
    }
}

std::string SummaryLine(const GameData& data) {
    const EarnProperty& e = data.earnProperty;
    const UsedProperty& u = data.usedProperty;
    // Sorted on a copy, so the game data keeps its own order: places 9, 2, 5 print as "2,5,9". No
    // places print as "-", and no current room prints as 0.
    std::vector<int> places = data.bingoPlaces;
    std::sort(places.begin(), places.end());
    std::ostringstream line;
    line << "round room=" << (data.currentTheme ? data.currentTheme->id : 0)
         << " cards=" << data.cardCount << " auto=" << data.autoDaubCount
         << " called=" << data.calledNumbers.size() << " bingos=" << data.bingoCount << " places=";
    for (std::size_t i = 0; i < places.size(); ++i) line << (i ? "," : "") << places[i];
    if (places.empty()) line << '-';
    line << " daubs=" << data.daubCount << " exp=" << e.Exp() << " coin=" << e.Coin()
         << " ticket=" << e.Ticket() << " key=" << e.Key() << " chest=" << e.Chest()
         << " piece=" << e.Collection() << " used: ticket=" << u.Ticket() << " key=" << u.Key()
         << " items=" << u.UsedItemCount() << " coin=" << u.ItemCoin() << " chest=" << u.ItemChest()
         << " daub=" << u.ItemDaubSingle() << " double=" << u.ItemDaubDouble()
         << " bomb=" << u.ItemBomb() << " instant=" << u.ItemInstant();
    return line.str();
}

}  // namespace quill::autoplay
