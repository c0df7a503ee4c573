/*
 * Reads and replaces whole files through raw POSIX calls and reports trouble as text built from
 * errno. A read loops until end of file; a write passes through create, write, fsync, close,
 * rename and a folder fsync, and that order matters: the data must be on disk before the new name
 * points to it.
 */
#include "engine/prefs/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace engine {
namespace {

// Must run before any other call that can change errno.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// "prefs.txt" gives ".", "/prefs.txt" gives "/", and "/a/prefs.txt" gives "/a".
std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

AtomicFile::ReadResult AtomicFile::Read(const std::string& path, std::string& bytes,
                                        std::string& error) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = Errno("open " + path);
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Errno("read " + path);
            ::close(fd);
            // Drops the part already read, so a failed read never hands back half a file.
            bytes.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool AtomicFile::Write(const std::string& path, const std::string& bytes, std::string& error) {
    // A random suffix keeps two processes on one data folder from sharing a
    // temporary file.
    std::random_device random;
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());

    // O_EXCL makes an already existing name an error instead of writing into someone else's file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Errno("create " + temp);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // The message is built first because close and unlink may overwrite errno.
        error = Errno(what);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so each round continues at the first unwritten
        // byte.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write " + temp);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("fsync " + temp);
    // Does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = Errno("close " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = Errno("rename to " + path);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lives in the folder; without this a power cut can undo it.
    int dir = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a folder that cannot be opened does not
    // fail the write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
