// The social screens over the lobby as the game builds them, drawn offscreen,
// with friends' pictures drawn by the desktop's picture stand-in. With
// QUILL_SCREENSHOT_DIR set, the pictures are written there as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/collection/CollectionSummary.h"
#include "game/lobby/profile/ProfileLayout.h"
#include "game/lobby/profile/UserSummaryPopup.h"
#include "game/shell/GameCenterManager.h"
#include "game/shell/SpritePool.h"
#include "game/shell/games/AchievementsPopup.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/social/BeSocialPopup.h"
#include "game/social/ShareSheet.h"
#include "game/social/SocialCell.h"
#include "game/social/SocialPopup.h"
#include "game/social/SocialTemplates.h"
#include "game/ui/PopupParts.h"
#include "platform/games/GamesService.h"
#include "platform/social/ProfilePicture.h"
#include "tests/game/lobby/LobbyTestKit.h"

namespace quill {
namespace {

// Runs the whole app without a window: SetUp fills GameData, loads the lobby scene and leaves its
// live object in lobby, and each test opens a screen over lobby->uiPopup, runs some frames and
// takes a picture. Size is read from width and height during SetUp, so a derived fixture can
// change it in its constructor.
class SocialScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // Drops whatever an earlier test left in GameData, so that the values below go into a
        // fresh instance.
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        prefs.SetInt("tutorial", 1);
        Static::lobbyCount = 1;
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        data.user.name = "Maple";
        data.user.level = 12;
        data.user.tutorial = 1;
        data.user.coin = 1500;
        data.user.ticket = 30;
        data.user.exp = 40;
        data.user.expMax = 100;
        // Thirteen rooms, 10010 to 10130, opening at levels 1, 3, 5 and so on up to 25. The
        // profile shows six to a page, so they fill two pages and leave one for a third.
        for (int i = 0; i < 13; ++i) {
            ThemeModel room;
            room.id = 10010 + 10 * i;
            room.openLevel = 1 + 2 * i;
            data.normalThemes.push_back(room);
        }
        // Three rooms have all 16 pieces and the fourth has only 4 of 16. The profile counts
        // finished collections, so it must show 3.
        data.userCollection.themes[10010] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        data.userCollection.themes[10020] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        data.userCollection.themes[10030] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        data.userCollection.themes[10040] = {1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        data.user.bingoCount = 1234;
        data.user.avatar = 2;
        data.bonusTime.levelBonusTime = data.bonusTime.calendarBonusTime =
            data.bonusTime.wheelBonusTime = lobbytest::In(3600);
        data.loginProvider = LoginProvider::Facebook;
        const char* names[] = {"Rowan Ashby", "Juniper Vale", "Otto Brandt", "Wren Calloway",
                               "Ines Morrow"};
        for (int i = 0; i < 5; ++i) {
            FriendModel f;
            // Gives the ids 102000, 102137, 102274, 102411 and 102548. Inbox answers in the tests
            // have to use these ids to reach a friend.
            f.facebookId = "10" + std::to_string(2000 + 137 * i);
            f.name = names[i];
            f.level = 3 + 4 * i;
            // The fourth friend cannot receive a gift, so the disabled send button is in the
            // picture too.
            f.canGift = i != 3;
            data.friends.push_back(f);
        }

        folder = std::filesystem::temp_directory_path() /
                 ("quill-social-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Draws a picture for the id, saves it and answers within the call, with an empty address
        // if the save fails. The folder is captured by copy, so the source does not depend on the
        // fixture. It must exist before the first picture is asked for.
        TarnPicture::urlSource = [dir = folder](const std::string& id,
                                                std::function<void(const std::string&)> done) {
            const std::string path = (dir / (id + ".png")).string();
            done(engine::SavePng(platform::DrawProfilePicture(id), path) ? "file://" + path : "");
        };
        engine::AppOptions o;
        o.width = width;
        o.height = height;
        o.headless = true;
        o.dataDir = (folder / "data").string();
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        // A failure here ends SetUp, and the test body is then skipped. The world, the scenes and
        // the host below all need a working app.
        ASSERT_TRUE(app->Ok()) << app->Error();
        // Can only be made once the app exists, since it works on the app's world. It is set as
        // current before the lobby is loaded.
        host = std::make_unique<lobbytest::RecordingHost>(app->GetWorld());
        LobbyHost::SetCurrent(host.get());
        TarnWWW::Instance().SetHttpClient(&http);
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(lobbytest::LobbyFixture::BASE);
        // Scripted before the scene loads, so the answer is ready for a lobby that asks for the
        // count as it starts.
        Answer("/Social/getInboxCount", R"({"result":{"status":0},"inboxCount":3})");
        // Templates and the scene are registered before LoadScene, so that popups can be created
        // by name as soon as the lobby runs.
        RegisterSocialTemplates(app->GetWorld().GetTemplates());
        RegisterProfileTemplates(app->GetWorld().GetTemplates());
        RegisterLobbyScene(app->Scenes());
        ASSERT_TRUE(app->Scenes().LoadScene("Scene_Lobby"));
        app->RunFor(0.2);
        // The scene object is fetched only after some frames have run. The pointer is not owned
        // here and is no longer good once TearDown resets the app.
        lobby = LobbyScene::Live();
        ASSERT_NE(lobby, nullptr);
    }
    // The static pointers to the host, the client and the picture source are cleared before the
    // app goes down. The preference store is released only after the app, and the folder last,
    // because the app's data directory lies in it.
    void TearDown() override {
        LobbyHost::SetCurrent(nullptr);
        TarnWWW::Instance().SetHttpClient(nullptr);
        TarnPicture::urlSource = nullptr;
        Define::SetServerUrl(serverUrl);
        Static::lobbyCount = 0;
        app.reset();
        GameData::SetPreferenceStore(nullptr);
        std::filesystem::remove_all(folder);
    }
    void Answer(const std::string& path, const std::string& body) {
        http.answers[std::string(lobbytest::LobbyFixture::BASE) + path] =
            testing::FakeHttpClient::Answer(200, body);
    }
    // Counts 60 frames to the second, cutting off any fraction: 0.5 gives 30 frames. Unlike
    // app->RunFor it also pumps the fake client, so use this one whenever a test waits for a
    // server answer.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            http.Pump();
            app->RunFrame();
        }
    }
    // Saves the screen and checks that something was drawn, not that it looks right. It takes
    // every 16th pixel in both directions, 71 by 40 samples at 1136 by 640, and wants more than 50
    // different colours; a blank screen would give one.
    void Shoot(const std::string& name) {
        const std::string path = (folder / name).string();
        // An ASSERT in a helper leaves only the helper, so the test goes on after a failed save.
        ASSERT_TRUE(app->SaveScreenshot(path));
        const engine::PixelImage image = app->GetBackend().GetRenderer().ReadPixels();
        std::set<std::uint32_t> colours;
        for (int y = 0; y < image.height; y += 16) {
            for (int x = 0; x < image.width; x += 16) {
                const std::uint8_t* px = image.At(x, y);
                // Packs red, green and blue into one number and leaves alpha out, so that a
                // difference in alpha alone does not count as another colour.
                colours.insert(px[0] << 16 | px[1] << 8 | px[2]);
            }
        }
        EXPECT_GT(colours.size(), 50u) << name;
        if (const char* dir = std::getenv("QUILL_SCREENSHOT_DIR")) {
            // Without overwrite_existing, a second run into the same directory would fail on the
            // pictures of the first. The directory itself is not created here.
            std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    int width = 1136, height = 640;
    std::filesystem::path folder;
    engine::MemoryPreferenceStore prefs;
    testing::FakeHttpClient http;
    std::unique_ptr<engine::App> app;
    std::unique_ptr<lobbytest::RecordingHost> host;
    LobbyScene* lobby = nullptr;
    std::string serverUrl;
};

TEST_F(SocialScreenTest, FriendsAndInboxDrawWithTheirPictures) {
    // Juniper (102137) has an invite waiting and Rowan (102000) a gift. Of the five friends only
    // Rowan loses the send row, which leaves four and makes seven cells in all.
    Answer("/Social/getInbox", R"({"result":{"status":0},"inbox":[
        {"id":1,"type":1,"facebookId":"102137","coin":0,"ticket":5},
        {"id":2,"type":2,"facebookId":"","coin":300,"ticket":0},
        {"id":3,"type":0,"facebookId":"102000","coin":0,"ticket":1}]})");
    auto* popup = TarnPopup::Create<SocialPopup>("POPUP_SOCIAL", *lobby->uiPopup);
    ASSERT_NE(popup, nullptr);
    // A full second, because six cells want a picture and only a limited number of them load at
    // once.
    Run(1.0);
    std::vector<SocialCell*> cells = popup->layoutParent->GetComponentsInChildren<SocialCell>();
    ASSERT_EQ(cells.size(), 7u);  // invite, special, one gift, four friends to send to
    for (SocialCell* c : cells) {
        // The special gift has no friend behind it and so no picture from the source to check.
        if (!c->friendModel) continue;
        EXPECT_FALSE(c->picture->LastLoadFailed()) << c->friendModel->name;
        EXPECT_NE(c->picture->GetNode().GetComponent<engine::Image>()->GetPicture(), nullptr);
    }
    Shoot("social.png");
}

