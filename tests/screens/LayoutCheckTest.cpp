// Every scene and every registered template, drawn with a player's data on
// the reference screen and on a portrait phone, read back by the layout
// checker: texts inside their plates and buttons, controls apart, parts
// inside their frames, and text that can be read against what is behind it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/records/Define.h"
#include "common/util/DateTime.h"
#include "engine/node/Templates.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/GameMain.h"
#include "game/app/SceneTable.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/net/Static.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/PopupParts.h"
#include "tests/LayoutCheck.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using quilltest::layout::Allowed;
using quilltest::layout::Checker;
using quilltest::layout::Finding;
using quilltest::layout::Kind;
using quilltest::layout::Unexcused;

// Findings that are meant to be, each with its reason.
const std::vector<Allowed> ALLOWED = {
    {"*", "*/btnClose", Kind::OutOfFrame,
     "the round close badge is drawn over the frame's top-right corner"},
    {"POPUP_TOURNAMENT_RANK", "root/rtPopup/btnClose", Kind::OutOfFrame,
     "the continue button hangs on the frame's lower rim"},
    {"POPUP_DAILY_BONUS", "root/panel/btnCollect", Kind::OutOfFrame,
     "the collect button hangs on the panel's lower rim"},
    {"POPUP_DAILY_CALENDAR", "root/panel/btnCollect", Kind::OutOfFrame,
     "the collect button hangs on the panel's lower rim"},
    {"POPUP_TOURNAMENT_REWARD", "root/rtPopup/btnCollect", Kind::OutOfFrame,
     "the collect button hangs on the frame's lower rim"},
    {"POPUP_HALLOWEEN", "root/imgPopup/btnPlay", Kind::OutOfFrame,
     "the play button stands under the room's picture card"},
    {"Scene_Lobby", "root/btnTournament/timePlate", Kind::OutOfFrame,
     "the tournament's countdown hangs under its badge"},
    {"POPUP_DAILY_WHEEL", "root/popup/wheel/board/", Kind::TextCovered,
     "the spin button is a disc: its square box takes in the corners of the nearest prizes"},
    {"Scene_Game", "root/power/txtPowerCount", Kind::TextCovered,
     "the count badge is pinned on the power button's corner"},
};

// The test parameter: each test of the fixture runs once for each size in SCREENS.
struct Screen {
    int width, height;
};
constexpr Screen SCREENS[] = {{1136, 640}, {720, 1560}};

// A level-12 player with coins, tickets and keys, sixteen rooms, bonuses
// waiting and friends: what the screens show on a normal day.
void PlayersData() {
    // The rooms, friends and wheel slices are appended, so this relies on GameData starting out
    // without them; a second call on the same data would show 32 rooms.
    GameData& data = GameData::Instance();
    data.user.userId = "42";
    data.user.name = "Maple Whitlock";
    data.user.level = 12;
    data.user.tutorial = 1;
    data.user.coin = 1234567;
    data.user.ticket = 86;
    data.user.key = 12;
    data.user.exp = 40;
    data.user.expMax = 100;
    for (int i = 0; i < 16; ++i) {
        ThemeModel room;
        room.id = 10010 + 10 * i;
        // The rooms open at levels 1, 5, 9, 13 and so on up to 61. At level 12 the first three are
        // open and the rest locked, so both looks are on the screen.
        room.openLevel = i * 4 + 1;
        room.daubExp = 12;
        room.bingoCoin = 1500;
        room.bingoTicket = 3;
        data.normalThemes.push_back(room);
    }
    data.currentTheme = data.normalThemes[1];
    ThemeModel tournament;
    tournament.id = 20010;
    tournament.cardPrice = 2;
    tournament.cardCountMax = 4;
    data.tournamentThemes.push_back(tournament);
    // Five of the sixteen entries are set, so the collection is shown partly filled.
    data.userCollection.themes[10010] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Cumulative chances out of 1000 in steps of 125, which makes eight equal slices.
    const int p[] = {125, 250, 375, 500, 625, 750, 875, 1000};
    const int values[] = {500, 5, 1, 2, 1000, 10, 3, 250};
    const ShopProductType kinds[] = {ShopProductType::Coin, ShopProductType::Ticket,
                                     ShopProductType::Key,  ShopProductType::Power,
                                     ShopProductType::Coin, ShopProductType::Ticket,
                                     ShopProductType::Key,  ShopProductType::Coin};
    for (int i = 0; i < 8; ++i) data.dailyWheelData.push_back({i, p[i], values[i], kinds[i]});
    data.cardCount = 4;  // the round deals four cards, two auto-daubing
    data.autoDaubCount = 2;
    // The shop's catalogue as the shipped content sells it.
    data.shopProducts = {
        {"com.lumenfold.bingo.iap.coin1", ShopProductType::Coin, PaymentMethod::Cash, 0.99f, 0,
         5000},
        {"com.lumenfold.bingo.iap.coin4", ShopProductType::Coin, PaymentMethod::Cash, 19.99f, 30,
         130000},
        {"com.lumenfold.bingo.iap.ticket1", ShopProductType::Ticket, PaymentMethod::Cash, 1.99f, 0,
         100},
        {"quill.ticket.50", ShopProductType::Ticket, PaymentMethod::Coin, 4500, 10, 50},
        {"quill.key.5", ShopProductType::Key, PaymentMethod::Coin, 500, 0, 5},
        {"quill.key.20", ShopProductType::Key, PaymentMethod::Coin, 1800, 10, 20},
        {"quill.power.coin", ShopProductType::Power, PaymentMethod::Coin, 300, 0, 1},
        {"quill.power.instant", ShopProductType::Power, PaymentMethod::Coin, 1000, 0, 1},
    };
    for (int i = 0; i < 4; ++i) {
        FriendModel f;
        f.facebookId = std::to_string(102000 + i);
        f.name = "Friend " + std::to_string(i + 1);
        data.friends.push_back(f);
    }
}

