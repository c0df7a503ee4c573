/*
 * Opens the kept schedule, hands each due reminder to the given runner as a notify-send command,
 * and counts what was shown and what went to the log. The due ids are gathered during the walk and
 * removed in one call after it, whatever became of each. RunAndWait is the default runner; a
 * caller may pass another to ShowDueReminders.
 */
#include "platform/notify/DesktopReminders.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "engine/log/Log.h"
#include "platform/Platform.h"
#include "platform/notify/DesktopNotifications.h"

extern char** environ;

namespace quill::platform {

bool RunAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument list must end in a null pointer; the others point into argv's strings, which
    // outlive the call.
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait before the child has ended, so wait again.
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

RemindersShown ShowDueReminders(const std::string& dataFolder, DateTime now,
                                const ProgramRunner& run) {
    RemindersShown result;
    ServiceContext ctx;
    ctx.folder = (std::filesystem::path(dataFolder) / Platform::FOLDER_NAME).string();
    if (!std::filesystem::exists(ctx.PathOf(DesktopNotifications::FILE_NAME))) return result;
    DesktopNotifications notifications(ctx);
    notifications.Initialize();

    std::vector<int> due;
    bool serviceAnswers = true;
    for (const ScheduledNotification& s : notifications.Scheduled()) {
        const LocalNotification& n = s.notification;
        if (n.fireTime > now) break;  // earliest first
        due.push_back(s.id);
        // One failure stops further tries in this run: with three due and the second failing,
        // shown is 1 and logged is 2.
        if (serviceAnswers) {
            serviceAnswers = run({"notify-send", "--app-name=" + n.title, "--urgency=normal",
                                  "--icon=" + n.smallIcon, n.title, n.body});
            if (serviceAnswers) {
                ++result.shown;
                engine::LogInfo("Reminder shown: ", n.body);
                continue;
            }
            engine::LogWarning("No desktop notification service; reminders go to the log");
        }
        ++result.logged;
        engine::LogInfo("Reminder due ", FormatDateTime(n.fireTime), ": ", n.title, " - ", n.body);
    }
    notifications.Remove(due);
    return result;
}

}  // namespace quill::platform
