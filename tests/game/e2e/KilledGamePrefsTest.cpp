// The real game, killed the way a phone kills it: SIGKILL right after
// start-up, no clean exit. What start-up stored must be there on the next
// launch.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/records/PrefKeys.h"
#include "engine/prefs/FilePreferenceStore.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

using e2e::Occurrences;
using e2e::ReadText;

// Starts the built game several times on one temporary data folder, killing it with SIGKILL each
// time, and checks that the launch count and first-open marker reached disk anyway. LaunchAndKill
// forks the game and polls its log to pick the moment of the kill; the test body then reads the
// preference file left behind. The launches share the folder and must be numbered 1, 2, 3 in
// order, because the log is matched against that number.
class KilledGamePrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Game()))
            << Game() << " is missing: build the quillmoor target first";
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/quill-killed.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        data = dir / "game-data";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    static std::string Game() { return std::string(QUILL_BUILD_DIR) + "/bin/quillmoor"; }

    // Starts the game headless and kills it once start-up has logged that the
    // remote configuration began (the launch was counted frames before, the
    // first-open marker just before). False if it never got there.
    bool LaunchAndKill(int launch, const std::string& serverUrl) {
        const std::string out = (dir / ("game" + std::to_string(launch) + ".out")).string();
        pid_t pid = fork();
        if (pid == 0) {
            // Opening with "w" empties the file; stderr then appends to it instead of truncating
            // it again.
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr))
                _exit(126);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string dataDir = data.string();
            execl(Game().c_str(), Game().c_str(), "--headless", "--data-dir", dataDir.c_str(),
                  "--server", serverUrl.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit keeps the forked copy from running the test
            // program's exit handlers.
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool reached = false;
        int status = 0;
        while (!reached && std::chrono::steady_clock::now() < end) {
            // A match means the child is already reaped, so return before the kill below: its pid
            // may belong to another process by then.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ADD_FAILURE() << "the game ended by itself:\n" << ReadText(out);
                return false;
            }
            // The log carries over between launches: on launch 2 the first launch's line already
            // gives 1, so the wait goes on until the count is 2.
            reached =
                Occurrences(ReadText(data / "quillmoor.log"), "ConfigManager Load Begin") == launch;
            if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        // Waiting ensures the process is gone before its files are read or the next launch uses
        // the folder.
        waitpid(pid, &status, 0);
        if (!reached)
            ADD_FAILURE() << "start-up never began the remote configuration:\n" << ReadText(out);
        return reached;
    }

    fs::path dir, data;
};

TEST_F(KilledGamePrefsTest, LaunchCountAndFirstOpenSurviveAKillAfterStartUp) {
    const std::string server = "http://127.0.0.1:" + std::to_string(quilltest::FreePort());
    std::string firstOpen;
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        ASSERT_TRUE(LaunchAndKill(launch, server));
        engine::FilePreferenceStore prefs((data / engine::FilePreferenceStore::FILE_NAME).string());
        EXPECT_EQ(prefs.GetInt(PrefKeys::LAUNCH_COUNT, 0), launch);
        if (launch == 1) firstOpen = prefs.GetString(PrefKeys::FIRST_OPEN, "");
        EXPECT_FALSE(firstOpen.empty());
        // Trivially true on launch 1; launches 2 and 3 compare against the value kept from the
        // first.
        EXPECT_EQ(prefs.GetString(PrefKeys::FIRST_OPEN, ""), firstOpen)
            << "the first-open marker moved";
    }
    const std::string analytics = ReadText(data / "platform" / "analytics.jsonl");
    EXPECT_EQ(Occurrences(analytics, R"("userProperty":"FirstOpenDate")"), 1) << analytics;
}

}  // namespace
}  // namespace quill