// Templates a screen opens with more than the template itself: each way it
// is opened is checked on its own. Every other template is checked as made.
struct Opening {
    // Must equal the registered template name exactly. The variant is added after a #, as in
    // POPUP_SHOP#coins, to keep the openings apart in reports and picture names.
    const char* templateName;
    const char* variant;
    // A plain function pointer, so the lambdas in OPENINGS can capture nothing; what they need
    // comes from the parent or from GameData.
    engine::Node* (*open)(engine::Node& parent);
};

// Null means the shop did not open, which the caller's ASSERT reports as a failure for that tab.
engine::Node* ShopAt(engine::Node& parent, ShopPopup::Tab tab) {
    ShopPopup* shop = ShopPopup::Open(parent, tab);
    return shop ? &shop->GetNode() : nullptr;
}

const Opening OPENINGS[] = {
    {"POPUP_SHOP", "coins", [](engine::Node& p) { return ShopAt(p, ShopPopup::Tab::Coin); }},
    {"POPUP_SHOP", "tickets", [](engine::Node& p) { return ShopAt(p, ShopPopup::Tab::Ticket); }},
    {"POPUP_SHOP", "power", [](engine::Node& p) { return ShopAt(p, ShopPopup::Tab::Power); }},
    {"POPUP_SHOP", "keys", [](engine::Node& p) { return ShopAt(p, ShopPopup::Tab::Key); }},
    {"POPUP_UNLOCK_THEME", "room",
     [](engine::Node& p) -> engine::Node* {
         auto* popup = TarnPopup::Create<UnlockThemePopup>(LevelUpPopup::POPUP_UNLOCK_THEME, p);
         if (!popup) return nullptr;
         // Room 5 is id 10060, which opens at level 21. It is set before any frame runs, so the
         // first picture already has the room in it.
         popup->SetTheme(GameData::Instance().normalThemes[5]);
         return &popup->GetNode();
     }},
};

