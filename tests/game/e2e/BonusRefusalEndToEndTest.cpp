// The daily bonus and calendar popups against the real server program, when
// the server refuses the collect: another device of the same account
// collected first, or this device's clock runs two days ahead. The popup must
// close and the lobby's timers must be the server's, never a popup that waits
// for a collect that cannot succeed.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/records/Define.h"
#include "common/util/DateTime.h"
#include "common/wire/Requests.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/LobbyLayout.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "tests/TestFolder.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using e2e::Post;
using e2e::ReadText;

// Runs the server as its own process and the game's popups and network code in this one. One
// account has two sessions: the game's, through TarnWWW, and a second device's, through plain
// posts with otherToken. The global data, server address and HTTP client are swapped in SetUp and
// put back in TearDown.
class BonusRefusalEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ASSERT_TRUE(fs::exists(e2e::Bin("quillmoor-server"))) << "build quillmoor-server first";
        dir = quilltest::TestFolder("quill-refusal").string();
        ASSERT_TRUE(local.Start(dir)) << local.Log();
        url = local.url;

        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        LobbyHost::SetCurrent(nullptr);
        // Kept so that TearDown can restore the address for tests that run later in the same
        // process.
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(url);
        client.SetReachableOverride(true);
        TarnWWW::Instance().SetHttpClient(&client);
        TarnWWW::Instance().SetDataFolder(dir + "/game");
        RegisterLobbyTemplates(world.GetTemplates());
        RegisterUserDisplayTemplate(world.GetTemplates());
        world.GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, world.SceneLayer());

        ctx.deviceId = "twindevice";
        ctx.appVersion = "1.0.0";
        // This game signs in ...
        bool done = false;
        // The answer arrives only while the client is pumped, so the callback runs inside the
        // PumpUntil below and not during Send.
        TarnWWW::Instance().Send(
            api::Login(ctx, LoginProvider::Guest, ""), [&](const std::optional<std::string>& text) {
                api::ApplyLogin(api::ServerAnswer::Check(text), GameData::Instance(),
                                LoginProvider::Guest, ctx.appVersion);
                done = true;
            });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ASSERT_FALSE(GameData::Instance().user.userId.empty());
        // The account is known only after the login. Requests built from the context from here on
        // carry its id, including those sent for the second device.
        ctx.userId = GameData::Instance().user.userId;
        // ... and so does a second device on the same account.
        json other = Post(url + "/User/login", api::Login(ctx, LoginProvider::Guest, "").Params());
        // The same device id must lead to the same account. Otherwise the second session would
        // collect someone else's bonus and no refusal would follow.
        ASSERT_EQ(other["user"]["userId"], ctx.userId) << other.dump();
        otherToken = other["sessionToken"].get<std::string>();
    }

    void TearDown() override {
        // The offset is global to the process and would shift the clock of every later test.
        SetDeviceClockOffset(TimeSpan{0});
        // The client and the preference store are members of this fixture, so the globals must let
        // go of them before they are destroyed.
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        GameData::SetPreferenceStore(nullptr);
        local.Stop();
        std::error_code ignored;
        // SetUp can stop before the folder has a name, and an error while deleting must not fail a
        // test that has passed.
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    // Delivers network answers and runs frames in turn until the condition holds. The limit of 10
    // seconds is measured on the steady clock, which the shifted device clock does not move. On a
    // timeout it returns false and leaves the verdict to the caller.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            client.Pump();
            enginetest::Frame(world);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // What the server holds now, through a fresh login of the other device.
    BonusTimeModel ServerTimes() {
        json a = Post(url + "/User/login", api::Login(ctx, LoginProvider::Guest, "").Params());
        // A separate GameData takes the answer, so looking at the server's state does not correct
        // the game's own timers, which are what the tests compare with it.
        GameData fresh;
        api::ApplyLogin(api::ServerAnswer::Check(a.dump()), fresh, LoginProvider::Guest,
                        ctx.appVersion);
        return fresh.bonusTime;
    }
    // Opens a popup, presses collect and waits until it is gone.
    template <class T>
    bool CollectUntilClosed(const char* templateName) {
        T* popup = TarnPopup::Create<T>(templateName, world.SceneLayer());
        if (!popup) return false;
        bool closed = false;
        // Set before the click, so that a popup that closes at once is noticed too. A popup that
        // stays open shows up as false after the timeout.
        popup->onClose = [&] { closed = true; };
        enginetest::Frame(world);
        popup->OnClickCollect();
        return PumpUntil([&] { return closed; });
    }

    std::string dir, url, serverUrl, otherToken;
    e2e::LocalServer local;
    api::RequestContext ctx;
    engine::World world;
    engine::MemoryPreferenceStore prefs;
    engine::CurlHttpClient client;
};

