// The request channel over a table-driven HTTP client.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/records/Define.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "game/net/GameData.h"
#include "game/net/PictureCache.h"
#include "game/net/TarnWWW.h"
#include "tests/TestFolder.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill {
namespace {

using quill::testing::FakeHttpClient;

// Members are destroyed in reverse order, so http, declared before www, outlives the channel that
// was handed its address. Each test gets a fresh client, channel and token, plus a data folder
// that TearDown deletes.
class TarnWWWTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        www.SetHttpClient(&http);
        // The lambda reads the member when the channel asks for it, so a test can change token
        // between two requests without registering a new source.
        www.SetSessionTokenSource([this] { return token; });
        folder = quilltest::TestFolder("quill-www");
        www.SetDataFolder(folder.string());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Posts and pumps once; what the callback saw, or "not called".
    std::string PostAndPump(const std::string& url) {
        // This start value tells a callback that never ran apart from one that ran with no text.
        std::string seen = "not called";
        www.POST(
            url, {{"params", "e30="}},
            [&](const std::optional<std::string>& text) {
                seen = text ? "text:" + *text : "no text";
            },
            15);
        // The callback writes to the local seen by reference, so it has to run no later than this
        // Pump; one that ran after the return would write to a dead variable.
        http.Pump();
        return seen;
    }

    FakeHttpClient http;
    TarnWWW www;
    std::string token;
    std::filesystem::path folder;
};

TEST_F(TarnWWWTest, AnswersAndFailures) {
    const std::string base = "http://127.0.0.1:8765";
    http.answers[base + "/ok"] = FakeHttpClient::Answer(200, R"({"result":{"status":0}})");
    http.answers[base + "/empty"] = FakeHttpClient::Answer(200, "");
    http.answers[base + "/boom"] = FakeHttpClient::Answer(500, R"({"result":{"status":0}})");
    http.answers[base + "/slow"] = FakeHttpClient::TimedOut();
    // "/refused" has no entry in the answer table, so it stands for a server that does not answer.
    // An error status, a timeout and a refusal all reach the caller as the same empty optional.
    const std::pair<const char*, const char*> cases[] = {
        {"/ok", R"(text:{"result":{"status":0}})"},
        {"/empty", "text:"},   // success with an empty body is empty text
        {"/boom", "no text"},  // an error status drops even a good body
        {"/slow", "no text"},
        {"/refused", "no text"},
    };
    for (auto [path, expected] : cases) EXPECT_EQ(PostAndPump(base + path), expected) << path;
    // The cases run in table order, so the first request sent is the one for "/ok"; the form
    // fields must arrive as they were passed to POST.
    EXPECT_EQ(http.sent.at(0).timeoutSeconds, 15);
    EXPECT_EQ(http.sent.at(0).fields, (engine::HttpFormFields{{"params", "e30="}}));
}

TEST_F(TarnWWWTest, OfflineCallsBackBeforeReturningAndSendsNothing) {
    http.reachable = false;
    bool called = false;
    // There is no Pump in this test, so called can turn true only while POST itself is running.
    // Callers must be ready for their callback before POST returns.
    www.POST(
        "https://bingo.example/User/login", {},
        [&](const std::optional<std::string>& text) {
            called = true;
            EXPECT_FALSE(text);
        },
        15);
    EXPECT_TRUE(called);
    EXPECT_TRUE(http.sent.empty());
    www.POST("https://bingo.example/User/login", {}, nullptr, 15);  // no callback: fine
}

TEST_F(TarnWWWTest, OfflineOnlyServersBeyondThisMachineAndItsLinkAreCutShort) {
    http.reachable = false;
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8765/User/login", true}, {"http://localhost:8765/User/login", true},
        {"http://[::1]:8765/User/login", true},     {"https://169.254.7.1/User/login", true},
        {"https://[fe80::2]/User/login", true},     {"https://bingo.example/User/login", false},
        {"https://10.0.0.5/User/login", false},
    };
    for (auto [url, sent] : cases) {
        // Emptied for each address, so the count below is 0 or 1 for this case alone.
        http.sent.clear();
        PostAndPump(url);
        EXPECT_EQ(http.sent.size(), sent ? 1u : 0u) << url;
    }
}

TEST_F(TarnWWWTest, PlainHttpOnlyToThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://bingo.example/User/login", true},
        {"HTTPS://bingo.example:8443/x", true},
        {"http://127.0.0.1:8765/User/login", true},
        {"http://127.10.0.3/x", true},
        {"http://localhost:8765/x", true},
        {"http://LocalHost/x", true},
        {"http://[::1]:8765/x", true},
        {"http://bingo.example/User/login", false},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://127.0.0.1@evil.example/x", false},
        {"http://128.0.0.1/x", false},
        {"http://127.1/x", false},
        {"http://[::2]/x", false},
        {"ftp://127.0.0.1/x", false},
        {"127.0.0.1:8765/x", false},
        {"https:///x", false},
    };
    for (auto [url, allowed] : cases) {
        EXPECT_EQ(TarnWWW::IsAllowedServerAddress(url), allowed) << url;
    }
    // POST applies the same rule itself: the callback gets no text and the client never sees the
    // request, although the fake network is reachable here.
    EXPECT_EQ(PostAndPump("http://bingo.example/User/login"), "no text");
    EXPECT_TRUE(http.sent.empty());
}