class LayoutCheck : public ::testing::TestWithParam<Screen> {
  protected:
    void SetUp() override {
        shell = std::make_unique<shelltest::ShellApp>(true, GetParam().width, GetParam().height);
        PlayersData();
        // A running tournament with two rounds played and its top three.
        shell->Answer(
            "/Tournament/getTournamentData",
            R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":3,)"
            R"("endTime":")" +
                FormatDateTime(UtcNow() + std::chrono::hours(26)) +
                R"(","record":[{"score":1250,"card":2},{"score":3010,"card":4}],)"
                R"("bestRecord":[{"score":3010,"card":4},{"score":1250,"card":2}],)"
                R"("bestScore":4260,"rank":3,"topRank":[)"
                R"({"name":"Juniper Whitlock-Ash","bestScore":12840,"avatar":2,"rank":1},)"
                R"({"name":"Tamsin","bestScore":9315,"avatar":5,"rank":2},)"
                R"({"name":"Maple Whitlock","bestScore":4260,"avatar":0,"rank":3}]}})");
        // Both tests depend on these two calls: EveryTemplate walks the registered names, and
        // EveryScene skips the scenes that are not registered.
        RegisterAllTemplates(shell->World().GetTemplates());
        RegisterScenes(*shell->app);
    }
    void TearDown() override {
        shell.reset();
        // A static outlives the app, so it is put back by hand, once the app is gone, or the next
        // test would begin with this one's count.
        Static::lobbyCount = 0;
    }
    std::string Size() const {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    }
    // Collects the findings and fails nothing itself, so that one run lists the faults of all
    // screens together. Findings that match an entry of ALLOWED for this name are dropped.
    void Report(const std::string& name, engine::Node& root, std::vector<std::string>& all) {
        // With QUILL_LAYOUT_SHOTS set, each checked screen is saved there for a look.
        if (const char* dir = std::getenv("QUILL_LAYOUT_SHOTS"))
            shell->app->SaveScreenshot(std::string(dir) + "/" + Size() + "_" + name + ".png");
        Checker checker(*shell->app);
        for (std::string& line : Unexcused(name, checker.Check(root), ALLOWED))
            all.push_back(std::move(line));
    }

    // Held by pointer so that SetUp can build it for the current size and TearDown can take it
    // down at a set moment.
    std::unique_ptr<shelltest::ShellApp> shell;
};

TEST_P(LayoutCheck, EveryTemplate) {
    const std::vector<std::string> names = shell->World().GetTemplates().Names();
    // With an empty registry the loop below would check nothing and pass.
    ASSERT_GT(names.size(), 40u);
    std::vector<std::string> faults;
    auto check = [&](const std::string& name, engine::Node* root) {
        // Inside the lambda a failed ASSERT returns from the lambda only, so one template that
        // cannot be made does not keep the others from being checked.
        ASSERT_NE(root, nullptr);
        shell->RunFor(0.6);  // started, filled and past the opening motion
        // A template may close itself while the 0.6 seconds run. It then has no layout to check
        // and must not be destroyed a second time.
        if (!root->IsDestroyed()) Report(name, *root, faults);
        if (!root->IsDestroyed()) root->Destroy();
        // Gives the destruction a frame to take effect, and then the list is emptied, so that the
        // next template starts with no popup left over from this one.
        shell->Frames(1);
        TarnPopup::listPopup.clear();
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        bool opened = false;
        // Goes through the whole table without stopping at the first match, so POPUP_SHOP is
        // opened and checked four times, once for each tab.
        for (const Opening& o : OPENINGS) {
            if (name != o.templateName) continue;
            opened = true;
            check(name + "#" + o.variant, o.open(*shell->layer));
        }
        if (!opened) check(name, shell->World().GetTemplates().Instantiate(name, *shell->layer));
    }
    std::string text;
    for (const std::string& f : faults) text += "\n  " + f;
    // All findings go into one message, one to a line, with the screen size in front.
    EXPECT_TRUE(faults.empty()) << Size() << ": " << faults.size() << " findings" << text;
}

TEST_P(LayoutCheck, EveryScene) {
    std::vector<std::string> faults;
    for (const char* name : SceneTable::NAMES) {
        SCOPED_TRACE(name);
        // A name in the table without a registered scene is passed over, not counted as a fault.
        if (!shell->app->Scenes().Has(name)) continue;
        // Card selection sets the round's cards; each round here gets four.
        GameData::Instance().cardCount = 4;
        GameData::Instance().autoDaubCount = 2;
        ASSERT_TRUE(shell->app->Scenes().LoadScene(name));
        // A second for the scene to start and to open the popups of its chain.
        shell->RunFor(1.0);
        // The scene itself: the popups its chain opened are checked as templates.
        for (TarnPopup* popup : std::vector<TarnPopup*>(TarnPopup::listPopup))
            popup->GetNode().Destroy();
        // Two frames for the destroyed popups to leave the list, which the next line requires. The
        // loop above walks a copy because destroying a popup can change listPopup under it.
        shell->Frames(2);
        ASSERT_TRUE(TarnPopup::listPopup.empty());
        // Taken after the popups are gone, so the checker sees the scene alone.
        engine::Node* root = shell->app->Scenes().CurrentRoot();
        ASSERT_NE(root, nullptr);
        Report(name, *root, faults);
    }
    std::string text;
    for (const std::string& f : faults) text += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << Size() << ": " << faults.size() << " findings" << text;
}

