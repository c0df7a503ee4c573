/*
 * These tests check the engine's log through the file it writes, the path it reports and its
 * per-level counts. The log is shared static state, so a test that opens it closes it again. Each
 * test also silences stderr at its start and switches it back on at its end. Calls made while no
 * file is open still count, but leave no line behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "tests/engine/AppFixture.h"

namespace fs = std::filesystem;

namespace {

// Opens the file afresh on each call, so it sees just what has already left the log's own buffers.
// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(LogFile, LinesCarryLevelAndStreamedArgumentsOneLineEach) {
    std::string pattern = (fs::temp_directory_path() / "quill-log-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern holds the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "quillmoor.log";

    engine::Log::SetStderr(false);
    engine::LogInfo("before the file opens");
    ASSERT_TRUE(engine::Log::Open(file.string()));
    EXPECT_EQ(engine::Log::Path(), file.string());
    // The count runs on across the process, so the test compares a difference and earlier errors
    // do not matter.
    const unsigned long errorsBefore = engine::Log::Count(engine::LogLevel::Error);
    engine::LogInfo("Card count : ", 4);
    engine::LogWarning("slow frame ", 21.5, " ms");
    // The line break has to become a space ("two lines" below), or this one call would take up two
    // lines of the file.
    engine::LogError("two\nlines");
    EXPECT_NE(ReadAll(file).find("Card count : 4"), std::string::npos)
        << "lines reach the file at once";
    engine::Log::Close();
    engine::LogInfo("after close");
    engine::Log::SetStderr(true);

    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), errorsBefore + 1);
    const std::string text = ReadAll(file);
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) got.push_back(line);
    // Five messages were logged, but the one before Open and the one after Close must not be here,
    // which leaves three.
    ASSERT_EQ(got.size(), 3u) << text;
    EXPECT_NE(got[0].find(" INFO Card count : 4"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find(" WARNING slow frame 21.5 ms"), std::string::npos) << got[1];
    EXPECT_NE(got[2].find(" ERROR two lines"), std::string::npos) << got[2];
    fs::remove_all(pattern);
}

TEST(LogFile, OpeningAnImpossiblePathFailsAndLoggingGoesOn) {
    engine::Log::SetStderr(false);
    EXPECT_FALSE(engine::Log::Open("/nonexistent-folder/for/sure/q.log"));
    EXPECT_EQ(engine::Log::Path(), "");
    const unsigned long before = engine::Log::Count(engine::LogLevel::Info);
    engine::LogInfo("still logging");
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Info), before + 1);
    engine::Log::SetStderr(true);
}

TEST(LogFile, AnAppLogsToItsDataFolderAndHandsBackTheLogOpenBefore) {
    const fs::path before = quilltest::TestFolder("quill-log") / engine::Log::FILE_NAME;
    engine::Log::SetStderr(false);
    ASSERT_TRUE(engine::Log::Open(before.string()));
    {
        // The app switches the log to its own folder while it lives. When the block destroys it,
        // the earlier path must be back.
        auto app = enginetest::MakeApp(false);
        EXPECT_EQ(engine::Log::Path(),
                  (fs::path(app->DataFolder()) / engine::Log::FILE_NAME).string());
    }
    EXPECT_EQ(engine::Log::Path(), before.string());
    engine::Log::Close();
    { auto app = enginetest::MakeApp(false); }
    EXPECT_EQ(engine::Log::Path(), "") << "no log outlives the app that opened it";
    engine::Log::SetStderr(true);
}

TEST(LogFile, AnOversizedFileIsRotatedWhenOpened) {
    std::string pattern = (fs::temp_directory_path() / "quill-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / engine::Log::FILE_NAME;
    // One byte over the limit. The unnamed stream closes at the end of the statement, so the full
    // size is on disk before Open looks at it.
    std::ofstream(file) << std::string(engine::Log::ROTATE_BYTES + 1, 'x');

    engine::Log::SetStderr(false);
    ASSERT_TRUE(engine::Log::Open(file.string()));
    engine::LogInfo("fresh start");
    engine::Log::Close();
    engine::Log::SetStderr(true);

    EXPECT_EQ(fs::file_size(fs::path(pattern) / "quillmoor.log.old"),
              static_cast<std::uintmax_t>(engine::Log::ROTATE_BYTES + 1));
    // The old bytes moved away whole, so the new file holds little more than the one fresh line.
    EXPECT_LT(fs::file_size(file), 200u);
    fs::remove_all(pattern);
}

}  // namespace
