/*
 * Tests starting outside programs, and the rule for names that may become files. The launcher
 * tests run real child processes, so they poll with a time limit instead of expecting results at
 * once. Files in the throwaway folder show which arguments arrived, and /proc shows whether ended
 * children were collected.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/common/Launcher.h"
#include "platform/common/SafeName.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {
namespace fs = std::filesystem;

using SpawnLauncherTest = testing::PlatformTest;

// Arguments that a shell would act on reach the program as plain text.
TEST_F(SpawnLauncherTest, ArgumentsNeverPassThroughAShell) {
    // The child inherits the working directory, so touch creates its files in the test folder. The
    // old directory is restored before the assertion, which could leave the test early.
    fs::path before = fs::current_path();
    fs::current_path(folder);
    SpawnLauncher launcher;
    std::string error;
    bool started =
        launcher.Launch({"touch", "a; touch pwned", "$(touch pwned2)", "`touch pwned3`"}, error);
    fs::current_path(before);
    ASSERT_TRUE(started) << error;
    // Launch does not wait for the program. touch handles its arguments in order, so once the last
    // file exists the earlier ones do too; the wait is at most about 2 s.
    for (int i = 0; i < 200 && !fs::exists(folder / "`touch pwned3`"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(folder / "a; touch pwned"));
    EXPECT_TRUE(fs::exists(folder / "$(touch pwned2)"));
    EXPECT_TRUE(fs::exists(folder / "`touch pwned3`"));
    // These files would exist if a shell had run the embedded commands.
    for (const char* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE(fs::exists(folder / name)) << name;
}

TEST_F(SpawnLauncherTest, AMissingProgramIsAFailureValue) {
    SpawnLauncher launcher;
    std::string error;
    EXPECT_FALSE(launcher.Launch({"quillmoor-no-such-program"}, error));
    EXPECT_NE(error.find("quillmoor-no-such-program"), std::string::npos);
    EXPECT_FALSE(launcher.Launch({}, error));
}

// This process's children running a program, by state read from /proc the
// way ps does: still running, and ended but never waited for (zombies).
struct Children {
    int running = 0;
    int zombies = 0;
};

Children ChildrenRunning(const std::string& comm) {
    Children found;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc have purely numeric names; the rest are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A program name may itself contain brackets, so it runs from the first "(" to the last
        // ")". A process that ended since the listing gives empty text and is skipped.
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // State and parent id follow the name: "12 (sleep) Z 7" gives Z and 7.
        std::istringstream rest(text.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid != self || text.substr(open + 1, close - open - 1) != comm) continue;
        ++(state == "Z" ? found.zombies : found.running);
    }
    return found;
}

// The opener's children end at once; a game that runs for hours must not
// collect them as zombies until it happens to open the next page.
TEST_F(SpawnLauncherTest, EndedChildrenAreReapedWithoutAnotherLaunch) {
    SpawnLauncher launcher;
    std::string error;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(launcher.Launch({"sleep", "0.05"}, error)) << error;
    Children now = ChildrenRunning("sleep");
    // Waits up to about 5 s without launching again, so the launcher must collect the children
    // unprompted.
    for (int i = 0; i < 500 && (now.running > 0 || now.zombies > 0); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = ChildrenRunning("sleep");
    }
    EXPECT_EQ(now.running, 0);
    EXPECT_EQ(now.zombies, 0);
}

TEST(SafeFileStem, RefusesNamesThatLeaveOrHideInTheirFolder) {
    EXPECT_EQ(SafeFileStem("100012345678901"), std::optional<std::string>("100012345678901"));
    EXPECT_EQ(SafeFileStem("com.lumenfold.bingo-iap_1"),
              std::optional<std::string>("com.lumenfold.bingo-iap_1"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a b", "\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SafeFileStem(bad));
    }
    // Every character is allowed here, so the refusal is due to the length of 65 alone.
    EXPECT_FALSE(SafeFileStem(std::string(65, 'a')));
}

}  // namespace
}  // namespace quill::platform