// The checker itself, on small screens built to break one rule each (and one
// that breaks none), so a check that stopped seeing its fault fails here.
struct Broken {
    const char* what;
    // Fills an empty root with the screen of this case; the root and a dark backdrop are made by
    // the test beforehand.
    void (*build)(engine::Node& root);
    std::vector<Kind> expected;  // the kinds found, in the checker's order
    const char* path;            // where the first finding is
};

// Positions are offsets from the parent's centre: a child at {150, 100} sits on the corner of a
// 300 by 200 panel. The plate takes no raycasts, so it stands as background and not as something
// to press.
engine::Node* Plate(engine::Node& parent, const char* name, engine::Vec2 at, engine::Vec2 size,
                    engine::Color color) {
    engine::Node* n = parent.CreateChild(name);
    n->AddComponent<engine::Image>()->raycastTarget = false;
    n->SetColor(color);
    n->SetSize(size);
    n->SetPosition(at);
    return n;
}

// A plate turned into a control: raycasts are switched on again and a Button is added.
engine::Node* FlatButton(engine::Node& parent, const char* name, engine::Vec2 at,
                         engine::Vec2 size) {
    engine::Node* n = Plate(parent, name, at, size, engine::Color::Rgb(0x2e7d32));
    n->GetComponent<engine::Image>()->raycastTarget = true;
    n->AddComponent<engine::Button>();
    return n;
}

const engine::Color DARK = engine::Color::Rgb(0x3a1d5c);

