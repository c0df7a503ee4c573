// The accessibility settings in a round as the game builds it: what each
// one changes on the cards, and a whole round played by keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "RoundTestKit.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/ui/Text.h"
#include "game/round/Ball.h"
#include "game/round/Card.h"
#include "game/round/CardAccess.h"
#include "game/round/Cell.h"
#include "game/round/RoundLayout.h"
#include "game/ui/KeyboardFocus.h"
#include "game/ui/TarnAnimation.h"
#include "game/ui/Widgets.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// One card in the first room (the one that hints at called numbers), no
// auto-daub, opponents that hardly ever daub.
class AccessRound {
  public:
    explicit AccessRound(const std::function<void(GameData&)>& settings) {
        GameData::Destroy();
        Random::Seed(5);
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-access-round").string();
        app = std::make_unique<engine::App>(
            o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, false),
            QUILL_BUILD_DIR "/assets");
        GameData::SetPreferenceStore(app->Prefs());
        GameData& data = GameData::Instance();
        settings(data);
        ThemeModel room;
        room.id = 10010;
        room.daubExp = 5;
        room.playerMin = room.playerMax = 20;
        room.playerPower = 1000;
        room.playerMiss = 999;
        room.winPatterns = {{0, 1, 2, 3, 4}};
        data.currentTheme = room;
        data.cardCount = 1;
        data.autoDaubCount = 0;
        host = std::make_unique<roundtest::RecordingHost>(app->GetWorld());
        RoundHost::SetCurrent(host.get());
        RegisterRoundTemplates(app->GetWorld().GetTemplates());
        RegisterGameScene(app->Scenes());
        focus = &KeyboardFocus::Instance(app->GetWorld());
        app->Scenes().LoadScene("Scene_Game");
        app->RunFrame();
        app->RunFrame();
        scene = app->Scenes().CurrentRoot()->GetComponent<GameScene>();
    }
    ~AccessRound() {
        RoundHost::SetCurrent(nullptr);
        app.reset();
        GameData::SetPreferenceStore(nullptr);
        GameData::Destroy();
    }

    Card& TheCard() { return *scene->Cards()[0]; }
    void Key(engine::Key k) {
        app->Headless()->Inject(engine::InputEvent::KeyDown(k));
        app->RunFrame();
        app->Headless()->Inject(engine::InputEvent::KeyUp(k));
        app->RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app->RunFrame();
    }

    std::unique_ptr<engine::App> app;
    std::unique_ptr<roundtest::RecordingHost> host;
    GameScene* scene = nullptr;
    KeyboardFocus* focus = nullptr;
};

bool MarkShown(Cell& cell, const char* name) {
    engine::Node* n = cell.GetNode().Find(name);
    return n && n->ActiveInHierarchy();
}

// Before the first call: cell 0's number called and daubed, cell 1 daubed
// early (a wrong daub), cell 5's number called and waiting.
void DaubThree(AccessRound& r) {
    Card& card = r.TheCard();
    auto& called = GameData::Instance().calledNumbers;
    called.push_back(card.Board().Cell(0).number);
    called.push_back(card.Board().Cell(5).number);
    card.GetCell(0)->OnClick();
    card.GetCell(1)->OnClick();
    r.Frames(2);
}

TEST(AccessRound, EachSettingChangesWhatItMustAndNothingWhileOff) {
    struct Case {
        const char* name;
        void (GameData::*set)(bool);
        // Whether the setting's effect shows, in a round 1 s in.
        std::function<bool(AccessRound&)> shows;
    };
    const Case cases[] = {
        {"colour-safe daubs", &GameData::SetIsColorSafeOn,
         [](AccessRound& r) {
             DaubThree(r);
             Card& card = r.TheCard();
             const bool any = MarkShown(*card.GetCell(2), "markDaubed") ||
                              MarkShown(*card.GetCell(2), "markWrong") ||
                              MarkShown(*card.GetCell(2), "markCalled");
             EXPECT_FALSE(any);  // an untouched cell never wears one
             return MarkShown(*card.GetCell(0), "markDaubed") &&
                    !MarkShown(*card.GetCell(0), "markWrong") &&
                    MarkShown(*card.GetCell(1), "markWrong") &&
                    MarkShown(*card.GetCell(5), "markCalled");
         }},
        {"large numbers", &GameData::SetIsLargeNumbersOn,
         [](AccessRound& r) {
             auto* text = r.TheCard().GetCell(7)->txtNumber->GetComponent<engine::Text>();
             return text->FontSize() > 30;
         }},
        {"reduced motion", &GameData::SetIsReducedMotionOn,
         [](AccessRound& r) {
             DaubThree(r);
             // The good daub's ring would flash 0.25 s after it.
             bool ringShown = false;
             for (int i = 0; i < 40; ++i) {
                 r.Frames(1);
                 ringShown = ringShown || r.TheCard().GetCell(0)->outline->ActiveSelf();
             }
             engine::Node* label = r.TheCard().txtCardNumber;
             TarnAnimation::Instance(r.app->GetWorld())
                 .AnimateNumberUGUI(label, 0, 2500, 1.0f, 0, "N0");
             r.Frames(3);
             const bool countedAtOnce = GetLabel(label) == "2,500";
             // The first ball drops in at 6 s; its glint would shine for a second.
             while (r.app->GetWorld().GetClock().GameTime() < 6.4) r.Frames(1);
             Ball* ball = r.scene->ballBox->GetComponentInChildren<Ball>();
             EXPECT_NE(ball, nullptr);
             const bool glint = ball && ball->shine->ActiveInHierarchy();
             return !ringShown && countedAtOnce && !glint;
         }},
        {"keyboard play", &GameData::SetIsKeyboardPlayOn,
         [](AccessRound& r) {
             r.Frames(6 * 60);  // past the countdown popup, which has no controls
             r.Key(engine::Key::Tab);
             return r.focus->Focused() != nullptr && r.focus->Ring()->ActiveSelf();
         }},
    };
    for (const Case& c : cases) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
            AccessRound round([&](GameData& d) { (d.*c.set)(on); });
            ASSERT_NE(round.scene, nullptr);
            round.Frames(60);
            EXPECT_EQ(c.shows(round), on);
        }
    }
}

