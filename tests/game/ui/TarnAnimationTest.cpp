/*
 * Runs number counts on real labels in a bare world, stepping the frames by hand. A test starts a
 * count, lets frames pass and reads the label's text or the number of counts still running on it.
 * Most of the cases concern two things touching one label: a second count, a kill with a new text,
 * or the label's destruction. Counts are told apart by their ranges, so a single wrong figure
 * shows which one wrote it.
 */
#include "game/ui/TarnAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/net/GameData.h"
#include "tests/engine/TestWorld.h"

namespace quill {
namespace {

class TarnAnimationTest : public ::testing::Test {
  protected:
    engine::Node* Label(const std::string& start) {
        engine::Node* n = world.SceneLayer().CreateChild("Label");
        n->AddComponent<engine::Text>()->SetText(start);
        return n;
    }
    static std::string TextOf(engine::Node* n) {
        return n->GetComponent<engine::Text>()->GetText();
    }
    // Every distinct text the label shows until nothing runs on it.
    std::vector<std::string> Watch(engine::Node* n, int maxFrames = 2000) {
        std::vector<std::string> seen;
        for (int f = 0; f < maxFrames && anim().RunningOn(n) > 0; ++f) {
            enginetest::Frame(world);
            // The text is noted when it changes and also on the frame in which the last count
            // ends. That second condition is what makes a target written twice appear twice, as in
            // "10", "10".
            if (seen.empty() || seen.back() != TextOf(n) || anim().RunningOn(n) == 0)
                seen.push_back(TextOf(n));
        }
        return seen;
    }
    TarnAnimation& anim() { return TarnAnimation::Instance(world); }

    engine::World world;
};

TEST_F(TarnAnimationTest, EqualValuesLeaveTheLabelAlone) {
    engine::Node* n = Label("keep");
    anim().AnimateNumberUGUI(n, 100, 100, 1.0f, 0.0f, "N0");
    EXPECT_EQ(anim().RunningOn(n), 0);
    enginetest::Frames(world, 5);
    EXPECT_EQ(TextOf(n), "keep");
}

TEST_F(TarnAnimationTest, CountsUpStepByStepAndEndsOnTheTarget) {
    engine::Node* n = Label("0");
    anim().AnimateNumberUGUI(n, 0, 10, 1.0f, 0.0f, "N0");
    const auto seen = Watch(n);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "10"}));
    // A frame before the first step, then 0.1 s and a frame before each later one.
    EXPECT_NEAR(world.GetClock().GameTime(), 10 * 0.1 + 11.0 / 60, 0.02);
}

TEST_F(TarnAnimationTest, CountsDownInLargeStepsToExactlyZero) {
    engine::Node* n = Label("1000");
    anim().AnimateNumberUGUI(n, 1000, 0, 1.0f, 0.0f, "N0");
    const auto seen = Watch(n);
    EXPECT_EQ(seen.front(), "984");
    EXPECT_EQ(seen.back(), "0");
}

TEST_F(TarnAnimationTest, WaitsForTheDelayCountsPlainAndEndsGroupedLikeARefresh) {
    for (const char* format : {"N0", "#,##0"}) {
        engine::Node* n = Label("start");
        anim().AnimateNumberUGUI(n, 12000, 12345, 0.1f, 0.5f, format);
        // 25 frames are about 0.42 s, still within the delay of 0.5 s.
        enginetest::Frames(world, 25);
        EXPECT_EQ(TextOf(n), "start");
        const auto seen = Watch(n);
        ASSERT_GE(seen.size(), 3u);
        // The steps stay plain digits; the figure it rests on is written as
        // every label that is simply refreshed writes it.
        EXPECT_EQ(seen[seen.size() - 2], "12342") << format;
        EXPECT_EQ(TextOf(n), "12,345") << format;
    }
}

TEST_F(TarnAnimationTest, ANewerCountStopsTheOlderOneOnTheSameLabel) {
    engine::Node* n = Label("0");
    engine::Node* other = Label("0");
    anim().AnimateNumberUGUI(n, 0, 100, 1.0f, 0.0f, "N0");
    anim().AnimateNumberUGUI(other, 0, 5, 0.1f, 0.0f, "N0");
    enginetest::Frames(world, 20);
    anim().AnimateNumberUGUI(n, 500, 400, 1.0f, 0.0f, "N0");
    // The older count is not removed at once. It is still listed here and ends when it next wakes
    // and finds a newer one on the label.
    EXPECT_EQ(anim().RunningOn(n), 2);
    const auto seen = Watch(n);
    // Only the newer count writes from now on.
    for (const std::string& s : seen) EXPECT_GE(std::stoi(s), 400) << s;
    EXPECT_EQ(TextOf(n), "400");
    EXPECT_EQ(TextOf(other), "5");
}