TEST_F(TarnWWWTest, SessionTokenGoesAsBearerOnceKnown) {
    api::RequestContext ctx;
    ctx.userId = "1001";
    // The token is still empty, so this request must carry no Authorization header at all rather
    // than a "Bearer " with nothing after it.
    www.Send(api::GetInboxCount(ctx), nullptr);
    token = "tok-123";
    www.Send(api::GetInboxCount(ctx), nullptr);
    ASSERT_EQ(http.sent.size(), 2u);
    EXPECT_TRUE(http.sent[0].headers.empty());
    EXPECT_EQ(http.sent[1].headers, (engine::HttpHeaders{{"Authorization", "Bearer tok-123"}}));
    EXPECT_EQ(http.sent[1].url, Define::ServerUrl() + "/Social/getInboxCount");
    // The body stays exactly the request's params.
    EXPECT_EQ(http.sent[1].fields,
              (engine::HttpFormFields{{"params", api::GetInboxCount(ctx).Params()}}));
}

TEST_F(TarnWWWTest, DefaultTokenComesFromTheLoginAnswer) {
    // No token source is set on this channel, so it falls back to the sessionToken in the shared
    // GameData.
    TarnWWW plain;
    plain.SetHttpClient(&http);
    GameData::Destroy();
    GameData::Instance().sessionToken = "from-login";
    plain.POST("http://127.0.0.1:8765/x", {}, nullptr, 15);
    // The header is fixed when POST runs, so the shared data can be dropped before the checks, and
    // no token leaks into other tests.
    GameData::Destroy();
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].headers, (engine::HttpHeaders{{"Authorization", "Bearer from-login"}}));
}

TEST(PictureCache, FileNamesStayInsideTheCacheFolder) {
    // The query and fragment are cut off before the last slash is looked for, so
    // "a.png?next=/x/y.png" gives "a.png", not "y.png". Backslashes are removed, which also undoes
    // JSON-escaped slashes: "..\..\prefs.json" becomes the plain name "....prefs.json". Percent
    // escapes stay as they are, since decoding "%2e%2e%2f" would bring back "../". An empty name,
    // "." or "..", or one with a line break gives no name.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://cdn.example/promo/banner.png?v=3", "banner.png"},
        {"https:\\/\\/cdn.example\\/promo\\/icon.png", "icon.png"},
        {"https://cdn.example/a/b.png#top", "b.png"},
        {"https://cdn.example/a.png?next=/x/y.png", "a.png"},
        {"https://cdn.example/promo/", std::nullopt},
        {"https://cdn.example", std::nullopt},
        {"https://cdn.example/..", std::nullopt},
        {"https://cdn.example/a/.", std::nullopt},
        {"https://cdn.example/..\\..\\prefs.json", "....prefs.json"},
        {"https://cdn.example/%2e%2e%2fprefs", "%2e%2e%2fprefs"},
        {"https://cdn.example/line\nbreak", std::nullopt},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(PictureCache::FileName(url), name) << url;
    EXPECT_EQ(PictureCache::PathFor("/data", "https://cdn.example/x.png"),
              "/data/picture_cache/x.png");
}

TEST_F(TarnWWWTest, PreloadCachesUnderTheFileNameAndSkipsTheSecondDownload) {
    const std::string url = "https://cdn.example/promo/banner.png?v=3";
    http.answers["https://cdn.example/promo/banner.png?v=3"] = FakeHttpClient::Answer(200, "PNG!");
    std::vector<bool> results;
    www.PreloadTexture(url, [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());  // comes from Pump
    http.Pump();
    EXPECT_EQ(results, (std::vector<bool>{true}));
    auto file = folder / "picture_cache" / "banner.png";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG!");

    // The file is on disk now, so the callback comes before PreloadTexture returns, with no Pump
    // and no second request.
    www.PreloadTexture(url, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(http.sent.size(), 1u);
    EXPECT_TRUE(http.sent[0].headers.empty());  // no token to picture hosts
}

TEST_F(TarnWWWTest, PreloadFailuresAndBlankAddresses) {
    int calls = 0;
    // A blank address means there is no picture to fetch: the callback is not called, not even
    // with false, so a caller must not wait for it.
    for (const char* blank : {"", "   ", "\t\n"}) www.PreloadTexture(blank, [&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(http.sent.empty());

    std::vector<bool> results;
    http.answers["https://cdn.example/missing.png"] = FakeHttpClient::Answer(404, "not found");
    // Three ways to fail, each reported once as false: an error status, an address with no answer
    // in the table, and an address that yields no file name.
    www.PreloadTexture("https://cdn.example/missing.png", [&](bool ok) { results.push_back(ok); });
    www.PreloadTexture("https://cdn.example/down.png", [&](bool ok) { results.push_back(ok); });
    www.PreloadTexture("https://cdn.example/..", [&](bool ok) { results.push_back(ok); });
    http.Pump();
    EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
    // The 404 came with a body, "not found". Had it been saved, the next preload would find a file
    // and take it for the picture.
    EXPECT_FALSE(std::filesystem::exists(folder / "picture_cache" / "missing.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "picture_cache" / "down.png"));
}

}  // namespace
}  // namespace quill
