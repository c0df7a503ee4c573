#pragma once
// Desktop local notifications: the schedule, the channels and the permission
// live in "notifications.json" in the platform folder (rewritten atomically
// on every change), so what a run scheduled can be checked after it ends.
// The desktop shows none of them; the permission is granted when asked.
#include <memory>

#include "platform/common/ServiceContext.h"
#include "platform/notify/LocalNotifications.h"

namespace quill::platform {

class DesktopNotifications : public LocalNotifications {
  public:
    static constexpr const char* FILE_NAME = "notifications.json";

    explicit DesktopNotifications(ServiceContext context);

    void Initialize() override;
    NotificationPermission Permission() const override { return _permission; }
    void RequestPermission(std::function<void(NotificationPermission)> done) override;
    void RegisterChannel(const NotificationChannel& channel) override;
    int Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
    // Drops the given ids (reminders already shown); unknown ids are ignored.
    void Remove(const std::vector<int>& ids);
    std::vector<ScheduledNotification> Scheduled() const override { return _scheduled; }
    std::vector<NotificationChannel> Channels() const { return _channels; }

  private:
    void Load();
    void Save() const;

    ServiceContext _ctx;
    NotificationPermission _permission = NotificationPermission::NotDetermined;
    std::vector<NotificationChannel> _channels;
    std::vector<ScheduledNotification> _scheduled;
    int _nextId = 1;
    bool _loaded = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
