#pragma once
// Per-test scratch folders and loopback ports, shared by every suite.
//
//   auto dir = quilltest::TestFolder("quill-lobby");  // removed when the test ends
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quilltest {

namespace detail {

// Removes the folders made during a test once it has ended (fixtures torn
// down), so no test sees another's files and nothing is left in /tmp.
class FolderSweeper : public ::testing::EmptyTestEventListener {
  public:
    static FolderSweeper& Get() {
        static FolderSweeper* sweeper = [] {
            auto* s = new FolderSweeper;
            ::testing::UnitTest::GetInstance()->listeners().Append(s);  // gtest owns it
            return s;
        }();
        return *sweeper;
    }
    void Add(const std::filesystem::path& path) { _folders.push_back(path); }
    void OnTestEnd(const ::testing::TestInfo&) override { Sweep(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Sweep(); }

  private:
    void Sweep() {
        for (const auto& path : _folders) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        _folders.clear();
    }
    std::vector<std::filesystem::path> _folders;
};

}  // namespace detail

// A new empty folder under the system's temporary folder, removed when the
// running test ends.
inline std::filesystem::path TestFolder(const std::string& prefix = "quill-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "mkdtemp failed for " << pattern;
        return {};
    }
    detail::FolderSweeper::Get().Add(pattern);
    return pattern;
}

// A port on 127.0.0.1 the system just handed out, for a child process to bind.
inline int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

}  // namespace quilltest