TEST_F(SocialScreenTest, TheInvitePopupDraws) {
    ASSERT_TRUE(OpenInvitePopup(*lobby->uiPopup, nullptr));
    // Gives the popup 30 frames before the picture is taken.
    Run(0.5);
    Shoot("invite.png");
}

TEST_F(SocialScreenTest, TheDesktopShareSheetOffersMailOverTheInvite) {
    ASSERT_TRUE(OpenInvitePopup(*lobby->uiPopup, nullptr));
    Run(0.5);
    ShareSheet* sheet = ShareSheet::Show("http://127.0.0.1:8080/s/ab23cd45", true);
    ASSERT_NE(sheet, nullptr);
    Run(0.5);
    // While a sheet is up, Show returns that same sheet instead of stacking another on it.
    EXPECT_EQ(ShareSheet::Show("http://127.0.0.1:8080/s/ab23cd45", true), sheet) << "one at a time";
    Shoot("share_sheet.png");
}

class PortraitSocialScreenTest : public SocialScreenTest {
  protected:
    // The constructor runs before SetUp, which is what lets these values reach the app's options.
    // Set any later, they would have no effect on the screen size.
    PortraitSocialScreenTest() {
        width = 720;
        height = 1560;
    }
};

TEST_F(PortraitSocialScreenTest, TheShareSheetFitsAPhone) {
    ASSERT_TRUE(OpenInvitePopup(*lobby->uiPopup, nullptr));
    Run(0.5);
    ASSERT_NE(ShareSheet::Show("http://127.0.0.1:8080/s/ab23cd45", false), nullptr);
    Run(0.5);
    Shoot("share_sheet_portrait.png");
}