TEST_F(BonusRefusalEndToEndTest,
       ACollectMadeFirstOnAnotherDeviceClosesThePopupsWithTheServersTimers) {
    GameData& data = GameData::Instance();
    // Zero or less means due. Both bonuses must be open on the new account, or the other device
    // would have nothing to collect first.
    ASSERT_LE(data.bonusTime.LevelBonusTimeLeft(), 0);
    ASSERT_LE(data.bonusTime.CalendarBonusTimeLeft(), 0);
    // Noted before anything is collected, as the calendar request needs it and the result is
    // compared with it later.
    const int day = data.bonusTime.calendarBonusDay;
    // Sent with the other session's token and past the game's own code, so the game is not told
    // and still believes that the bonus is due.
    json level = Post(url + "/User/collectDailyLevelBonus",
                      api::CollectDailyLevelBonus(ctx).Params(), otherToken);
    ASSERT_EQ(level["result"]["status"], 0) << level.dump();
    json calendar = Post(url + "/User/collectCalendarBonus",
                         api::CollectCalendarBonus(ctx, day).Params(), otherToken);
    ASSERT_EQ(calendar["result"]["status"], 0) << calendar.dump();
    // Taken after the other device's collects and before the game's attempts, so these are the
    // timers the refused popups have to end up with.
    const BonusTimeModel server = ServerTimes();

    EXPECT_TRUE(CollectUntilClosed<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS));
    // Equality with the server's time shows that the refusal brought the real timer along. A popup
    // that merely closed would leave the old, expired one.
    EXPECT_EQ(data.bonusTime.levelBonusTime, server.levelBonusTime);
    EXPECT_GT(data.bonusTime.LevelBonusTimeLeft(), 0) << "the lobby would offer it again";

    EXPECT_TRUE(CollectUntilClosed<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR));
    // One day further and not two: the other device's collect counts, the refused one does not.
    EXPECT_EQ(data.bonusTime.calendarBonusDay, day + 1);
    EXPECT_EQ(data.bonusTime.calendarBonusTime, server.calendarBonusTime);
    EXPECT_GT(data.bonusTime.CalendarBonusTimeLeft(), 0);
}

TEST_F(BonusRefusalEndToEndTest, AClockMovedTwoDaysAheadCannotTrapThePlayer) {
    GameData& data = GameData::Instance();
    // Both bonuses collected properly first, from this game.
    ASSERT_TRUE(CollectUntilClosed<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS));
    ASSERT_TRUE(CollectUntilClosed<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR));
    const BonusTimeModel server = ServerTimes();
    ASSERT_EQ(data.bonusTime.levelBonusTime, server.levelBonusTime);

    // Moves only this process's idea of the time. The server is a process of its own and keeps the
    // real clock, so it still sees both bonuses as collected just now.
    SetDeviceClockOffset(std::chrono::hours(48));
    ASSERT_LE(data.bonusTime.LevelBonusTimeLeft(), 0) << "the device thinks both are due";
    ASSERT_LE(data.bonusTime.CalendarBonusTimeLeft(), 0);
    EXPECT_TRUE(CollectUntilClosed<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS));
    EXPECT_TRUE(CollectUntilClosed<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR));
    // The refusals must leave the timers where the real collects put them. A time reckoned from
    // the shifted clock would lie about two days later.
    EXPECT_EQ(data.bonusTime.levelBonusTime, server.levelBonusTime);
    EXPECT_EQ(data.bonusTime.calendarBonusTime, server.calendarBonusTime);
    EXPECT_EQ(data.bonusTime.calendarBonusDay, server.calendarBonusDay);
    // Asks the server again, since the game's copy alone could agree while the server had paid a
    // second time and moved the calendar on.
    const BonusTimeModel after = ServerTimes();
    EXPECT_EQ(after.calendarBonusDay, server.calendarBonusDay) << "nothing more was paid";
}

}  // namespace
}  // namespace quill