TEST_F(TarnAnimationTest, TheNewerCountWinsWhicheverCountWakesFirst) {
    // The older count sleeps through its delay or a long interval while the
    // newer one takes its first step.
    struct Case {
        const char* what;
        int from, to;
        float duration, delay;
        // Chosen to leave the older count asleep: 3 frames are 0.05 s of a 0.1 s interval, 2
        // frames 0.03 s of a 0.5 s delay, and 1 frame the very start of a 2 s step.
        int framesBefore;
    };
    const Case cases[] = {
        {"older between two steps", 0, 10, 1.0f, 0.0f, 3},
        {"older still in its delay", 0, 10, 1.0f, 0.5f, 2},
        {"older a single long step", 0, 1, 2.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Node* n = Label("start");
        anim().AnimateNumberUGUI(n, c.from, c.to, c.duration, c.delay, "N0");
        enginetest::Frames(world, c.framesBefore);
        anim().AnimateNumberUGUI(n, 50, 40, 0.2f, 0.0f, "N0");
        const auto seen = Watch(n);
        // The older count stays at 10 or below. The first watched frame must already show a figure
        // of the newer count, as std::stoi throws on "start".
        for (const std::string& s : seen) EXPECT_GE(std::stoi(s), 40) << s;
        EXPECT_EQ(TextOf(n), "40");
        // Both counts are gone, the overtaken one included.
        EXPECT_EQ(anim().RunningOn(n), 0);
    }
}

TEST_F(TarnAnimationTest, AKilledLabelKeepsWhatItWasLastGiven) {
    engine::Node* n = Label("0");
    anim().AnimateNumberUGUI(n, 0, 100, 1.0f, 0.0f, "N0");
    enginetest::Frames(world, 5);
    anim().Kill(n);
    n->GetComponent<engine::Text>()->SetText("7");
    // 90 frames are 1.5 s, time enough for a count that survived the kill to write again.
    enginetest::Frames(world, 90);
    EXPECT_EQ(TextOf(n), "7");
    EXPECT_EQ(anim().RunningOn(n), 0);
}

TEST_F(TarnAnimationTest, ALabelDestroyedMidCountEndsItQuietly) {
    engine::Node* n = Label("0");
    anim().AnimateNumberUGUI(n, 0, 50, 1.0f, 0.0f, "N0");
    enginetest::Frames(world, 10);
    // Taken before Destroy, because the raw pointer must not be used once the node is freed. The
    // handle turns false by itself.
    engine::NodeHandle label = n->Handle();
    n->Destroy();
    // The count keeps running on a freed label without touching it.
    enginetest::Frames(world, 120);
    EXPECT_FALSE(label);
    engine::Node* fresh = Label("0");
    anim().AnimateNumberUGUI(fresh, 0, 3, 0.05f, 0.0f, "N0");
    // A new node may get the memory of the freed one; the old count must not be taken for one of
    // its own.
    EXPECT_EQ(anim().RunningOn(fresh), 1);
    Watch(fresh);
    EXPECT_EQ(TextOf(fresh), "3");
}

TEST_F(TarnAnimationTest, WithReducedMotionACountLandsAtOnceAfterItsDelay) {
    engine::MemoryPreferenceStore prefs;
    GameData::Destroy();
    GameData::SetPreferenceStore(&prefs);
    GameData::Instance().SetIsReducedMotionOn(true);
    engine::Node* n = Label("0");
    anim().AnimateNumberUGUI(n, 0, 2500, 1.0f, 0.5f, "N0");
    // 29 frames are 0.48 s, just short of the delay. The four frames watched next take it past 0.5
    // s, far too few for a normal count of one second.
    enginetest::Frames(world, 29);
    EXPECT_EQ(TextOf(n), "0");  // the delay still orders the counts of a screen
    const auto seen = Watch(n, 4);
    EXPECT_EQ(seen.back(), "2,500");
    EXPECT_EQ(anim().RunningOn(n), 0);
    // The store lives on this test's stack, so GameData has to let go of it before the function
    // returns.
    GameData::SetPreferenceStore(nullptr);
    GameData::Destroy();
}

}  // namespace
}  // namespace quill
