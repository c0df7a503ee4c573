#include "platform/common/Launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace quill::platform {
namespace {

// The children still to be reaped, in a table the SIGCHLD handler can read
// without locks: xdg-open ends within moments, and waiting for the next
// launch would leave it a zombie for as long as the game runs.
constexpr std::size_t SLOTS = 64;
std::array<std::atomic<pid_t>, SLOTS> gSlots{};

// Reaps only the pids in the table, so children other code waits for (the
// reminder's notify-send) keep their exit status for it.
void ReapSlots() {
    for (std::atomic<pid_t>& slot : gSlots) {
        pid_t pid = slot.load();
        if (pid <= 0) continue;
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) slot.compare_exchange_strong(pid, 0);
    }
}

void OnChildEnded(int) {
    const int saved = errno;
    ReapSlots();
    errno = saved;
}

void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        struct sigaction previous {};
        if (::sigaction(SIGCHLD, nullptr, &previous) == 0 && previous.sa_handler != SIG_DFL &&
            previous.sa_handler != SIG_IGN)
            return;  // someone else handles children: keep theirs, reap on launch
        action.sa_handler = OnChildEnded;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        ::sigaction(SIGCHLD, &action, nullptr);
    });
}

bool Remember(pid_t pid) {
    for (std::atomic<pid_t>& slot : gSlots) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return true;
    }
    return false;
}

}  // namespace

SpawnLauncher::~SpawnLauncher() {
    Reap();
}

void SpawnLauncher::Reap() {
    ReapSlots();
    std::erase_if(_children, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool SpawnLauncher::Launch(const std::vector<std::string>& argv, std::string& error) {
    InstallHandler();
    Reap();
    if (argv.empty() || argv[0].empty()) {
        error = "nothing to launch";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    if (Remember(pid)) {
        // It may have ended before it was in the table, with no signal left
        // to come.
        ReapSlots();
    } else {
        _children.push_back(pid);
    }
    return true;
}

}  // namespace quill::platform
