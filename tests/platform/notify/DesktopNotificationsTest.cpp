/*
 * Checks the desktop notification schedule, the permission and the push token, mainly for what
 * outlives the object that made it. A test lets one instance go and reads the state through
 * another on the same context, as after a restart. Times are offsets from the fixture's clock, so
 * they can be compared exactly.
 */
#include <gtest/gtest.h>

#include "platform/notify/DesktopNotifications.h"
#include "platform/notify/DesktopPush.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using namespace std::chrono_literals;
using NotificationsTest = testing::PlatformTest;

// Uses the channel "Local", which must be registered before Schedule accepts the result.
LocalNotification Reminder(DateTime at, const std::string& body) {
    return {"Quillmoor", body, "icon_0", "Local", at};
}

TEST_F(NotificationsTest, TheScheduleIsKeptInOrderAcrossRunsAndCancelledWhole) {
    {
        DesktopNotifications n(Context());
        n.Initialize();
        n.RegisterChannel({"Local", "Local", "Local", 4});
        // Schedule returns a positive id, or 0 for a refusal. The reminders go in at 24, 2 and 3
        // hours and must come back by fire time, as 2, 3 and 24.
        EXPECT_GT(n.Schedule(Reminder(now + 24h, "It's time for BINGO!")), 0);
        EXPECT_GT(n.Schedule(Reminder(now + 2h, "We miss you!")), 0);
        EXPECT_GT(n.Schedule(Reminder(now + 3h, "Come back!")), 0);
    }
    DesktopNotifications again(Context());
    again.Initialize();
    auto kept = again.Scheduled();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].notification.body, "We miss you!");
    EXPECT_EQ(kept[0].notification.fireTime, now + 2h);
    EXPECT_EQ(kept[2].notification.smallIcon, "icon_0");
    EXPECT_EQ(again.Channels().size(), 1u);
    // The new id must differ from those of the earlier run, so numbering cannot simply start
    // afresh with each instance.
    int fresh = again.Schedule(Reminder(now + 1h, "later run"));
    for (const auto& k : kept) EXPECT_NE(k.id, fresh) << "ids are not reused";

    again.CancelAll();
    EXPECT_TRUE(again.Scheduled().empty());
    // A third instance shows that the cancellation was stored and did not just empty the second
    // one's memory.
    DesktopNotifications third(Context());
    third.Initialize();
    EXPECT_TRUE(third.Scheduled().empty());
}

TEST_F(NotificationsTest, AnUnregisteredChannelIsRefused) {
    DesktopNotifications n(Context());
    n.Initialize();
    EXPECT_EQ(n.Schedule(Reminder(now + 1h, "x")), 0);
    EXPECT_TRUE(n.Scheduled().empty());
}

TEST_F(NotificationsTest, PermissionIsGrantedWhenAskedAndRemembered) {
    {
        DesktopNotifications n(Context());
        n.Initialize();
        EXPECT_EQ(n.Permission(), NotificationPermission::NotDetermined);
        std::optional<NotificationPermission> answer;
        n.RequestPermission([&](NotificationPermission p) { answer = p; });
        RunFor(0.1);
        EXPECT_EQ(answer, NotificationPermission::Granted);
    }
    DesktopNotifications again(Context());
    again.Initialize();
    EXPECT_EQ(again.Permission(), NotificationPermission::Granted);
}

TEST_F(NotificationsTest, ThePushTokenIsMadeOnceAndDeliveredToTheLatestSubscriber) {
    std::vector<std::string> first, second;
    {
        DesktopPush push(Context());
        push.OnTokenReceived([&](const std::string& t) { first.push_back(t); });
        // Subscribing again before the loop has run replaces the first callback, so the one
        // pending answer goes to the second.
        push.OnTokenReceived([&](const std::string& t) { second.push_back(t); });
        EXPECT_TRUE(second.empty()) << "never inside the call";
        RunFor(0.1);
    }
    EXPECT_TRUE(first.empty()) << "replaced before it was answered";
    ASSERT_EQ(second.size(), 1u);
    EXPECT_GE(second[0].size(), 16u);
    // A new object must give the same text, so the token is read back and not made again.
    EXPECT_EQ(DesktopPush(Context()).Token(), second[0]);
}

}  // namespace
}  // namespace quill::platform