// A games service that is signed in, ignores what is reported and hands out the records a test
// puts into its public field. The callbacks are dropped without being called, so nothing that
// waits for one of them will go on.
class KeptGames : public platform::GamesService {
  public:
    void Activate() override {}
    bool IsAuthenticated() const override { return true; }
    void Authenticate(bool, std::function<void(bool)>) override {}
    void ReportScore(const std::string&, std::int64_t, std::function<void(bool)>) override {}
    void ReportProgress(const std::string&, double, std::function<void(bool)>) override {}
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
    platform::GamesRecords Records() const override { return records; }
    platform::GamesRecords records;
};

TEST_F(SocialScreenTest, TheAchievementsListShowsWhatTheServiceKept) {
    KeptGames games;
    // Four achievements and one leaderboard make the five rows checked below. Two kinds of theme
    // achievement are covered, and the fourth id belongs to no theme, so its row has to work
    // without a theme name.
    games.records.achievements = {{Define::ACHIEVEMENT_PLAY_THEME(10010), 100},
                                  {Define::ACHIEVEMENT_PLAY_THEME(10020), 100},
                                  {Define::ACHIEVEMENT_UNLOCK_THEME(10030), 100},
                                  {"CgkIsomething", 45.4}};
    games.records.leaderboards = {{"Level", 12}};
    // Points at a local object, so the pointer has to be cleared before the test returns.
    GameCenterManager::service = &games;
    // SetUp does not register this template, so it must be done here before the popup is opened.
    RegisterAchievementsTemplate(app->GetWorld().GetTemplates());
    AchievementsPopup* p = OpenAchievementsPopup(*lobby->uiPopup);
    ASSERT_NE(p, nullptr);
    Run(0.5);
    EXPECT_EQ(p->RowCount(), 5);
    EXPECT_FALSE(p->txtEmpty->ActiveSelf());
    EXPECT_EQ(parts::GetText(p->list->Child(0)->Find("caption")),
              "Played " + Localization::Get("Theme_10010"));
    // The rows keep the order of the records: index 3 is the fourth achievement, whose 45.4 is
    // shown as a whole number.
    EXPECT_EQ(parts::GetText(p->list->Child(3)->Find("value")), "45%");
    Shoot("achievements.png");
    GameCenterManager::service = nullptr;
}

