/*
 * Checks the pass that shows reminders left in the data folder by DesktopNotifications. Each test
 * schedules through one object, lets it go, and calls ShowDueReminders with the folder, a chosen
 * time and a runner that replaces the real program start. A reminder that was shown or logged
 * leaves the schedule, so a repeated pass finds nothing to do.
 */
#include "platform/notify/DesktopReminders.h"

#include <gtest/gtest.h>

#include "platform/notify/DesktopNotifications.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using namespace std::chrono_literals;
using RemindersTest = testing::PlatformTest;

TEST_F(RemindersTest, EachDueReminderIsShownOnceThroughNotifySend) {
    {
        DesktopNotifications n(Context());
        n.RegisterChannel({"Local", "Local", "Local", 4});
        n.Schedule({"Quillmoor", "It's time for BINGO!", "icon_0", "Local", now + 24h});
        n.Schedule(
            {"Quillmoor", "We miss you! Come back to the game!", "icon_0", "Local", now + 2h});
        n.Schedule({"Quillmoor", "It's time for Zevadaz Ezera!", "icon_0", "Local", now + 72h});
    }
    std::vector<std::vector<std::string>> runs;
    auto record = [&runs](const std::vector<std::string>& argv) {
        runs.push_back(argv);
        // Returning true tells the pass that the notification was shown.
        return true;
    };

    EXPECT_EQ(ShowDueReminders(dataDir.string(), now + 1h, record).shown, 0);
    EXPECT_TRUE(runs.empty()) << "nothing is due yet";

    // At 25 hours the reminders for 2 and 24 hours are due and the one for 72 is not. They are
    // shown by fire time, though the 24-hour one was scheduled first.
    auto shown = ShowDueReminders(dataDir.string(), now + 25h, record);
    EXPECT_EQ(shown.shown, 2);
    EXPECT_EQ(shown.logged, 0);
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<std::string> first = {
        "notify-send",      "--app-name=Quillmoor",
        "--urgency=normal", "--icon=icon_0",
        "Quillmoor",        "We miss you! Come back to the game!"};
    EXPECT_EQ(runs[0], first);
    EXPECT_EQ(runs[1].back(), "It's time for BINGO!");

    // The time is the same as before, so a count of 0 can come only from the changed schedule.
    runs.clear();
    EXPECT_EQ(ShowDueReminders(dataDir.string(), now + 25h, record).shown, 0);
    EXPECT_TRUE(runs.empty()) << "a shown reminder is not shown again";

    DesktopNotifications left(Context());
    left.Initialize();
    ASSERT_EQ(left.Scheduled().size(), 1u);
    EXPECT_EQ(left.Scheduled()[0].notification.body, "It's time for Zevadaz Ezera!");
}

TEST_F(RemindersTest, WithoutANotificationServiceTheDueOnesAreLoggedOnce) {
    {
        DesktopNotifications n(Context());
        n.RegisterChannel({"Local", "Local", "Local", 4});
        // At 7 hours the first two are due and the third is not, hence two logged below.
        for (auto delay : {2h, 6h, 24h})
            n.Schedule({"Quillmoor", "It's time for BINGO!", "icon_0", "Local", now + delay});
    }
    int tries = 0;
    auto missing = [&tries](const std::vector<std::string>&) {
        ++tries;
        return false;
    };
    auto result = ShowDueReminders(dataDir.string(), now + 7h, missing);
    EXPECT_EQ(result.shown, 0);
    EXPECT_EQ(result.logged, 2);
    // The first failure settles it for the whole pass: the second due reminder is logged without
    // another try.
    EXPECT_EQ(tries, 1) << "a missing service is asked once a run";
    EXPECT_EQ(ShowDueReminders(dataDir.string(), now + 7h, missing).logged, 0);
    // A data folder the game never scheduled in.
    EXPECT_EQ(ShowDueReminders((dataDir / "elsewhere").string(), now, missing).logged, 0);
}

TEST(RunAndWaitTest, TellsAProgramThatRanFromOneThatFailedOrIsMissing) {
    EXPECT_TRUE(RunAndWait({"true"}));
    EXPECT_FALSE(RunAndWait({"false"}));
    // A program that cannot be started gives the same false as one that ran and failed.
    EXPECT_FALSE(RunAndWait({"quillmoor-no-such-program"}));
}

}  // namespace
}  // namespace quill::platform
