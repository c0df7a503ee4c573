/*
 * Tests the simulated rewarded-ad network and the growing delay used between load attempts. The
 * fixture acts as the game's side: it loads after initialisation, retries after failures, and
 * records times and events in members that the tests compare. All timing comes from stepped
 * frames, so half a minute of ad play passes without real waiting. Callbacks hold the network by
 * reference, so it must exist whenever frames run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

const char* UNIT = "8955011ea2482809";

// The delay is 2 to the power n + 1: n = 0 gives 2 and n = 20 gives 2^21 = 2097152. A negative
// count is treated as 0, and a huge one must stay finite although that power is far beyond what a
// double holds.
TEST(RewardedRetry, DoublesFromTwoSecondsWithoutLimit) {
    const double expected[] = {2, 4, 8, 16, 32, 64};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(RewardedRetryDelaySeconds(n), expected[n]) << n;
    EXPECT_EQ(RewardedRetryDelaySeconds(-1), 2);
    EXPECT_EQ(RewardedRetryDelaySeconds(20), 2097152);
    EXPECT_TRUE(std::isfinite(RewardedRetryDelaySeconds(100000)));
}

class SimulatedAdNetworkTest : public testing::PlatformTest {
  protected:
    // Short, distinct lengths keep the phases apart: with no failures, an ad is ready 1.5 s after
    // initialisation starts.
    SimulatedAdSettings Settings(int failLoads = 0) {
        SimulatedAdSettings s;
        s.initSeconds = 0.5;
        s.loadSeconds = 1.0;
        s.adSeconds = 5.0;
        s.failLoads = failLoads;
        return s;
    }
    // Like the game's ad manager: keep one ad loaded, reload after a failure
    // with the growing delay, reset the count on success.
    void KeepLoaded(SimulatedAdNetwork& ads) {
        RewardedAdCallbacks cb;
        cb.onSdkInitialized = [&] { Load(ads); };
        cb.onLoaded = [&](const std::string&) {
            loadedAt.push_back(Elapsed());
            retryCount = 0;
        };
        cb.onLoadFailed = [&](const std::string&, int code) {
            EXPECT_EQ(code, SimulatedAdNetwork::NO_FILL);
            failedAt.push_back(Elapsed());
            // The count is raised after use, so the first failure waits 2 s, the second 4 s and
            // the third 8 s.
            double delay = RewardedRetryDelaySeconds(retryCount++);
            scheduler.CallLater(engine::TimeKind::Real, delay, [&] { Load(ads); });
        };
        cb.onRewardReceived = [&](const std::string&) { events.push_back("reward"); };
        cb.onHidden = [&](const std::string&) { events.push_back("hidden"); };
        cb.onClicked = [&](const std::string&) { events.push_back("clicked"); };
        cb.onDisplayFailed = [&](const std::string&, int) { events.push_back("displayFailed"); };
        ads.SetCallbacks(cb);
        ads.Initialize("sdk-key", true);
    }
    void Load(SimulatedAdNetwork& ads) {
        requestedAt.push_back(Elapsed());
        ads.LoadRewardedAd(UNIT);
    }

    int retryCount = 0;
    std::vector<double> requestedAt, failedAt, loadedAt;
    std::vector<std::string> events;
};

// Each wait is counted from the failure, so the gaps between requests are
// the load time plus 2, 4, 8 seconds.
TEST_F(SimulatedAdNetworkTest, ScriptedFailuresAreRetriedAfterTwoFourEightSeconds) {
    // With three scripted failures, requests go out at about 0.5, 3.5, 8.5 and 17.5 s, failures
    // come at 1.5, 4.5 and 9.5 s, and the load succeeds at 18.5 s, well inside the 30 s run.
    SimulatedAdNetwork ads(Context(), Settings(3));
    KeepLoaded(ads);
    RunFor(30);
    ASSERT_EQ(requestedAt.size(), 4u);
    ASSERT_EQ(failedAt.size(), 3u);
    ASSERT_EQ(loadedAt.size(), 1u);
    const double waits[] = {2, 4, 8};
    for (int i = 0; i < 3; ++i) {
        // Time moves in steps of 1/60 s, about 0.017, so the tolerance allows an event to land one
        // frame late.
        EXPECT_NEAR(failedAt[i] - requestedAt[i], 1.0, 0.02);
        EXPECT_NEAR(requestedAt[i + 1] - failedAt[i], waits[i], 0.02) << i;
    }
    EXPECT_TRUE(ads.IsRewardedAdReady(UNIT));

    // A success resets the wait: the next failure is retried after 2 s again.
    ads.FailNextLoads(1);
    // Showing uses up the loaded ad. The hidden callback does not reload here, so the next load is
    // requested by hand once the 5 s ad has ended.
    ads.ShowRewardedAd(UNIT);
    RunFor(6);
    Load(ads);
    RunFor(10);
    ASSERT_EQ(failedAt.size(), 4u);
    EXPECT_NEAR(requestedAt.back() - failedAt.back(), 2.0, 0.02);
    EXPECT_EQ(loadedAt.size(), 2u);
}

TEST_F(SimulatedAdNetworkTest, ShowingPaysThenHidesAndNeedsALoadedAd) {
    SimulatedAdNetwork ads(Context(), Settings());
    KeepLoaded(ads);
    // Nothing is loaded yet, so the request must end in a display failure and no reward.
    ads.ShowRewardedAd(UNIT);
    RunFor(0.1);
    EXPECT_EQ(events, std::vector<std::string>{"displayFailed"});

    // Initialisation and loading need 1.5 s together, so the ad is ready by 2.1 s.
    RunFor(2);
    ASSERT_TRUE(ads.IsRewardedAdReady(UNIT));
    events.clear();
    ads.ShowRewardedAd(UNIT);
    EXPECT_FALSE(ads.IsRewardedAdReady(UNIT));
    // Stops just short of the 5 s length; the next 0.2 s carries the time past it.
    RunFor(4.9);
    EXPECT_TRUE(events.empty()) << "the ad plays for its length first";
    RunFor(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "hidden"}));
    EXPECT_FALSE(ads.IsRewardedAdReady(UNIT)) << "a shown ad is used up";
}

TEST_F(SimulatedAdNetworkTest, ThePresenterDecidesHowTheAdEnds) {
    SimulatedAdNetwork ads(Context(), Settings());
    std::function<void(AdViewOutcome)> finish;
    ads.SetPresenter(
        [&](const std::string& unit, double seconds, std::function<void(AdViewOutcome)> f) {
            EXPECT_EQ(unit, UNIT);
            EXPECT_EQ(seconds, 5.0);
            finish = std::move(f);
        });
    KeepLoaded(ads);
    RunFor(2);
    ads.ShowRewardedAd(UNIT);
    // Far longer than the 5 s ad, which shows that with a presenter set the time alone does not
    // end it.
    RunFor(30);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(finish);
    finish({.rewarded = false, .clicked = true});
    finish({.rewarded = true, .clicked = false});  // a second call is ignored
    RunFor(0.1);
    // The click is reported before the hide, and no reward appears because the first outcome
    // refused it.
    EXPECT_EQ(events, (std::vector<std::string>{"clicked", "hidden"}));
}

TEST_F(SimulatedAdNetworkTest, LoadsBeforeInitialisationFailAndBidsCarryTheirAnswer) {
    SimulatedAdNetwork ads(Context(), Settings());
    std::vector<int> codes;
    RewardedAdCallbacks cb;
    cb.onLoadFailed = [&](const std::string&, int code) { codes.push_back(code); };
    ads.SetCallbacks(cb);
    // Initialize is not called in this test, so the load must be answered with its own error code.
    ads.LoadRewardedAd(UNIT);
    RunFor(0.1);
    EXPECT_EQ(codes, std::vector<int>{SimulatedAdNetwork::NOT_INITIALIZED});

    std::optional<BidResult> bid;
    ads.RequestBid("app", "slot", 320, 480, [&](const BidResult& r) { bid = r; });
    RunFor(1);
    ASSERT_TRUE(bid);
    EXPECT_FALSE(bid->ok);
    EXPECT_FALSE(bid->error.empty());

    ads.SetLocalExtraParameter(UNIT, "amazon_ad_error", bid->error);
    EXPECT_EQ(ads.ExtraParameter(UNIT, "amazon_ad_error"), bid->error);
    // A parameter that was not set reads as empty text.
    EXPECT_EQ(ads.ExtraParameter(UNIT, "amazon_ad_response"), "");

    auto lines = testing::ReadJsonLines(InFolder(SimulatedAdNetwork::REPORT_FILE));
    // One line for the failed load and one for the bid, in the order they happened.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "load_failed");
    EXPECT_EQ(lines[0]["errorCode"], SimulatedAdNetwork::NOT_INITIALIZED);
    EXPECT_EQ(lines[1]["event"], "bid");
    EXPECT_EQ(lines[1]["width"], 320);
}

}  // namespace
}  // namespace quill::platform
