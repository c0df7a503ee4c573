#pragma once
// Reminders that bring a lapsed player back. Every start cancels the series
// the last start scheduled and schedules a fresh one counted from now: up to
// two later the same day (only inside day hours) and nine over two months.
// Started once per run by start-up; the services are set by whoever builds
// the platform layer, and without them nothing is scheduled.
#include <functional>
#include <string>
#include <vector>

#include "common/util/DateTime.h"

namespace quill {
namespace platform {
class LocalNotifications;
class PushMessaging;
}  // namespace platform

class NotificationManager {
  public:
    static constexpr const char* CHANNEL_ID = "Local";
    static constexpr const char* ICON = "icon_0";
    static constexpr int FIRST_HOUR = 10;  // day hours, both inclusive
    static constexpr int LAST_HOUR = 21;

    using LocalHour = std::function<int(DateTime)>;

    struct Services {
        platform::LocalNotifications* notifications = nullptr;  // not owned
        platform::PushMessaging* push = nullptr;                // not owned
        std::string osDescription;
        std::function<DateTime()> now = UtcNow;
        LocalHour localHour = LocalHourOf;
    };

    static NotificationManager& Instance();

    // Once per run: prepares the service, logs push tokens, replaces the series.
    void Start(Services services);
    // Forgets the services (the platform layer is going away, or gone).
    void Stop();

    void InitAndroidLocalNotification();
    void ScheduleLocalNotification(TimeSpan delay, const std::string& message);
    void SetLocalNotifications();
    void ClearAllNotifications();

    // The delays of the series started at `now`, in order.
    static std::vector<TimeSpan> SeriesDelays(DateTime now, const LocalHour& localHour);
    // The Android API level of an operating system description (the two
    // characters after its first "-"), or -1 when it carries none.
    static int ApiLevelOf(const std::string& osDescription);
    static const std::vector<std::string>& Texts();
    // The hour (0-23) of t on the device's clock, in its time zone.
    static int LocalHourOf(DateTime t);

    std::string channelId = CHANNEL_ID;
    int apiLevel = -1;

  private:
    Services _services;
    bool _started = false;
};

}  // namespace quill