TEST_F(SocialScreenTest, TheBeSocialPopupDraws) {
    // Set before the popup is created, so that it is built for a guest and not for the signed-in
    // user from SetUp.
    GameData::Instance().loginProvider = LoginProvider::Guest;
    auto* popup = TarnPopup::Create<BeSocialPopup>("POPUP_BE_SOCIAL", *lobby->uiPopup);
    ASSERT_NE(popup, nullptr);
    Run(0.5);
    Shoot("besocial.png");
}

TEST_F(SocialScreenTest, TheProfileShowsItsTabsAndSendsTheAvatarChoice) {
    GameData::Instance().loginProvider = LoginProvider::Guest;
    // 1.9 days in milliseconds. The summary tab counts whole days only, so this must read "1 Day"
    // and not be rounded up to 2.
    GameData::Instance().user.playSince =
        std::chrono::milliseconds(static_cast<long long>(1.9 * 24 * 3600 * 1000));
    UserSummaryPopup* p = OpenUserSummaryPopup(*lobby->uiPopup);
    ASSERT_NE(p, nullptr);
    Run(0.5);
    EXPECT_EQ(p->currentTab, UserSummaryPopup::Tab::Collection);
    EXPECT_TRUE(p->btnNickNameChange->ActiveSelf()) << "a guest may rename";
    // Looks the tiles up anew on each call, because turning the page changes which ones exist.
    auto tiles = [&] { return p->gridCollection->GetComponentsInChildren<CollectionSummary>(); };
    Run(0.1);
    EXPECT_EQ(tiles().size(), 6u);
    Shoot("profile_collection.png");
    // Pages count from 0, so two steps lead to page 2. It shows what the first two pages leave
    // over: 13 - 12 = 1 tile.
    p->OnClickCollectionNext();
    p->OnClickCollectionNext();
    Run(0.1);
    EXPECT_EQ(p->collectionPage, 2);
    EXPECT_EQ(tiles().size(), 1u);
    p->OnClickCollectionNext();  // the last page
    EXPECT_EQ(p->collectionPage, 2);

    p->ShowSummaryTab();
    Run(0.2);
    EXPECT_EQ(parts::GetText(p->txtSince), "1 Day");
    EXPECT_EQ(parts::GetText(p->txtBingos), "1,234");
    EXPECT_EQ(parts::GetText(p->txtCollections), "3");
    EXPECT_EQ(parts::GetText(p->txtBonus), "30");
    // The plural starts at 2; half a day is cut to 0 and keeps the singular, "0 Day".
    EXPECT_EQ(UserSummaryPopup::SinceText(2.0), "2 Days");
    EXPECT_EQ(UserSummaryPopup::SinceText(0.5), "0 Day");
    Shoot("profile_summary.png");

    p->ShowCharacterTab();
    Run(0.2);
    auto cells = p->Avatars();
    // The cells are indexed up to 7 below. A cell's index is the avatar number, so the avatar 2
    // from SetUp is the one selected.
    ASSERT_GE(cells.size(), 12u);
    EXPECT_TRUE(cells[2]->IsSelected());
    Answer("/User/setAvatar", R"({"result":{"status":0}})");
    cells[5]->OnClick();
    // The mark moves with the tap itself, before a frame has run or the server has answered. The
    // stored avatar is looked at only after the frames that bring the answer.
    EXPECT_FALSE(cells[2]->IsSelected());
    EXPECT_TRUE(cells[5]->IsSelected());
    Run(0.2);
    EXPECT_EQ(GameData::Instance().user.avatar, 5);
    int sent = 0;
    // Searches for the path within the address, so the server's base does not matter. Only one tap
    // has been made so far, so exactly one request is expected.
    for (const auto& r : http.sent) sent += r.url.find("/User/setAvatar") != std::string::npos;
    EXPECT_EQ(sent, 1);
    Shoot("profile_avatar.png");

    // A refused choice keeps the server's avatar.
    Answer("/User/setAvatar", R"({"result":{"status":3}})");
    cells[7]->OnClick();
    Run(0.2);
    EXPECT_EQ(GameData::Instance().user.avatar, 5);
}

}  // namespace
}  // namespace quill
