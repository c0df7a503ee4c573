#pragma once
// Local notifications of the operating system, their channels and the
// permission to show them.
#include <functional>
#include <string>
#include <vector>

#include "common/util/DateTime.h"

namespace quill::platform {

enum class NotificationPermission { NotDetermined, Granted, Denied };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 4;  // the platform's scale; 4 is high
};

struct LocalNotification {
    std::string title;
    std::string body;
    std::string smallIcon;
    std::string channelId;
    DateTime fireTime;  // UTC instant
};

struct ScheduledNotification {
    int id = 0;
    LocalNotification notification;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;

    virtual void Initialize() = 0;
    virtual NotificationPermission Permission() const = 0;
    // The answer may come much later, or never; done may be empty.
    virtual void RequestPermission(std::function<void(NotificationPermission)> done) = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Returns the new notification's id (above 0), or 0 when it was refused
    // (an unregistered channel).
    virtual int Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAll() = 0;
    // Pending notifications, earliest first.
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;
};

}  // namespace quill::platform
