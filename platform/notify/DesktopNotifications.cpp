/*
 * Keeps notification permission, channels and a schedule in memory, mirrored in one JSON file. The
 * public methods load that file on first use, work on the lists, and write the whole state back
 * when they change it. The schedule stays ordered by fire time, which Schedule maintains on
 * insertion and loading takes over from the file.
 */
#include "platform/notify/DesktopNotifications.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "platform/common/JsonRead.h"

namespace quill::platform {
namespace {

using nlohmann::ordered_json;

// NotDetermined leaves the switch and shares the final return, which also covers a value outside
// the enumeration.
const char* PermissionText(NotificationPermission p) {
    switch (p) {
        case NotificationPermission::Granted:
            return "granted";
        case NotificationPermission::Denied:
            return "denied";
        case NotificationPermission::NotDetermined:
            break;
    }
    return "notDetermined";
}

// Reverses PermissionText. Missing or unknown text counts as undecided, so the next permission
// request can still settle it.
NotificationPermission PermissionOf(const std::string& text) {
    if (text == "granted") return NotificationPermission::Granted;
    if (text == "denied") return NotificationPermission::Denied;
    return NotificationPermission::NotDetermined;
}

}  // namespace

DesktopNotifications::DesktopNotifications(ServiceContext context) : _ctx(std::move(context)) {}

// Must run before a change is made: Save writes the full state, so saving without loading first
// would replace the stored channels and schedule with near-empty lists.
void DesktopNotifications::Initialize() {
    if (!_loaded) Load();
}

void DesktopNotifications::Load() {
    // Set before the read, so a missing or unreadable file is not tried again and later calls
    // can't load over changes made in memory.
    _loaded = true;
    std::string bytes, error;
    auto read = engine::AtomicFile::Read(_ctx.PathOf(FILE_NAME), bytes, error);
    if (read != engine::AtomicFile::ReadResult::Ok) return;
    auto doc = ordered_json::parse(bytes, nullptr, false);
    if (!doc.is_object()) {
        engine::LogWarning("Notification schedule unreadable; starting empty");
        return;
    }
    _permission = PermissionOf(JsonText(doc, "permission"));
    if (auto it = doc.find("channels"); it != doc.end() && it->is_array()) {
        for (const auto& c : *it)
            _channels.push_back({JsonText(c, "id"), JsonText(c, "name"), JsonText(c, "description"),
                                 static_cast<int>(JsonInt(c, "importance", 4))});
    }
    if (auto it = doc.find("scheduled"); it != doc.end() && it->is_array()) {
        for (const auto& n : *it) {
            auto fire = ParseDateTime(JsonText(n, "fireTime"));
            int id = static_cast<int>(JsonInt(n, "id"));
            // An entry needs a readable time and a positive id; 0 is what Schedule returns for a
            // refusal, so it can't name a notification.
            if (!fire || id <= 0) continue;
            // Appended in file order without sorting, which relies on Save having written the list
            // in fire-time order.
            _scheduled.push_back({id,
                                  {JsonText(n, "title"), JsonText(n, "body"),
                                   JsonText(n, "smallIcon"), JsonText(n, "channelId"), *fire}});
            // The counter is not saved, so it is rebuilt to lie above each loaded id: entries 3
            // and 7 make the next one at least 8.
            _nextId = std::max(_nextId, id + 1);
        }
    }
}

// Writes everything each time, in the shape Load reads. A failed write is logged and the state in
// memory stays as it is.
void DesktopNotifications::Save() const {
    ordered_json channels = ordered_json::array(), scheduled = ordered_json::array();
    for (const auto& c : _channels)
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"description", c.description},
                            {"importance", c.importance}});
    for (const auto& s : _scheduled)
        scheduled.push_back({{"id", s.id},
                             {"channelId", s.notification.channelId},
                             {"fireTime", FormatDateTime(s.notification.fireTime)},
                             {"title", s.notification.title},
                             {"body", s.notification.body},
                             {"smallIcon", s.notification.smallIcon}});
    ordered_json doc = {{"permission", PermissionText(_permission)},
                        {"channels", channels},
                        {"scheduled", scheduled}};
    std::string error;
    if (!engine::AtomicFile::Write(_ctx.PathOf(FILE_NAME), doc.dump(2) + "\n", error))
        engine::LogError("Notification schedule not saved: ", error);
}

void DesktopNotifications::RequestPermission(std::function<void(NotificationPermission)> done) {
    Initialize();
    // Only an undecided permission becomes granted; a "denied" read from the file stays denied.
    if (_permission == NotificationPermission::NotDetermined) {
        _permission = NotificationPermission::Granted;
        Save();
    }
    if (done)
        _ctx.Post(
            0, [this, done = std::move(done)] { done(_permission); }, _alive);
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    Initialize();
    // Registering an id again replaces the old channel instead of adding a duplicate, and moves it
    // to the end.
    std::erase_if(_channels, [&](const NotificationChannel& c) { return c.id == channel.id; });
    _channels.push_back(channel);
    Save();
}

// Returns the new positive id, or 0 when the named channel isn't registered; a refusal uses up no
// id and saves nothing.
int DesktopNotifications::Schedule(const LocalNotification& notification) {
    Initialize();
    // Without a channel id the platform's default channel takes it.
    bool known = notification.channelId.empty() ||
                 std::any_of(_channels.begin(), _channels.end(),
                             [&](const auto& c) { return c.id == notification.channelId; });
    if (!known) {
        engine::LogWarning("Notification refused: no channel ", notification.channelId);
        return 0;
    }
    ScheduledNotification s{_nextId++, notification};
    // Finds the first entry with a later time, so equal times keep the order they were scheduled
    // in: with 10:00 (id 1) and 12:00 (id 2), a new 10:00 (id 3) gives 1, 3, 2. The binary search
    // needs the list already sorted.
    auto at =
        std::upper_bound(_scheduled.begin(), _scheduled.end(), s, [](const auto& a, const auto& b) {
            return a.notification.fireTime < b.notification.fireTime;
        });
    _scheduled.insert(at, s);
    Save();
    return s.id;
}

void DesktopNotifications::CancelAll() {
    Initialize();
    // The id counter carries on, so ids from before the clearing are not handed out again in this
    // run.
    _scheduled.clear();
    Save();
}

void DesktopNotifications::Remove(const std::vector<int>& ids) {
    Initialize();
    auto gone = std::erase_if(_scheduled, [&](const ScheduledNotification& s) {
        return std::find(ids.begin(), ids.end(), s.id) != ids.end();
    });
    // Ids that aren't scheduled are ignored, and the file is rewritten only if something was
    // removed.
    if (gone > 0) Save();
}

}  // namespace quill::platform
