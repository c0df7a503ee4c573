/*
 * Appends JSON objects to a report file, opening and closing it for each line so no descriptor is
 * held between calls.
 */
#include "platform/common/JsonLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log/Log.h"

namespace quill::platform {

bool JsonLines::Append(const nlohmann::ordered_json& line, std::string& error) const {
    std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // O_APPEND places the write at the current end of the file; a file created here is readable
    // and writable by its owner only.
    int fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + _path + ": " + std::strerror(errno);
        return false;
    }
    ssize_t n = ::write(fd, text.data(), text.size());
    bool whole = n == static_cast<ssize_t>(text.size());
    if (!whole) error = "short write to " + _path;
    // A close failure is reported only after a whole write, so it cannot replace the short-write
    // message.
    if (::close(fd) != 0 && whole) {
        error = "cannot close " + _path;
        return false;
    }
    return whole;
}

void JsonLines::AppendOrLog(const nlohmann::ordered_json& line) const {
    std::string error;
    if (!Append(line, error)) engine::LogError("Platform report lost: ", error);
}

}  // namespace quill::platform
