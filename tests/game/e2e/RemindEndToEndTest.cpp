// The real game writes its reminder series at start-up; a later
// "quillmoor --remind" shows the ones that have come due through
// notify-send, once each.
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
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/util/DateTime.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using e2e::Occurrences;
using e2e::ReadText;

// Runs the built game as child processes on a throwaway data folder and judges them by the files
// they leave behind. StartUp launches the game headless, waits for its log to show that scheduling
// is done and kills it; Remind runs it with --remind and returns its exit status. The link between
// the two is the schedule file under the data folder, so StartUp has to come before Remind or
// Scheduled. A small script named notify-send appends what it is given to the file "shown", where
// the test counts the notifications.
class RemindEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Game())) << Game() << " is missing: build quillmoor first";
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/quill-remind.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        data = dir / "game-data";
        bin = dir / "bin";
        fs::create_directories(bin);
        // Stands in for the desktop's notify-send: one line per argument.
        std::ofstream(bin / "notify-send")
            << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" << (dir / "shown").string()
            << "'; done\necho --- >> '" << (dir / "shown").string() << "'\n";
        // Without the execute bit the script could not be started, and the run would look like one
        // with no notification service.
        fs::permissions(bin / "notify-send", fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    static std::string Game() { return std::string(QUILL_BUILD_DIR) + "/bin/quillmoor"; }
    fs::path Schedule() const { return data / "platform" / "notifications.json"; }

    // Starts the game headless and kills it once start-up has scheduled.
    void StartUp(int launch) {
        const std::string out = (dir / "game.out").string();
        // This fixture starts no server on that port, so start-up has to get as far as scheduling
        // without an answer.
        const std::string server = "http://127.0.0.1:" + std::to_string(quilltest::FreePort());
        pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr))
                _exit(126);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const std::string dataDir = data.string();
            execl(Game().c_str(), Game().c_str(), "--headless", "--data-dir", dataDir.c_str(),
                  "--server", server.c_str(), static_cast<char*>(nullptr));
            // _exit leaves the forked copy of the test process without running its exit handlers
            // or flushing its copied buffers. Status 127 means the exec failed, 126 that the
            // output could not be redirected.
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + 60s;
        bool reached = false;
        int status = 0;
        while (!reached && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            // The count runs over the whole log, which both launches share: StartUp(2) goes on
            // waiting while just the first launch's line is there. Callers must therefore number
            // their launches from 1 without gaps.
            reached = Occurrences(ReadText(data / "quillmoor.log"), "NotificationManager Loaded") ==
                      launch;
            if (!reached) std::this_thread::sleep_for(5ms);
        }
        // SIGKILL cannot be handled, so the game writes nothing on its way out and the schedule on
        // disk is what start-up itself had saved.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // A failed ASSERT returns from this helper alone; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(reached) << "start-up never scheduled:\n" << ReadText(out);
    }

    // quillmoor --remind with `path` as PATH; its exit status.
    int Remind(const std::string& path) {
        const std::string out = (dir / "remind.out").string();
        pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr))
                _exit(126);
            // execl takes a full path and does not search PATH, so this affects what the game can
            // find, not how the game is found.
            setenv("PATH", path.c_str(), 1);
            const std::string dataDir = data.string();
            execl(Game().c_str(), Game().c_str(), "--remind", "--data-dir", dataDir.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal has no exit status; -1 keeps it apart from the 0 to 255 a normal exit
        // can give.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    nlohmann::json Scheduled() const {
        // With exceptions off, a missing or broken file parses to a discarded value, which is no
        // object and so counts as an empty series.
        auto doc = nlohmann::json::parse(ReadText(Schedule()), nullptr, false);
        return doc.is_object() ? doc["scheduled"] : nlohmann::json::array();
    }

    fs::path dir, data, bin;
};

TEST_F(RemindEndToEndTest, StartUpReplacesTheSeriesAndRemindShowsEachDueOneOnce) {
    ASSERT_NO_FATAL_FAILURE(StartUp(1));
    auto first = Scheduled();
    ASSERT_GE(first.size(), 9u);
    ASSERT_LE(first.size(), 11u);
    std::set<int> firstIds;
    for (const auto& s : first) firstIds.insert(s["id"].get<int>());

    ASSERT_NO_FATAL_FAILURE(StartUp(2));
    auto series = Scheduled();
    ASSERT_GE(series.size(), 9u);
    ASSERT_LE(series.size(), 11u);
    // No id of the first series may come back: together with the upper bound on the size this
    // shows a replacement, not an addition.
    for (const auto& s : series) EXPECT_FALSE(firstIds.count(s["id"].get<int>())) << s.dump();

    // Two days pass: the first two reminders have come due.
    auto doc = nlohmann::json::parse(ReadText(Schedule()));
    const std::string past = FormatDateTime(UtcNow() - 1h);
    doc["scheduled"][0]["fireTime"] = past;
    doc["scheduled"][1]["fireTime"] = past;
    const std::string firstBody = doc["scheduled"][0]["body"];
    // The temporary stream is closed at the end of this statement, so the edited schedule is
    // complete on disk before Remind starts.
    std::ofstream(Schedule()) << doc.dump(2);

    // bin stands first so that the script is found ahead of an installed notify-send.
    const std::string path = bin.string() + ":/usr/bin:/bin";
    EXPECT_EQ(Remind(path), 0);
    const std::string shown = ReadText(dir / "shown");
    // The script writes one "---" after each call, so two of them mean two notifications.
    EXPECT_EQ(Occurrences(shown, "---"), 2) << shown;
    EXPECT_NE(shown.find("Quillmoor\n" + firstBody + "\n---"), std::string::npos) << shown;
    // Shown reminders leave the schedule: a series of 10 has 8 left.
    EXPECT_EQ(Scheduled().size(), series.size() - 2);

    EXPECT_EQ(Remind(path), 0);
    EXPECT_EQ(Occurrences(ReadText(dir / "shown"), "---"), 2) << "shown again";

    // No notification service at all: the due one is logged, the run still succeeds.
    doc = nlohmann::json::parse(ReadText(Schedule()));
    doc["scheduled"][0]["fireTime"] = past;
    std::ofstream(Schedule()) << doc.dump(2);
    // A PATH naming a folder that was never created makes the lookup of notify-send fail.
    EXPECT_EQ(Remind((dir / "nothing-here").string()), 0);
    EXPECT_NE(ReadText(dir / "remind.out").find("Reminder due"), std::string::npos)
        << ReadText(dir / "remind.out");
    EXPECT_EQ(Occurrences(ReadText(dir / "shown"), "---"), 2);
}

}  // namespace
}  // namespace quill
