// The real game on a desktop: one game per data folder, a quiet terminal, and
// a returning guest who is not asked to sign in again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/InstanceLock.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using e2e::Occurrences;
using e2e::ReadText;
using e2e::Tail;

class DesktopMannersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(e2e::Bin("quillmoor"))) << "build the quillmoor target first";
        dir = quilltest::TestFolder("quill-desktop").string();
        data = (fs::path(dir) / "game-data").string();
        // Nothing listens there: the game runs on without a server.
        noServer = "http://127.0.0.1:" + std::to_string(quilltest::FreePort());
    }
    void TearDown() override {
        for (pid_t pid : running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    struct Run {
        int code = 0;
        std::string out, err;
    };

    pid_t Start(const std::vector<std::string>& extra, const std::string& name) {
        std::vector<std::string> args = {e2e::Bin("quillmoor"), "--headless", "--data-dir", data};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::Spawn(args, dir + "/" + name + ".out", dir + "/" + name + ".err",
                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    }

    Run StartAndWait(const std::vector<std::string>& extra, const std::string& name,
                     double seconds = 120) {
        const int code = e2e::WaitExit(Start(extra, name), seconds);
        return {code, ReadText(dir + "/" + name + ".out"), ReadText(dir + "/" + name + ".err")};
    }

    // Whether some process holds the data folder's lock (tried, not taken).
    bool FolderLocked() const {
        int fd = ::open((fs::path(data) / engine::InstanceLock::FILE_NAME).c_str(), O_RDWR);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    std::string dir, data, noServer;
    std::vector<pid_t> running;
};

TEST_F(DesktopMannersTest, ASecondGameOnOneFolderIsTurnedAwayAndAKilledOneBlocksNothing) {
    pid_t first = Start({"--server", noServer}, "first");
    running.push_back(first);
    for (int i = 0; i < 1500 && !FolderLocked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(FolderLocked()) << Tail(ReadText(dir + "/first.err"));

    Run second = StartAndWait({"--server", noServer, "--run-for", "1"}, "second", 60);
    EXPECT_NE(second.code, 0);
    EXPECT_NE(second.code, -1) << "the second game ran on instead of stopping";
    EXPECT_NE(second.err.find("already running with the data folder " + data), std::string::npos)
        << second.err;
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first game must run on";

    // Killed the hard way, the first game leaves its lock file but no lock.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    running.clear();
    Run third = StartAndWait({"--server", noServer, "--run-for", "1"}, "third", 60);
    EXPECT_EQ(third.code, 0) << Tail(third.err);

    // Another folder is another game.
    const std::string other = dir + "/other-data";
    pid_t again = Start({"--server", noServer}, "again");
    running.push_back(again);
    for (int i = 0; i < 1500 && !FolderLocked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Run beside =
        StartAndWait({"--data-dir", other, "--server", noServer, "--run-for", "1"}, "beside", 60);
    EXPECT_EQ(beside.code, 0) << Tail(beside.err);
}

TEST_F(DesktopMannersTest, TheTerminalShowsWarningsAndVerboseAddsTheInfoLines) {
    // Login without a server: its failure is an error the player should see.
    Run quiet = StartAndWait({"--server", noServer, "--run-for", "8"}, "quiet");
    ASSERT_EQ(quiet.code, 0) << Tail(quiet.err);
    const std::string log = ReadText(fs::path(data) / "quillmoor.log");
    EXPECT_GT(Occurrences(log, " INFO "), 10) << "the log file keeps every line";
    EXPECT_EQ(Occurrences(quiet.err, " INFO "), 0) << Tail(quiet.err);
    EXPECT_GT(Occurrences(quiet.err, " ERROR ") + Occurrences(quiet.err, " WARNING "), 0)
        << Tail(log);

    Run verbose = StartAndWait({"--server", noServer, "--run-for", "8", "--verbose"}, "verbose");
    ASSERT_EQ(verbose.code, 0) << Tail(verbose.err);
    EXPECT_GT(Occurrences(verbose.err, " INFO scene Scene_Login"), 0) << Tail(verbose.err);
}

TEST_F(DesktopMannersTest, AReturningGuestGoesToTheLobbyWithoutPressingTheButton) {
    e2e::LocalServer server;
    ASSERT_TRUE(server.Start(dir)) << server.Log();
    const std::vector<std::string> game = {"--server", server.url, "--dev-secrets", server.secrets};

    // First start: the bot presses PLAY AS GUEST.
    std::vector<std::string> bot = game;
    bot.insert(bot.end(), {"--autoplay", "--autoplay-stop-in-lobby", "--run-for", "600"});
    Run first = StartAndWait(bot, "first", 240);
    ASSERT_EQ(first.code, 0) << Tail(first.out) << Tail(first.err);
    const std::string log = ReadText(fs::path(data) / "quillmoor.log");
    ASSERT_EQ(Occurrences(log, "Autoplay: login as a guest"), 1) << Tail(log);

    // Second start: nobody presses anything. Headless game time runs far
    // ahead of the server's answers, so watch the log rather than the clock.
    pid_t second = Start(game, "second");
    running.push_back(second);
    std::string after;
    for (int i = 0; i < 3000 && Occurrences(after, "scene Scene_Lobby") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        after = ReadText(fs::path(data) / "quillmoor.log").substr(log.size());
    }
    EXPECT_EQ(Occurrences(after, "scene Scene_Lobby"), 1) << Tail(after);
    EXPECT_EQ(Occurrences(after, "Autoplay: login as a guest"), 0);
    // A start that goes well says nothing on the terminal.
    EXPECT_EQ(ReadText(dir + "/second.err"), "");
    // The same guest account both times.
    EXPECT_EQ(Occurrences(server.Log(), "POST /User/login user=1 "), 2) << Tail(server.Log());
}

}  // namespace
}  // namespace quill
