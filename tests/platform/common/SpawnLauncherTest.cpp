#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
    fs::path before = fs::current_path();
    fs::current_path(folder);
    SpawnLauncher launcher;
    std::string error;
    bool started =
        launcher.Launch({"touch", "a; touch pwned", "$(touch pwned2)", "`touch pwned3`"}, error);
    fs::current_path(before);
    ASSERT_TRUE(started) << error;
    for (int i = 0; i < 200 && !fs::exists(folder / "`touch pwned3`"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(folder / "a; touch pwned"));
    EXPECT_TRUE(fs::exists(folder / "$(touch pwned2)"));
    EXPECT_TRUE(fs::exists(folder / "`touch pwned3`"));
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

TEST(SafeFileStem, RefusesNamesThatLeaveOrHideInTheirFolder) {
    EXPECT_EQ(SafeFileStem("100012345678901"), std::optional<std::string>("100012345678901"));
    EXPECT_EQ(SafeFileStem("com.lumenfold.bingo-iap_1"),
              std::optional<std::string>("com.lumenfold.bingo-iap_1"));
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", ".hidden", "a b", "\x01"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SafeFileStem(bad));
    }
    EXPECT_FALSE(SafeFileStem(std::string(65, 'a')));
}

}  // namespace
}  // namespace quill::platform
