/*
 * Checks which reminders follow a start of the app and that a new start replaces the old ones. The
 * first tests feed fixed times and texts to static functions that pick the delays, read the local
 * hour and find the API level. The fixture then starts the manager on a fixed clock and reads the
 * schedule back through another service object on the same folder. The manager is a singleton, so
 * it is stopped before each start and after each test.
 */
#include "game/shell/NotificationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/shell/startup/Localization.h"
#include "platform/notify/DesktopNotifications.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// An unreadable time fails the test but still returns a value, because a fatal ASSERT cannot be
// used in a function that returns one.
DateTime At(const char* iso) {
    auto t = ParseDateTime(iso);
    EXPECT_TRUE(t) << iso;
    return t.value_or(MinDateTime());
}

// The hour of a clock `offset` ahead of UTC.
NotificationManager::LocalHour ZoneHour(std::chrono::hours offset) {
    // The time is shifted first and then cut at its own midnight: 22:00 UTC with an offset of 9
    // becomes 07:00 of the next day and gives 7. Rounding down with floor keeps the hour within 0
    // to 23 before 1970 too.
    return [offset](DateTime t) {
        auto day = std::chrono::floor<std::chrono::days>(t + offset);
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::hours>(t + offset - day).count());
    };
}

// The later reminders, at 1, 3, 5, 7, 14, 21, 28, 45 and 60 days. They keep the clock time of the
// start and are not held to the day hours: a start at 04:00 still expects them.
const std::vector<TimeSpan> kDays = {24h, 72h, 120h, 168h, 336h, 504h, 672h, 1080h, 1440h};

std::vector<TimeSpan> WithDays(std::vector<TimeSpan> sameDay) {
    sameDay.insert(sameDay.end(), kDays.begin(), kDays.end());
    return sameDay;
}

// The candidates are 2 and 6 hours after the start, and each is kept when its local hour lies from
// 10 to 21. The hour alone decides, so 21:59 is in and 22:00 is out.
TEST(NotificationSeriesTest, SameDayRemindersOnlyInsideTheDayHours) {
    struct Case {
        const char* start;
        int utcOffsetHours;
        std::vector<TimeSpan> sameDay;
    } cases[] = {
        {"2026-05-04T09:00:00Z", 0, {2h, 6h}},  // 11:00 and 15:00
        {"2026-05-04T20:30:00Z", 0, {}},        // 22:30 and 02:30
        {"2026-05-04T16:00:00Z", 0, {2h}},      // 18:00; 22:00 is out
        {"2026-05-04T08:00:00Z", 0, {2h, 6h}},  // 10:00 is the first day hour
        {"2026-05-04T07:59:59Z", 0, {6h}},      // 09:59 is not
        {"2026-05-04T04:00:00Z", 0, {6h}},      // 06:00 out, 10:00 in
        {"2026-05-04T19:59:00Z", 0, {2h}},      // 21:59 is still the last day hour
        {"2026-05-04T15:59:00Z", 0, {2h, 6h}},  // 17:59 and 21:59
        {"2026-05-04T20:00:00Z", 0, {}},        // 22:00 and 02:00
        // Local hours count, not UTC ones: 07:00 local next day at UTC+9.
        {"2026-03-31T22:00:00Z", 9, {6h}},
        {"2026-03-31T22:00:00Z", -9, {2h, 6h}},  // 13:00 local
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotificationManager::SeriesDelays(At(c.start),
                                                    ZoneHour(std::chrono::hours(c.utcOffsetHours))),
                  WithDays(c.sameDay))
            << c.start << " at UTC" << c.utcOffsetHours;
    }
}

TEST(NotificationSeriesTest, LocalHourFollowsTheDeviceTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied, since the setenv below may change or free the text that getenv pointed to.
    std::string saved = old ? old : "";
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    // In a POSIX zone text the sign is reversed, so JST-9 is nine hours ahead of UTC: 20:30
    // becomes 05:30 on the next day. The hour is read before the old zone is put back.
    int hour = NotificationManager::LocalHourOf(At("2026-12-31T20:30:00Z"));
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(hour, 5);
}

