// Offscreen pictures of the accessibility settings for the docs: the
// settings page, colour-safe daubs, large numbers, reduced motion and the
// keyboard focus ring, in rounds of the shipped first room (the one that
// hints at called numbers). Written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/GameScene.h"
#include "game/round/autoplay/BotRound.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/ui/KeyboardFocus.h"
#include "game/ui/Taps.h"
#include "game/ui/TarnPopup.h"
#include "tests/ScreenCheck.h"
#include "tests/TestFolder.h"

namespace quill::autoplay {
namespace {

// The suffix goes into the file name, so the portrait picture does not overwrite the landscape
// one.
struct Screen {
    int width, height;
    const char* suffix;
};
const Screen SCREENS[] = {{1136, 640, ""}, {720, 1560, "_portrait"}};

// Pixels are on because the pictures are read back from the drawn frame, and the bot is off so
// that only the test's own taps and daubs change the cards. The settings function is handed over
// as the prepare step, and the fixed seed repeats the same round.
BotRoundSetup ShotSetup(const Screen& screen, int cards, std::function<void(GameData&)> settings) {
    BotRoundSetup s;
    s.assetsRoot = QUILL_BUILD_DIR "/assets";
    s.dataDir = quilltest::TestFolder("quill-access-shots").string();
    s.roomId = 10010;
    s.cards = cards;
    s.seed = 21;
    s.pixels = true;
    s.withBot = false;
    s.width = screen.width;
    s.height = screen.height;
    s.prepare = std::move(settings);
    return s;
}

// The ASSERT leaves only this function, so after a failed save the calling test still goes on to
// its next picture. The name a11y_keyboard on the portrait screen becomes
// a11y_keyboard_portrait.png.
void Save(BotRound& round, const std::string& name, const Screen& screen) {
    const std::filesystem::path dir = QUILL_BUILD_DIR "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + screen.suffix + ".png")).string();
    ASSERT_TRUE(round.GetApp().SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path, {}, screen.width, screen.height);
}

// Advances by whole frames, so it may stop slightly past t; if t has already gone by, no frame is
// run.
void RunUntil(BotRound& round, double t) {
    while (round.Now() < t) round.Frame();
}

// Most of a round in few drawn frames: eight frames of game time per frame.
void SkipTo(BotRound& round, double t) {
    engine::Clock& clock = round.GetApp().GetWorld().GetClock();
    clock.SetTimeScale(8);
    RunUntil(round, t);
    // Back to normal speed, so that the short waits before a picture cover the few drawn frames
    // they are meant to. At scale 8 the stop may also overshoot by up to eight frames of game
    // time.
    clock.SetTimeScale(1);
}

// Reads the numbers from the GameData singleton, so it answers for the round now running.
bool IsCalled(int number) {
    const auto& called = GameData::Instance().calledNumbers;
    return std::find(called.begin(), called.end(), number) != called.end();
}

// Some called numbers daubed, one uncalled daubed too early, the rest of
// the called ones left waiting.
void DaubSome(Card& card) {
    int daubed = 0, wrong = 0;
    for (int i = 0; i < card.CellCount(); ++i) {
        Cell& cell = *card.GetCell(i);
        // Centre and free cells are passed over before the counting, so they use up neither the
        // three good daubs nor the wrong one.
        if (cell.IsCenter() || cell.IsFreeDaub()) continue;
        // Taking even cells only leaves called numbers on odd cells waiting, even on a card with
        // fewer than three good daubs.
        if (IsCalled(cell.GetNumber()) && daubed < 3 && i % 2 == 0) {
            cell.OnClick();
            ++daubed;
        } else if (!IsCalled(cell.GetNumber()) && wrong < 1 && i > 12) {
            // The wrong daub is looked for from cell 13 on, past the centre, and only one is made.
            cell.OnClick();
            ++wrong;
        }
    }
}

TEST(AccessShots, TheSettingsPageOfAccessibility) {
    for (const Screen& screen : SCREENS) {
        SCOPED_TRACE(screen.suffix);
        BotRound round(ShotSetup(screen, 2, [](GameData& d) {
            d.SetIsColorSafeOn(true);
            d.SetIsKeyboardPlayOn(true);
        }));
        ASSERT_TRUE(round.Ok()) << round.Error();
        RunUntil(round, 6.5);
        engine::App& app = round.GetApp();
        engine::Node* button = taps::FindActive(round.Scene().GetNode(), "btnSettings");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(taps::Tap(app, *button));
        RunUntil(round, round.Now() + 0.6);
        // The popup opened last is at the back of the list. The list is checked first because
        // back() on an empty one is undefined, and the cast gives null if some other popup is on
        // top.
        auto* settings = TarnPopup::listPopup.empty()
                             ? nullptr
                             : dynamic_cast<SettingPopup*>(TarnPopup::listPopup.back());
        ASSERT_NE(settings, nullptr);
        Save(round, "a11y_settings_main", screen);
        ASSERT_TRUE(taps::Tap(app, *settings->btnAccess));
        RunUntil(round, round.Now() + 0.4);
        // Without this check a tap that missed would save the main page a second time under the
        // name of the accessibility page.
        ASSERT_TRUE(settings->IsAccessPageShown());
        Save(round, "a11y_settings", screen);
    }
}

TEST(AccessShots, ColourSafeDaubsAndLargeNumbers) {
    struct Shot {
        const char* name;
        int cards;
        std::function<void(GameData&)> settings;
    };
    const Shot shots[] = {
        {"a11y_color_safe", 2, [](GameData& d) { d.SetIsColorSafeOn(true); }},
        {"a11y_large_numbers", 4,
         [](GameData& d) {
             d.SetIsLargeNumbersOn(true);
             d.SetIsColorSafeOn(true);
         }},
    };
    for (const Shot& shot : shots) {
        for (const Screen& screen : SCREENS) {
            SCOPED_TRACE(std::string(shot.name) + screen.suffix);
            BotRound round(ShotSetup(screen, shot.cards, shot.settings));
            ASSERT_TRUE(round.Ok()) << round.Error();
            SkipTo(round, 40);
            // Each card gets its own daubs, up to three good and one wrong, so the four-card
            // picture shows them on all its cards.
            for (Card* card : round.Scene().Cards()) DaubSome(*card);
            // Run at normal speed, to let the daubs just made play out before the picture.
            RunUntil(round, round.Now() + 1.2);
            Save(round, shot.name, screen);
        }
    }
}

TEST(AccessShots, ReducedMotionHoldsTheHintsAndSkipsTheRing) {
    const Screen& screen = SCREENS[0];
    BotRound round(ShotSetup(screen, 2, [](GameData& d) { d.SetIsReducedMotionOn(true); }));
    ASSERT_TRUE(round.Ok()) << round.Error();
    KeyboardFocus::Instance(round.GetApp().GetWorld());
    SkipTo(round, 40);
    Card& card = *round.Scene().Cards()[0];
    DaubSome(card);
    // Where the good daub's ring would be at its brightest.
    RunUntil(round, round.Now() + 0.35);
    // Goes over all cells and not just the daubed ones, because the called numbers that DaubSome
    // left waiting must show no outline either.
    for (int i = 0; i < card.CellCount(); ++i)
        EXPECT_FALSE(card.GetCell(i)->outline->ActiveSelf()) << i;
    Save(round, "a11y_reduced_motion", screen);
}

TEST(AccessShots, TheKeyboardFocusRingOnACell) {
    for (const Screen& screen : SCREENS) {
        SCOPED_TRACE(screen.suffix);
        BotRound round(ShotSetup(screen, 2, [](GameData& d) { d.SetIsKeyboardPlayOn(true); }));
        ASSERT_TRUE(round.Ok()) << round.Error();
        KeyboardFocus& focus = KeyboardFocus::Instance(round.GetApp().GetWorld());
        SkipTo(round, 20);
        Card& card = *round.Scene().Cards()[0];
        // The same ring is pictured twice, first on a cell and then on the bingo button, with 0.2
        // seconds after each move before it is checked and saved.
        focus.Focus(&card.GetCell(6)->GetNode());
        RunUntil(round, round.Now() + 0.2);
        ASSERT_TRUE(focus.Ring()->ActiveSelf());
        Save(round, "a11y_keyboard", screen);
        focus.Focus(card.btnBingo);
        RunUntil(round, round.Now() + 0.2);
        ASSERT_TRUE(focus.Ring()->ActiveSelf());
        Save(round, "a11y_keyboard_bingo", screen);
    }
}

}  // namespace
}  // namespace quill::autoplay
