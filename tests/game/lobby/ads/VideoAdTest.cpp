/*
 * Checks the full-screen video that the simulated network shows through a presenter. SetUp loads
 * an ad and starts it, so each test begins with a video already on screen. When the video closes,
 * it reports its outcome through the finish callback, and the manager turns that into the paid and
 * closed calls counted here. The tests cover watching to the end, leaving early, and the music
 * around the video.
 */
#include "game/lobby/ads/VideoAd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/ui/Text.h"
#include "game/audio/MusicManager.h"
#include "game/lobby/ads/AdsManager.h"
#include "game/shell/startup/Localization.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/TestFolder.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class VideoAdTest : public servicetest::ServiceApp {
  protected:
    bool Pixels() const override { return true; }
    void SetUp() override {
        ServiceApp::SetUp();
        engine::Log::SetStderr(false);
        ASSERT_TRUE(Localization::Load(servicetest::AssetsRoot() + "/i18n/en.json"));
        folder = quilltest::TestFolder("quill-video-ad");
        std::filesystem::create_directories(folder);
        platform::ServiceContext ctx;
        ctx.folder = folder.string();
        ctx.scheduler = &World().GetScheduler();
        platform::SimulatedAdSettings s;
        // Start-up and load take 0.4 s together, well within the 60 frames run below. The ad's
        // length is left at its default, which the tests take to be 5 s.
        s.initSeconds = s.loadSeconds = 0.2;
        ads = std::make_unique<platform::SimulatedAdNetwork>(ctx, s);
        // The presenter must be set before a video is shown. It keeps the popup in ad for the
        // tests and passes on the finish callback, through which the network learns the outcome.
        ads->SetPresenter([this](const std::string&, double seconds,
                                 std::function<void(platform::AdViewOutcome)> finish) {
            ad = VideoAd::Present(World(), seconds, std::move(finish));
        });
        AdsManager::service = ads.get();
        Scene();
        manager = &AdsManager::Instance(World());
        Frames(60);
        ASSERT_TRUE(manager->IsRewardVideoLoaded());
        // The counters are fixture members because these callbacks run after SetUp has returned.
        manager->ShowRewardVideo([this] { ++paid; }, [this] { ++closed; });
        Frames(2);
        ASSERT_NE(ad, nullptr);
    }
    void TearDown() override {
        AdsManager::service = nullptr;
        app.reset();
        ads.reset();
        Localization::Reset();
        std::filesystem::remove_all(folder);
        ServiceApp::TearDown();
    }
    void Shoot(const std::string& name) {
        if (const char* dir = std::getenv("QUILL_SCREENSHOT_DIR")) {
            ASSERT_TRUE(App().SaveScreenshot((std::filesystem::path(dir) / name).string()));
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<platform::SimulatedAdNetwork> ads;
    AdsManager* manager = nullptr;
    VideoAd* ad = nullptr;
    int paid = 0, closed = 0;
};

TEST_F(VideoAdTest, WatchedToTheEndTheCloseButtonAppearsAndPays) {
    Frames(60);  // a second in
    EXPECT_FALSE(ad->btnClose->ActiveSelf());
    // About 62 frames have run since the video was shown, so roughly 4 of its 5 seconds are left.
    EXPECT_EQ(ad->txtCountdown->GetComponent<engine::Text>()->GetText(), "4");
    Shoot("video_ad_playing.png");
    ad->OnClickClose();  // not there yet: nothing happens
    EXPECT_FALSE(ad->IsClosed());

    // Together with the frames before, this makes about 307, just past the 300 of a 5 s video.
    Frames(4 * 60 + 5);
    ASSERT_TRUE(ad->Finished());
    EXPECT_TRUE(ad->btnClose->ActiveSelf());
    Shoot("video_ad_finished.png");
    // Clicks at the button's position, so the close goes through real input rather than a direct
    // call to OnClickClose.
    Click(ad->btnClose->WorldPosition());
    Frames(5);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(manager->isFullscreenAdsShowing);
}

TEST_F(VideoAdTest, TheBackKeyBeforeTheEndClosesWithoutAReward) {
    // About 1.5 s into the video, well before its end.
    Frames(90);
    TarnPopup::BackButtonPressed();  // what the back key does with a popup on top
    Frames(5);
    EXPECT_TRUE(ad == nullptr || TarnPopup::GetPopupCount() == 0);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(manager->isFullscreenAdsShowing);
}

TEST_F(VideoAdTest, TheVideoPlaysItsOwnLoopOverThePausedMusicAndTheMusicComesBackAfter) {
    TarnPopup::BackButtonPressed();  // the set-up's video, shown before any music
    Frames(5);
    MusicManager& music = MusicManager::Instance();
    music.Play(MusicManager::Type::Lobby);
    EXPECT_EQ(audio.CurrentMusic(), "music/bgmLobby");
    Frames(60);  // the next video loads
    // Cleared so that the check below proves a new video was presented and the old pointer is not
    // used again.
    ad = nullptr;
    // Both callbacks may be null. The video still plays and closes.
    manager->ShowRewardVideo(nullptr, nullptr);
    Frames(2);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(audio.CurrentMusic(), "music/bgmVideoAd");
    EXPECT_TRUE(audio.IsMusicPlaying());
    // The interlude marks the lobby music as interrupted rather than replaced, which is how it can
    // come back after the close.
    EXPECT_TRUE(music.InInterlude());

    Frames(5 * 60 + 5);  // to the end, then closed by its button
    Click(ad->btnClose->WorldPosition());
    Frames(5);
    EXPECT_FALSE(music.InInterlude());
    EXPECT_EQ(audio.CurrentMusic(), "music/bgmLobby") << "the lobby's music is back";
    EXPECT_TRUE(audio.IsMusicPlaying());
    // The type stays Lobby because the video's loop never became the chosen music.
    EXPECT_EQ(music.CurrentType(), MusicManager::Type::Lobby);
}

}  // namespace
}  // namespace quill
