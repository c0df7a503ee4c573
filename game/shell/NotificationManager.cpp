/*
 * Schedules a series of local reminders on the device. Start stores the services, prepares
 * permission and channel, then cancels the old series and plans a new one from the current time.
 * SeriesDelays picks the times, and ScheduleLocalNotification turns each into a notification.
 * apiLevel, read during preparation, steers both the preparation and the scheduling, so the
 * preparation must come first.
 */
#include "game/shell/NotificationManager.h"

#include <ctime>

#include "common/util/Random.h"
#include "engine/log/Log.h"
#include "game/shell/startup/Localization.h"
#include "platform/notify/LocalNotifications.h"
#include "platform/notify/PushMessaging.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

constexpr const char* NOTIFICATIONS_PERMISSION = "android.permission.POST_NOTIFICATIONS";

bool InDayHours(int hour) {
    return hour >= NotificationManager::FIRST_HOUR && hour <= NotificationManager::LAST_HOUR;
}

}  // namespace

NotificationManager& NotificationManager::Instance() {
    static NotificationManager instance;
    return instance;
}

const std::vector<std::string>& NotificationManager::Texts() {
    static const std::vector<std::string> texts = {
        "Don't forget to Collect Your Daily Reward!",
        "It's time for BINGO!",
        "Come back and Win a round of Bingo today!",
        "We miss you! Come back to the game!",
        "It's time for Zevadaz Ezera!",
    };
    return texts;
}

int NotificationManager::LocalHourOf(DateTime t) {
    std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(t));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_hour;
}

// "API-33" gives 3 * 10 + 3 = 33; "API-9" has only one character after the dash and gives -1.
int NotificationManager::ApiLevelOf(const std::string& osDescription) {
    auto dash = osDescription.find('-');
    if (dash == std::string::npos || osDescription.size() < dash + 3) return -1;
    char a = osDescription[dash + 1], b = osDescription[dash + 2];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

std::vector<TimeSpan> NotificationManager::SeriesDelays(DateTime now, const LocalHour& localHour) {
    std::vector<TimeSpan> delays;
    // Started at 18:00 local time, 20:00 is kept and 00:00 is dropped; started at 05:00, 07:00 is
    // dropped and 11:00 is kept.
    for (TimeSpan sameDay : {TimeSpan(2h), TimeSpan(6h)})
        if (InDayHours(localHour(now + sameDay))) delays.push_back(sameDay);
    for (int days : {1, 3, 5, 7, 14, 21, 28, 45, 60}) delays.push_back(TimeSpan(24h * days));
    return delays;
}

void NotificationManager::Start(Services services) {
    _services = std::move(services);
    // A start without a notification service leaves _started false, so a later one with a service
    // still runs. A repeated start replaces the services but not the series.
    if (!_services.notifications || _started) return;
    _started = true;
    InitAndroidLocalNotification();
    if (_services.push) {
        _services.push->OnTokenReceived([](const std::string& token) {
            engine::LogInfo("Received Registration Token: ", token);
        });
    }
    // Cancelling must precede scheduling, or the new series would be wiped at once.
    ClearAllNotifications();
    SetLocalNotifications();
}

void NotificationManager::Stop() {
    // The services may already be gone; the token handler holds nothing of ours.
    _services = {};
    // Lets Start run again. Reminders already scheduled are not cancelled here.
    _started = false;
}

void NotificationManager::InitAndroidLocalNotification() {
    platform::LocalNotifications* n = _services.notifications;
    if (!n) return;
    n->Initialize();
    apiLevel = ApiLevelOf(_services.osDescription);
    // A desktop names no level; its service has both the permission and
    // channels, so it takes the newest device's path.
    const bool newest = apiLevel < 0;
    // Android asks for this permission at run time from API level 33 on. The request is not waited
    // for; scheduling goes on meanwhile.
    if ((newest || apiLevel > 32) && n->Permission() != platform::NotificationPermission::Granted) {
        engine::LogInfo("Asking for the permission to notify (", NOTIFICATIONS_PERMISSION, ")");
        n->RequestPermission(nullptr);
    }
    if (newest || apiLevel > 25) n->RegisterChannel({channelId, channelId, channelId, 4});
}

void NotificationManager::ScheduleLocalNotification(TimeSpan delay, const std::string& message) {
    platform::LocalNotifications* n = _services.notifications;
    if (!n) return;
    platform::LocalNotification reminder;
    reminder.title = Localization::Get("AppName");
    reminder.body = message;
    reminder.smallIcon = ICON;
    // Must use the same limit as RegisterChannel above: channels exist from API level 26 on, and
    // older devices get an empty id.
    const bool channels = apiLevel < 0 || apiLevel > 25;
    reminder.channelId = channels ? channelId : "";
    reminder.fireTime = _services.now() + delay;
    n->Schedule(reminder);
}

void NotificationManager::SetLocalNotifications() {
    if (!_services.notifications) return;
    const auto& texts = Texts();
    // Each reminder draws its own text, so one text can appear more than once in a series.
    for (TimeSpan delay : SeriesDelays(_services.now(), _services.localHour))
        ScheduleLocalNotification(delay,
                                  texts[Random::Range(0, static_cast<int>(texts.size()) - 1)]);
}

void NotificationManager::ClearAllNotifications() {
    if (_services.notifications) _services.notifications->CancelAll();
}

}  // namespace quill
