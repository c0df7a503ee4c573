#include "platform/common/Launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace quill::platform {

SpawnLauncher::~SpawnLauncher() {
    Reap();
}

void SpawnLauncher::Reap() {
    std::erase_if(_children, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool SpawnLauncher::Launch(const std::vector<std::string>& argv, std::string& error) {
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
    _children.push_back(pid);
    return true;
}

}  // namespace quill::platform