TEST(AccessRound, ColourSafeMarksFollowTheCallsAndTheSettingMidRound) {
    AccessRound round([](GameData&) {});
    round.Frames(60);
    DaubThree(round);
    Cell& wrong = *round.TheCard().GetCell(1);
    EXPECT_FALSE(MarkShown(wrong, "markWrong"));
    GameData::Instance().SetIsColorSafeOn(true);  // from the settings popup, mid-round
    round.Frames(1);
    EXPECT_TRUE(MarkShown(wrong, "markWrong"));
    // Its number called later: the cell is covered now, and says so.
    GameData::Instance().calledNumbers.push_back(round.TheCard().Board().Cell(1).number);
    round.Frames(1);
    EXPECT_FALSE(MarkShown(wrong, "markWrong"));
    EXPECT_TRUE(MarkShown(wrong, "markDaubed"));
    // Undaubed by a tap while uncalled: cell 6 shows nothing again.
    Cell& early = *round.TheCard().GetCell(6);
    early.OnClick();
    round.Frames(1);
    EXPECT_TRUE(MarkShown(early, "markWrong"));
    early.OnClick();
    round.Frames(1);
    EXPECT_FALSE(MarkShown(early, "markWrong"));
}

// Where a cell sits in the grid, and the key that moves one step towards
// another (columns run left to right, rows top to bottom).
engine::Key StepTowards(int from, int to) {
    if (to / 5 > from / 5) return engine::Key::Right;
    if (to / 5 < from / 5) return engine::Key::Left;
    return to % 5 > from % 5 ? engine::Key::Down : engine::Key::Up;
}

TEST(AccessRound, AWholeRoundIsDaubedAndClaimedByKeysAlone) {
    AccessRound round([](GameData& d) { d.SetIsKeyboardPlayOn(true); });
    ASSERT_NE(round.scene, nullptr);
    Card& card = round.TheCard();
    const auto cellOf = [&](engine::Node* n) -> Cell* {
        return n ? n->GetComponent<Cell>() : nullptr;
    };
    int keys = 0;
    while (!card.IsBingo() && round.app->GetWorld().GetClock().GameTime() < 400) {
        round.Frames(6);
        const auto& called = GameData::Instance().calledNumbers;
        if (card.Board().CheckBingo()) {
            round.Key(engine::Key::B);
            ++keys;
            continue;
        }
        // A called number of the card still to daub.
        int target = -1;
        for (int i = 0; i < card.CellCount() && target < 0; ++i) {
            const Cell& c = *card.GetCell(i);
            if (!c.IsDaub() && !c.IsFreeDaub() &&
                std::find(called.begin(), called.end(), c.GetNumber()) != called.end())
                target = i;
        }
        if (target < 0) continue;
        // Tab into the card's cells, then walk the grid with the arrows.
        for (int tries = 0; !cellOf(round.focus->Focused()) && tries < 60; ++tries) {
            round.Key(engine::Key::Tab);
            ++keys;
        }
        Cell* at = cellOf(round.focus->Focused());
        ASSERT_NE(at, nullptr) << "Tab never reached a cell";
        while (at && at->GetIndex() != target) {
            round.Key(StepTowards(at->GetIndex(), target));
            ++keys;
            Cell* next = cellOf(round.focus->Focused());
            ASSERT_NE(next, at) << "an arrow did not move from cell " << at->GetIndex();
            at = next;
        }
        round.Key(engine::Key::Space);
        ++keys;
        EXPECT_TRUE(card.GetCell(target)->IsDaub()) << target;
    }
    EXPECT_TRUE(card.IsBingo());
    EXPECT_GE(GameData::Instance().daubCount, 5);
    EXPECT_GT(keys, 10);
    // The claim went through the card's button: one winner, no penalty.
    EXPECT_FALSE(card.IsBlocked());
    EXPECT_EQ(round.host->CountPrefix("voice BadBingo"), 0);
}

}  // namespace
}  // namespace quill