const Broken BROKEN[] = {
    {"a tidy panel",
     [](engine::Node& root) {
         // The buttons reach from -180 to -20 and from 20 to 180, which leaves 40 between them,
         // and both lie well inside the 500 by 300 panel. A finding here would be a false alarm.
         engine::Node* panel = Plate(root, "panel", {0, 0}, {500, 300}, DARK);
         parts::Label(*panel, "title", "Tidy", {0, 100}, 30, engine::Color::White(), {400, 40});
         engine::Node* ok = FlatButton(*panel, "ok", {-100, -80}, {160, 60});
         parts::Label(*ok, "label", "OK", {0, 0}, 26, engine::Color::White(), {160, 60});
         FlatButton(*panel, "cancel", {100, -80}, {160, 60});
     },
     {},
     ""},
    {"a caption wider than its button",
     [](engine::Node& root) {
         // The label's own box is 400 wide, so the text has room there; what it overruns is the
         // button, 180 wide.
         engine::Node* ok = FlatButton(root, "continue", {0, 0}, {180, 60});
         parts::Label(*ok, "label", "CONTINUE TO THE NEXT", {0, 0}, 28, engine::Color::White(),
                      {400, 60});
     },
     {Kind::TextFit},
     "root/continue/label"},
    {"a name longer than the room its label was given",
     [](engine::Node& root) {
         // The opposite of the case before: the label's box runs from -25 to 145, well inside the
         // row's -200 to 200, and the name is too long for that box.
         engine::Node* row = Plate(root, "row", {0, 0}, {400, 60}, DARK);
         parts::Label(*row, "txtName", "Juniper Whitlock-Ash", {60, 0}, 17, engine::Color::White(),
                      {170, 24});
     },
     {Kind::TextFit},
     "root/row/txtName"},
    {"two buttons on one spot",
     [](engine::Node& root) {
         // Left covers -120 to 40 and right -40 to 120, so they share a strip 80 wide. The pair
         // gives one finding, reported at the left button.
         FlatButton(root, "left", {-40, 0}, {160, 60});
         FlatButton(root, "right", {40, 0}, {160, 60});
     },
     {Kind::ControlOverlap},
     "root/left"},
    {"a button out of its panel",
     [](engine::Node& root) {
         // The button's centre lies on the panel's corner, so only a quarter of it, 30 by 30, is
         // inside.
         engine::Node* panel = Plate(root, "panel", {0, 0}, {300, 200}, DARK);
         FlatButton(*panel, "close", {150, 100}, {60, 60});
     },
     {Kind::OutOfFrame},
     "root/panel/close"},
    {"a figure running under the button beside it",
     [](engine::Node& root) {
         // The label's box runs from -65 to 75 and the button from 43 to 77, so the button lies
         // over the end of the figure. It still ends inside the pill, whose edge is at 81, which
         // keeps OutOfFrame out of the result.
         engine::Node* pill = Plate(root, "pill", {0, 0}, {162, 44}, DARK);
         parts::Label(*pill, "text", "1,234,567", {5, 0}, 20, engine::Color::White(), {140, 30});
         FlatButton(*pill, "plus", {60, 0}, {34, 34});
     },
     {Kind::TextCovered},
     "root/pill/text"},
    {"grey on grey",
     [](engine::Node& root) {
         // The two greys have a contrast of only about 1.6:1, far too little at any text size.
         engine::Node* panel =
             Plate(root, "panel", {0, 0}, {400, 200}, engine::Color::Rgb(0x999999));
         parts::Label(*panel, "note", "Faint words", {0, 0}, 20, engine::Color::Rgb(0x777777),
                      {300, 40});
     },
     {Kind::Contrast},
     "root/panel/note"},
    {"body text just short of 4.5:1",
     [](engine::Node& root) {
         // 0x7a7a7a on white comes to about 4.3:1, so this case sits close under the limit and
         // would catch a checker that rounds up or measures loosely.
         engine::Node* panel = Plate(root, "panel", {0, 0}, {400, 200}, engine::Color::White());
         engine::Node* note = parts::Label(*panel, "note", "Small print", {0, 0}, 16,
                                           engine::Color::Rgb(0x7a7a7a), {300, 40});
         // The font is named here so that the case does not depend on the one Label picks.
         note->GetComponent<engine::Text>()->SetFont("DejaVuSans");
     },
     {Kind::Contrast},
     "root/panel/note"},
    {"the same grey is enough for large text",
     [](engine::Node& root) {
         // The same 4.3:1 as in the case before, now at size 26. WCAG asks only 3:1 of large text,
         // so nothing may be found.
         engine::Node* panel = Plate(root, "panel", {0, 0}, {400, 200}, engine::Color::White());
         parts::Label(*panel, "title", "Large", {0, 0}, 26, engine::Color::Rgb(0x7a7a7a),
                      {300, 40});
     },
     {},
     ""},
};

TEST_P(LayoutCheck, FindsWhatIsBroken) {
    for (const Broken& b : BROKEN) {
        SCOPED_TRACE(b.what);
        // The name matters: the expected paths all start at root.
        engine::Node* root = shell->layer->CreateChild("root");
        root->SetSize(engine::REFERENCE_SIZE);
        // Covers the whole reference area with one known dark colour, so that parts without a
        // panel of their own, such as the bare buttons, are not measured against whatever the
        // layer shows.
        Plate(*root, "backdrop", {0, 0}, engine::REFERENCE_SIZE, engine::Color::Rgb(0x101010));
        b.build(*root);
        // The new nodes need frames to be laid out and drawn before the checker can read them.
        shell->Frames(2);
        // The findings are taken as they come, without Unexcused, so no entry of ALLOWED can hide
        // the fault a case was built to show.
        const std::vector<Finding> found = Checker(*shell->app).Check(*root);
        std::vector<Kind> kinds;
        std::string text;
        for (const Finding& f : found) {
            kinds.push_back(f.kind);
            text += "\n  " + f.path + ": " + f.what;
        }
        // Compares the kinds in order and in number, so an extra finding fails the case just as a
        // missing one does.
        EXPECT_EQ(kinds, b.expected) << text;
        // The guard keeps found[0] from being read on an empty list, as in the cases that expect
        // nothing.
        if (!found.empty()) EXPECT_EQ(found[0].path, b.path) << text;
        // Removed with a frame to follow, so that the next case does not share the layer with this
        // one's parts.
        root->Destroy();
        shell->Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheck, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, which 1136x640 satisfies.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace quill