// A text without a dash gives -1, and so does a single digit after it. In "x-ab-12" the first dash
// is followed by letters, and the later 12 is not considered.
TEST(NotificationSeriesTest, ApiLevelIsTheTwoDigitsAfterTheFirstDash) {
    struct Case {
        const char* os;
        int level;
    } cases[] = {
        {"Android OS 13 / API-33 (TQ3A.230901.001/10750268)", 33},
        {"Android OS 7.1.1 / API-25 (NMF26X)", 25},
        {"Debian GNU/Linux 12 (bookworm)", -1},
        {"API-3", -1},
        {"x-ab-12", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(NotificationManager::ApiLevelOf(c.os), c.level) << c.os;
}

class NotificationManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = quilltest::TestFolder("quill-notify");
        std::filesystem::create_directories(folder);
        // AppName is the title the reminders are expected to carry.
        std::ofstream(folder / "en.json") << R"({"AppName":"Quillmoor"})";
        ASSERT_TRUE(Localization::Load((folder / "en.json").string()));
        ctx.folder = folder.string();
    }
    void TearDown() override {
        NotificationManager::Instance().Stop();
        Localization::Reset();
        std::filesystem::remove_all(folder);
    }

    // One start of the app at `now` (UTC hours count as local here).
    void StartAt(DateTime now) {
        platform::DesktopNotifications service(ctx);
        NotificationManager::Instance().Stop();
        NotificationManager::Instance().Start({.notifications = &service,
                                               .osDescription = "Debian GNU/Linux 12 (bookworm)",
                                               .now = [now] { return now; },
                                               .localHour = ZoneHour(0h)});
    }
    // A fresh service object reads the folder, so what it returns has outlasted the object that
    // scheduled it.
    std::vector<platform::ScheduledNotification> Schedule() const {
        platform::DesktopNotifications service(ctx);
        service.Initialize();
        return service.Scheduled();
    }

    std::filesystem::path folder;
    platform::ServiceContext ctx;
};

TEST_F(NotificationManagerTest, EveryStartReplacesTheSeriesWithOneCountedFromNow) {
    const DateTime first = At("2026-01-31T09:00:00Z");
    StartAt(first);
    auto series = Schedule();
    // Two on the same day, at 11:00 and 15:00, plus the nine later ones.
    ASSERT_EQ(series.size(), 11u);
    EXPECT_EQ(series[0].notification.fireTime, At("2026-01-31T11:00:00Z"));
    EXPECT_EQ(series[1].notification.fireTime, At("2026-01-31T15:00:00Z"));
    EXPECT_EQ(series[2].notification.fireTime, At("2026-02-01T09:00:00Z"));   // across the month
    EXPECT_EQ(series[10].notification.fireTime, At("2026-04-01T09:00:00Z"));  // 60 days
    const auto& texts = NotificationManager::Texts();
    for (const auto& s : series) {
        EXPECT_EQ(s.notification.title, "Quillmoor");
        EXPECT_EQ(s.notification.smallIcon, "icon_0");
        EXPECT_EQ(s.notification.channelId, "Local");
        // The body may be any of the manager's texts, so the test asks for membership and not for
        // one sentence.
        EXPECT_NE(std::find(texts.begin(), texts.end(), s.notification.body), texts.end())
            << s.notification.body;
    }

    // The next start, late in the evening on the last day of a year.
    StartAt(At("2026-12-31T20:30:00Z"));
    auto again = Schedule();
    ASSERT_EQ(again.size(), 9u) << "the old series is gone, no day reminders at 22:30";
    EXPECT_EQ(again[0].notification.fireTime, At("2027-01-01T20:30:00Z"));
    // Sixty days from 31 December: 31 in January and 28 in February make 59, and one more gives 1
    // March.
    EXPECT_EQ(again[8].notification.fireTime, At("2027-03-01T20:30:00Z"));
}

}  // namespace
}  // namespace quill
