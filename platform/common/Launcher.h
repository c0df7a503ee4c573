#pragma once
// Starts a desktop program from an argument vector. There is no shell in
// between, so nothing in an argument is ever interpreted. Tests inject a
// recording launcher: no browser or mail program is ever really opened.
#include <string>
#include <vector>

namespace quill::platform {

class Launcher {
  public:
    virtual ~Launcher() = default;
    // argv[0] is looked up on PATH. False with error set when it could not
    // be started; the program's own exit status is not waited for.
    virtual bool Launch(const std::vector<std::string>& argv, std::string& error) = 0;
};

// posix_spawnp. A child is reaped as soon as it ends (SIGCHLD, for the pids
// this launcher started only), so none lingers as a zombie; the frame never
// waits for one.
class SpawnLauncher : public Launcher {
  public:
    ~SpawnLauncher() override;
    bool Launch(const std::vector<std::string>& argv, std::string& error) override;

  private:
    void Reap();
    std::vector<int> _children;
};

}  // namespace quill::platform
