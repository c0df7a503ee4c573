#pragma once
// One running game per data folder. Two games writing one preference file and
// one pending-purchase list would undo each other's work, so a second start on
// the same folder is turned away.
//
// The lock is an flock on a file in the folder: the kernel drops it when the
// process ends however it ends, so a killed game never blocks the next start.
#include <string>

namespace engine {

class InstanceLock {
  public:
    static constexpr const char* FILE_NAME = "quillmoor.lock";

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    ~InstanceLock();

    enum class Outcome { Acquired, HeldByOther, Failed };
    // Takes the folder's lock without waiting. HeldByOther when another
    // process has it; Failed (error set) when the file cannot be opened.
    Outcome Acquire(const std::string& folder, std::string& error);
    bool Held() const { return _fd >= 0; }
    void Release();

  private:
    int _fd = -1;
};

}  // namespace engine
