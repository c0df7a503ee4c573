// The practice round against the real server: a new guest is offered it, the
// road bot plays it through the input path and goes on with the road, and
// the server marks the account once. A finish the server never heard of is
// kept on the device and told at the next start.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"
#include "game/round/tutorial/TutorialReportStore.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TutorialEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        dir = quilltest::TestFolder("quill-tutorial-e2e");
        ASSERT_TRUE(server.Start(dir.string())) << server.Log();
    }
    void TearDown() override {
        server.Stop();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        curl_global_cleanup();
    }

    struct Run {
        int code;
        std::string out, err;
    };
    Run Game(const fs::path& data, std::vector<std::string> extra) {
        std::vector<std::string> args = {e2e::Bin("quillmoor"),
                                         "--headless",
                                         "--data-dir",
                                         data.string(),
                                         "--server",
                                         server.url,
                                         "--dev-secrets",
                                         server.secrets,
                                         "--autoplay",
                                         "--seed",
                                         "5",
                                         "--run-for",
                                         "3000"};
        args.insert(args.end(), extra.begin(), extra.end());
        ++runs;
        const std::string out = (dir / ("game" + std::to_string(runs) + ".out")).string();
        const std::string err = (dir / ("game" + std::to_string(runs) + ".err")).string();
        pid_t game = e2e::Spawn(args, out, err,
                                {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        const int code = e2e::WaitExit(game, 240);
        return {code, e2e::ReadText(out), e2e::ReadText(err)};
    }

    // How often the server was asked to mark the tutorial finished.
    int Reports() const { return e2e::Occurrences(server.Log(), api::FINISH_TUTORIAL); }

    // The account of the device, as the server's login answer gives it.
    json ServerUser(const fs::path& data) {
        std::string id = e2e::ReadText(data / "device_id");
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        api::RequestContext ctx;
        ctx.deviceId = api::NormalizeDeviceId(id);
        ctx.appVersion = "1.0.0";
        json answer =
            e2e::Post(server.url + api::LOGIN, api::Login(ctx, LoginProvider::Guest, "").Params());
        if (!answer.is_object() || !answer.contains("user")) {
            ADD_FAILURE() << "login answer: " << answer.dump();
            return json::object();
        }
        return answer["user"];
    }

    static std::string Why(const Run& r) { return e2e::Tail(r.out) + "\n" + e2e::Tail(r.err); }

    fs::path dir;
    e2e::LocalServer server;
    int runs = 0;
};

TEST_F(TutorialEndToEndTest, ANewGuestPlaysThePracticeRoundAndTheServerMarksItOnce) {
    const fs::path data = dir / "phone";
    const Run first = Game(data, {"--autoplay-rounds", "1"});
    ASSERT_EQ(first.code, 0) << Why(first);
    EXPECT_EQ(e2e::Occurrences(first.out, "autoplay: tutorial offered, accepted"), 1) << first.out;
    // Every step pressed where the hand pointed, in order, then the road went on.
    std::size_t at = 0;
    for (int step = 1; step <= 6; ++step) {
        at = first.out.find("autoplay: tutorial step " + std::to_string(step) + ",", at);
        ASSERT_NE(at, std::string::npos) << "step " << step << ":\n" << first.out;
    }
    EXPECT_NE(first.out.find("round 1: room", at), std::string::npos) << first.out;
    EXPECT_EQ(Reports(), 1) << e2e::Tail(server.Log());
    EXPECT_EQ(ServerUser(data).value("tutorial", 0), 1);
    EXPECT_FALSE(TutorialReportStore(data.string()).Load()) << "the taken report is still kept";

    // The next start on this device is not offered it again, and tells nothing.
    const Run again = Game(data, {"--autoplay-stop-in-lobby"});
    ASSERT_EQ(again.code, 0) << Why(again);
    EXPECT_EQ(again.out.find("tutorial offered"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("autoplay: stopped in the lobby"), std::string::npos) << again.out;

    // Nor is the same account on a device that never saw the offer: the
    // server's mark holds.
    const fs::path other = dir / "tablet";
    fs::create_directories(other);
    fs::copy_file(data / "device_id", other / "device_id");
    const Run elsewhere = Game(other, {"--autoplay-stop-in-lobby"});
    ASSERT_EQ(elsewhere.code, 0) << Why(elsewhere);
    EXPECT_EQ(elsewhere.out.find("tutorial offered"), std::string::npos) << elsewhere.out;
    EXPECT_EQ(Reports(), 1);
}

TEST_F(TutorialEndToEndTest, AFinishTheServerNeverHeardIsKeptAndToldAtTheNextStart) {
    const fs::path data = dir / "phone";
    const Run lost = Game(data, {"--tutorial-report-fail", "1", "--autoplay-stop-in-lobby"});
    ASSERT_EQ(lost.code, 0) << Why(lost);
    ASSERT_NE(lost.out.find("autoplay: tutorial step 6,"), std::string::npos) << lost.out;
    // The player still reached the lobby; the report waits on the device.
    EXPECT_NE(lost.out.find("autoplay: stopped in the lobby"), std::string::npos) << lost.out;
    EXPECT_EQ(Reports(), 0);
    const auto kept = TutorialReportStore(data.string()).Load();
    ASSERT_TRUE(kept) << "no report kept after the lost send";
    EXPECT_EQ(kept->path, api::FINISH_TUTORIAL);
    EXPECT_EQ(ServerUser(data).value("tutorial", 0), 0);

    const Run next = Game(data, {"--autoplay-stop-in-lobby"});
    ASSERT_EQ(next.code, 0) << Why(next);
    EXPECT_NE(next.out.find("kept tutorial report after login: accepted"), std::string::npos)
        << next.out;
    EXPECT_EQ(next.out.find("tutorial offered"), std::string::npos) << next.out;
    EXPECT_EQ(Reports(), 1);
    EXPECT_FALSE(TutorialReportStore(data.string()).Load());
    EXPECT_EQ(ServerUser(data).value("tutorial", 0), 1);
}

}  // namespace
}  // namespace quill
