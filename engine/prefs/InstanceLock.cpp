/*
 * Holds an flock through one open descriptor, which is -1 whenever no lock is held. Moving hands
 * the descriptor over, so exactly one object releases it.
 */
#include "engine/prefs/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/prefs/DataFolder.h"

namespace engine {

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        Release();
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::Outcome InstanceLock::Acquire(const std::string& folder, std::string& error) {
    // An flock belongs to the open file, so a second open would conflict even with this object's
    // own lock. A failed Acquire therefore also leaves any earlier lock released.
    Release();
    const std::string path = DataFolder::Join(folder, FILE_NAME);
    // Close-on-exec: a browser started from the game must not keep the lock
    // after the game has gone.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno before it is examined.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return Outcome::HeldByOther;
        error = "cannot lock " + path + ": " + std::strerror(code);
        return Outcome::Failed;
    }
    // Stored only once the lock is taken, so Held() never reports a file that is merely open.
    _fd = fd;
    return Outcome::Acquired;
}

void InstanceLock::Release() {
    if (_fd < 0) return;
    ::flock(_fd, LOCK_UN);
    ::close(_fd);
    _fd = -1;
}

}  // namespace engine
