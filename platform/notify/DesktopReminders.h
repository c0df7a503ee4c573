#pragma once
// The desktop has no notification centre that fires at a set time, so a
// short run of the game ("quillmoor --remind", started at log-in and by a
// user timer) shows the reminders that have come due and drops them from the
// schedule, so each is shown once.
#include <functional>
#include <string>
#include <vector>

#include "common/util/DateTime.h"

namespace quill::platform {

// Runs a program from an argument vector (no shell) and waits for it; true
// when it ran and exited 0.
using ProgramRunner = std::function<bool(const std::vector<std::string>& argv)>;

// posix_spawnp and waitpid.
bool RunAndWait(const std::vector<std::string>& argv);

struct RemindersShown {
    int shown = 0;   // through the notification service
    int logged = 0;  // no service answered: written to the log instead
};

// Shows every reminder of "<dataFolder>/platform/notifications.json" whose
// time is not after `now` with notify-send, oldest first. When the service is
// missing (notify-send absent or failing) the rest are logged. Either way the
// due reminders leave the schedule.
RemindersShown ShowDueReminders(const std::string& dataFolder, DateTime now,
                                const ProgramRunner& run = RunAndWait);

}  // namespace quill::platform
