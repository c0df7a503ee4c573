/*
 * Drives the rewarded-ad manager frame by frame against a simulated ad network and checks when it
 * loads, retries, pays and closes. StartAds hands the network to the manager through a static
 * pointer, opens a scene and only then asks for the manager. From there RunSeconds moves the game
 * clock, and the network notes the game time of every load so that Gaps can turn those times into
 * retry delays. The retention test at the end needs no world and only maps day counts to event
 * names.
 */
#include "game/lobby/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/TestFolder.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// The simulated network, noting the game time of every load it is asked for.
class TimedAds : public platform::SimulatedAdNetwork {
  public:
    TimedAds(platform::ServiceContext ctx, platform::SimulatedAdSettings s,
             std::function<double()> clock)
        : SimulatedAdNetwork(std::move(ctx), s), _clock(std::move(clock)) {}
    // The time is noted before the load is passed on, so loads holds every attempt, whether it
    // then succeeds or fails.
    void LoadRewardedAd(const std::string& unit) override {
        loads.push_back(_clock());
        SimulatedAdNetwork::LoadRewardedAd(unit);
    }
    void RequestBid(const std::string& appId, const std::string& slotId, int w, int h,
                    std::function<void(const platform::BidResult&)> done) override {
        ++bids;
        SimulatedAdNetwork::RequestBid(appId, slotId, w, h, std::move(done));
    }
    std::vector<double> loads;
    int bids = 0;

  private:
    std::function<double()> _clock;
};

class AdsManagerTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        folder = quilltest::TestFolder("quill-ads");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The static pointer is cleared first, so that it never points at a destroyed network. The
        // folder goes only after the network that was given it.
        AdsManager::service = nullptr;
        app.reset();
        ads.reset();
        std::filesystem::remove_all(folder);
        ServiceApp::TearDown();
    }
    // The network with `failures` scripted load failures, and the manager on it.
    AdsManager& StartAds(int failures) {
        platform::ServiceContext ctx;
        ctx.folder = folder.string();
        // The network's delays run on the world's scheduler, so they pass only as frames are run.
        ctx.scheduler = &World().GetScheduler();
        platform::SimulatedAdSettings s;
        s.initSeconds = 0.5;
        s.loadSeconds = 1;
        s.adSeconds = 5;
        s.failLoads = failures;
        ads = std::make_unique<TimedAds>(ctx, s, [this] { return Now(); });
        // The service has to be in place before the manager is asked for, since the manager gets
        // its ads from it.
        AdsManager::service = ads.get();
        Scene();
        AdsManager& manager = AdsManager::Instance(World());
        Frames(1);
        return manager;
    }
    void RunSeconds(double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) Frames(1);
    }
    std::vector<double> Gaps() const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < ads->loads.size(); ++i)
            gaps.push_back(ads->loads[i] - ads->loads[i - 1]);
        return gaps;
    }

    std::filesystem::path folder;
    std::unique_ptr<TimedAds> ads;
};

TEST_F(AdsManagerTest, FailedLoadsRetryAfterGrowingDelaysAndASuccessResetsThem) {
    int loaded = 0;
    // Subscribed before the manager starts, so the first loaded ad cannot be missed.
    int sub = AdsManager::SubscribeRewardAdsLoaded([&loaded] { ++loaded; });
    AdsManager& manager = StartAds(3);
    // Start-up, four loads and the waits take about 0.5 + 4 + 2 + 4 + 8 = 18.5 s, so 30 s leaves
    // room to show that no fifth load follows.
    RunSeconds(30);
    EXPECT_EQ(ads->bids, 1) << "the first load goes through the second source";
    ASSERT_EQ(ads->loads.size(), 4u);
    // Each gap is one load (1 s) plus the wait: 2, 4, 8 seconds.
    auto gaps = Gaps();
    // For i = 0, 1, 2 the shift gives 2, 4 and 8, so the expected gaps are 3, 5 and 9 s.
    for (std::size_t i = 0; i < gaps.size(); ++i)
        EXPECT_NEAR(gaps[i], 1 + (2 << i), 0.05) << "retry " << i + 1;
    EXPECT_TRUE(manager.IsRewardVideoLoaded());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(manager.rewardedAdsRetryCount, 0);

    // Watched to the end: paid once, closed once, and the next load fails once.
    ads->FailNextLoads(1);
    int paid = 0, closed = 0;
    manager.ShowRewardVideo([&paid] { ++paid; }, [&closed] { ++closed; });
    EXPECT_TRUE(manager.isFullscreenAdsShowing);
    // Taken while the ad is still showing, so loads[before] is the first load after it. The 12 s
    // cover the 5 s ad, the failed load, the 2 s wait and the second load.
    const std::size_t before = ads->loads.size();
    RunSeconds(12);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(manager.isFullscreenAdsShowing);
    EXPECT_EQ(std::count(events.begin(), events.end(), "RVComplete"), 1);
    ASSERT_EQ(ads->loads.size(), before + 2);
    EXPECT_NEAR(ads->loads.back() - ads->loads[before], 1 + 2, 0.05)
        << "after a success the wait starts again at 2 s";
    EXPECT_EQ(ads->bids, 1);
    // The callback holds a reference to a local counter, so it must be removed before the test
    // returns.
    AdsManager::UnsubscribeRewardAdsLoaded(sub);
}

TEST_F(AdsManagerTest, ShowingWithoutAReadyAdOnlyCloses) {
    AdsManager& manager = StartAds(100);
    RunSeconds(1);
    int paid = 0, closed = 0;
    // No frame runs between this call and the checks, so the close callback has to come from
    // within the call itself.
    manager.ShowRewardVideo([&paid] { ++paid; }, [&closed] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(manager.isFullscreenAdsShowing);
}

TEST(AdsRetentionTest, StrictRetentionDaysAfterTheInstallDay) {
    // Midnight today stands for the install day, so adding whole days gives exact day differences
    // whatever the time of the run.
    const DateTime day = std::chrono::floor<std::chrono::days>(UtcNow());
    struct Case {
        int days;
        const char* event;
    } cases[] = {{0, ""},
                 {1, "StrictRetentionDay1"},
                 {2, "StrictRetentionDay2"},
                 {3, "StrictRetentionDay3"},
                 {4, ""},
                 {7, "StrictRetentionDay7"},
                 {8, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(AdsManager::RetentionEventFor(day, day + std::chrono::days(c.days)), c.event)
            << c.days;
}

}  // namespace
}  // namespace quill
