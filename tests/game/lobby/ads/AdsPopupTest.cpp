/*
 * Checks the popup that offers tickets for watching a video, with the simulated ad network behind
 * it and a fake HTTP client in place of the server. One test follows a popup from waiting, through
 * a ready video, to the server's refusal. The other reaches the same popup through the default
 * lobby host and listens for loaded videos. Texts, ad service and popup templates are all set up
 * before a popup is created.
 */
#include "game/lobby/ads/AdsPopup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/records/Define.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/ads/AdsLayout.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/TestFolder.h"
#include "tests/game/net/FakeHttpClient.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class AdsPopupTest : public servicetest::ServiceApp {
  protected:
    // Shoot saves screenshots, and these need rendered pixels.
    bool Pixels() const override { return true; }
    void SetUp() override {
        ServiceApp::SetUp();
        engine::Log::SetStderr(false);
        ASSERT_TRUE(Localization::Load(servicetest::AssetsRoot() + "/i18n/en.json"));
        folder = quilltest::TestFolder("quill-ads-popup");
        std::filesystem::create_directories(folder);
        platform::ServiceContext ctx;
        ctx.folder = folder.string();
        ctx.scheduler = &World().GetScheduler();
        platform::SimulatedAdSettings s;
        s.initSeconds = 0.2;
        s.loadSeconds = 1;
        s.adSeconds = 0.5;
        ads = std::make_unique<platform::SimulatedAdNetwork>(ctx, s);
        AdsManager::service = ads.get();
        RegisterAdsTemplates(World().GetTemplates());
        // The popup's "X3" is made from this count.
        GameData::Instance().serverConfig.videoAdsTicketCount = 3;
        // The server address is global state, so the old one is kept here and put back in
        // TearDown.
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl("http://127.0.0.1:1");
        // Requests go to the fake client, which looks up its answers by full URL. The address set
        // above is therefore only a prefix for the keys.
        TarnWWW::Instance().SetHttpClient(&http);
    }
    void TearDown() override {
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        AdsManager::service = nullptr;
        app.reset();
        ads.reset();
        Localization::Reset();
        std::filesystem::remove_all(folder);
        ServiceApp::TearDown();
    }
    void Shoot(const std::string& name) {
        // Without the environment variable no picture is written and the test goes on as usual.
        if (const char* dir = std::getenv("QUILL_SCREENSHOT_DIR")) {
            ASSERT_TRUE(App().SaveScreenshot((std::filesystem::path(dir) / name).string()));
        }
    }

    std::filesystem::path folder;
    std::string serverUrl;
    testing::FakeHttpClient http;
    std::unique_ptr<platform::SimulatedAdNetwork> ads;
};

TEST_F(AdsPopupTest, ShowsThePayAndAPlayIconOnlyWhileAVideoIsReady) {
    EXPECT_EQ(AdsPopup::TicketCountText(3), "X3");
    engine::Node& scene = Scene();
    AdsManager::Instance(World());
    auto* popup = TarnPopup::Create<AdsPopup>(PrefabPool::POPUP_REWARD_ADS, scene);
    ASSERT_NE(popup, nullptr);
    Frames(3);
    EXPECT_EQ(parts::GetText(popup->txtTicketCount), "X3");
    // Three frames are about 0.05 s, while start-up and the first load need 0.2 + 1 s, so no video
    // can be ready yet.
    EXPECT_FALSE(popup->isAdsPlayable);
    EXPECT_FALSE(popup->iconPlay->ActiveSelf());
    EXPECT_TRUE(popup->loading->ActiveSelf());

    Frames(120);  // the network is up and the first video has loaded
    ASSERT_TRUE(AdsManager::Instance().IsRewardVideoLoaded());
    EXPECT_TRUE(popup->isAdsPlayable);
    EXPECT_TRUE(popup->iconPlay->ActiveSelf());
    EXPECT_FALSE(popup->loading->ActiveSelf());
    Shoot("ads_popup.png");

    // Today's videos used up: the server refuses and the popup says so.
    http.answers["http://127.0.0.1:1/User/rewardAdsComplete"] =
        testing::FakeHttpClient::Answer(200, R"({"result":{"status":8,"message":"used up"}})");
    popup->OnClickPlay();
    // The credit arrives only after the 0.5 s ad and the server's answer, so each round hands out
    // answers and then runs a frame. The limit of 200 turns a missing answer into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 200 && !popup->lastCredit; ++i) {
        http.Pump();
        Frames(1);
    }
    ASSERT_EQ(popup->lastCredit, AdCredit::CapReached);
    EXPECT_TRUE(popup->txtMessage->ActiveSelf());
    EXPECT_FALSE(popup->txtOffer->ActiveSelf());
    EXPECT_EQ(parts::GetText(popup->txtMessage), Localization::Get("Ads_Cap"));
    Shoot("ads_popup_cap.png");
}

TEST_F(AdsPopupTest, TheLobbysHostOpensTheOfferAndHearsEveryLoadedVideo) {
    engine::Node& scene = Scene();
    LobbyHost& host = LobbyHost::Default();
    int loaded = 0;
    // Registered before the manager is first asked for, so the count includes the very first
    // video.
    host.LobbyActive([&loaded] { ++loaded; });
    EXPECT_FALSE(host.IsRewardVideoLoaded());
    AdsManager::Instance(World());
    Frames(120);
    EXPECT_TRUE(host.IsRewardVideoLoaded());
    EXPECT_EQ(loaded, 1);
    // Ends the registration while the counter it refers to is still in scope.
    host.LobbyInactive();

    bool closed = false;
    // The host answers true only for a popup it can open, and the callback runs once that popup
    // has closed.
    ASSERT_TRUE(host.OpenPopup("AdsPopup", scene, [&closed] { closed = true; }));
    Frames(2);
    ASSERT_EQ(TarnPopup::GetPopupCount(), 1);
    TarnPopup::BackButtonPressed();
    Frames(30);
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace quill
