// Received invite links, the cached short link and the server's pictures.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/social/DynamicLinkManager.h"
#include "platform/links/DeepLinks.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill {
namespace {

// An inviter is a whole number above zero that appears once in the query. Zero, a negative,
// trailing letters, an empty value, a repeated key or a part without "=" all give no inviter. The
// scheme plays no part: the web form and the app's own form are both read.
TEST(DynamicLinkTest, ReadsTheInviterOnlyFromAWellFormedQuery) {
    struct Case {
        const char* url;
        std::optional<int> inviter;
    };
    const Case cases[] = {
        {"http://h/invite?iu=42", 42},
        {"quillmoor://invite?st=Quillmoor&iu=7&efr=1", 7},
        {"http://h/invite?iu=0", std::nullopt},
        {"http://h/invite?iu=-3", std::nullopt},
        {"http://h/invite?iu=12abc", std::nullopt},
        {"http://h/invite?iu=", std::nullopt},
        {"http://h/invite?iu=5&iu=6", std::nullopt},
        {"http://h/invite?iu=5&junk", std::nullopt},
        {"http://h/invite", std::nullopt},
        {"http://h/invite?x=1", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the link in the message when a row fails.
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DynamicLinkManager::InviterOf(c.url), c.inviter);
    }
}

// A link counts when it starts with the configured base, with or without the app scheme in front,
// or has the app's own short form. One slash after the code is allowed; an empty or upper-case
// code, a query or a path step is refused.
TEST(DynamicLinkTest, ReadsTheCodeOnlyFromThisServersShortLinks) {
    DynamicLinkManager::shortBase = "http://127.0.0.1:8123/s/";
    struct Case {
        const char* url;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8123/s/ab23cd45", "ab23cd45"},
        {"http://127.0.0.1:8123/s/ab23cd45/", "ab23cd45"},
        {"quillmoor:http://127.0.0.1:8123/s/ab23cd45", "ab23cd45"},
        {"quillmoor://s/ab23cd45", "ab23cd45"},
        {"http://other.example/s/ab23cd45", std::nullopt},
        {"http://127.0.0.1:8123/s/", std::nullopt},
        {"http://127.0.0.1:8123/s/AB23CD45", std::nullopt},
        {"http://127.0.0.1:8123/s/ab23cd45?iu=3", std::nullopt},
        {"http://127.0.0.1:8123/s/../Social", std::nullopt},
        {"quillmoor://invite?iu=7", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DynamicLinkManager::ShortCodeOf(c.url), c.code);
    }
    // Clears the static for later tests, then shows what an empty base means: web links no longer
    // match, while the app's own form still does because it does not depend on the base.
    DynamicLinkManager::shortBase.clear();
    EXPECT_EQ(DynamicLinkManager::ShortCodeOf("http://127.0.0.1:8123/s/ab23cd45"), std::nullopt);
    EXPECT_EQ(DynamicLinkManager::ShortCodeOf("quillmoor://s/ab23cd45"), "ab23cd45");
}

// A link service that answers inside the call and counts its requests. Subscribe does not keep the
// handler, so the test hands received links to the manager itself.
class CountingLinks : public platform::DeepLinks {
  public:
    // Counts failed requests too.
    int made = 0;
    bool fail = false;
    int Subscribe(LinkHandler) override { return 1; }
    void Unsubscribe(int) override {}
    void CreateShortLink(const std::string& longLink,
                         std::function<void(const Result<std::string>&)> done) override {
        ++made;
        lastLong = longLink;
        if (fail)
            done(Result<std::string>::Fail("down"));
        else
            done(Result<std::string>::Ok("https://q.test/link/abc"));
    }
    std::string lastLong;
};

TEST(DynamicLinkTest, TheShortLinkIsMadeOnceAndAFailureSharesNothing) {
    engine::Log::SetStderr(false);
    engine::MemoryPreferenceStore prefs;
    // The shared GameData is dropped before the store is swapped, so the next Instance() starts
    // anew with the in-memory preferences.
    GameData::Destroy();
    GameData::SetPreferenceStore(&prefs);
    GameData::Instance().user.userId = "42";
    CountingLinks links;
    DynamicLinkManager::links = &links;
    DynamicLinkManager::targetBase = "https://q.test/invite";
    {
        // The inner block ends the world, and the manager in it, before the statics are reset and
        // the local fakes go away.
        engine::World world;
        auto* m = world.SceneLayer().CreateChild("links")->AddComponent<DynamicLinkManager>();
        links.fail = true;
        // Starts with a value, so that an empty result proves the callback ran and did not merely
        // leave the variable untouched.
        std::optional<std::string> got = "unset";
        m->GetInviteUrlAsync([&](const std::optional<std::string>& url) { got = url; });
        EXPECT_EQ(got, std::nullopt);
        // A failure must not be cached, or later shares would have no link to try for.
        EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITE_URL));

        links.fail = false;
        // The first round makes the link and the second is served from the preferences, so the
        // count ends at two: one failure and one success.
        for (int i = 0; i < 2; ++i) {
            m->GetInviteUrlAsync([&](const std::optional<std::string>& url) { got = url; });
            EXPECT_EQ(got, "https://q.test/link/abc");
        }
        EXPECT_EQ(links.made, 2) << "one failed try, then one link for both shares";
        EXPECT_EQ(links.lastLong, "https://q.test/invite?iu=42");

        // A guest's received link is remembered, nothing is sent.
        m->OnDynamicLink("https://q.test/invite?iu=9");
        EXPECT_EQ(prefs.GetInt(PrefKeys::INVITE_USER_ID), 9);
        // Zero is not a valid inviter, so the 9 remembered before stays.
        m->OnDynamicLink("https://q.test/invite?iu=0");
        EXPECT_EQ(prefs.GetInt(PrefKeys::INVITE_USER_ID), 9);
    }
    // Both the link service and the preferences are locals of this test, so the statics have to
    // let go of them here.
    DynamicLinkManager::links = nullptr;
    GameData::Destroy();
    GameData::SetPreferenceStore(nullptr);
}

// No link service is set here. With shortBase given, the manager asks the game server for a code
// and puts it after the base.
TEST(DynamicLinkTest, TheServersShortLinkIsCachedAndARefusalKeepsNothing) {
    engine::Log::SetStderr(false);
    engine::MemoryPreferenceStore prefs;
    GameData::Destroy();
    GameData::SetPreferenceStore(&prefs);
    GameData::Instance().user.userId = "42";
    testing::FakeHttpClient http;
    TarnWWW::Instance().SetHttpClient(&http);
    TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
    // The server address is global, so it is kept and put back at the end.
    const std::string serverUrl = Define::ServerUrl();
    Define::SetServerUrl("https://q.test");
    DynamicLinkManager::shortBase = "https://q.test/s/";
    const std::string path = "https://q.test/Social/getShortLink";
    // Counts requests to this one path, so other traffic would not disturb the numbers.
    auto asks = [&] {
        return std::count_if(http.sent.begin(), http.sent.end(),
                             [&](const auto& s) { return s.url == path; });
    };
    {
        engine::World world;
        auto* m = world.SceneLayer().CreateChild("links")->AddComponent<DynamicLinkManager>();
        // Refused, no code, a blank code: nothing shared, nothing kept.
        for (const char* body : {R"({"result":{"status":3,"message":"no"}})",
                                 R"({"result":{"status":0,"message":""}})",
                                 R"({"result":{"status":0,"message":""},"code":" "})"}) {
            SCOPED_TRACE(body);
            http.answers[path] = testing::FakeHttpClient::Answer(200, body);
            std::optional<std::string> got = "unset";
            m->GetInviteUrlAsync([&](const std::optional<std::string>& url) { got = url; });
            // The fake client delivers its answers when pumped, so the callback has not
            // necessarily run before this.
            for (int i = 0; i < 3; ++i) http.Pump();
            EXPECT_EQ(got, std::nullopt);
            EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITE_URL));
        }
        // One request per body: a failed answer does not stop the next share from asking again.
        EXPECT_EQ(asks(), 3);
        http.answers[path] = testing::FakeHttpClient::Answer(
            200, R"({"result":{"status":0,"message":""},"code":"ab23cd45"})");
        for (int share = 0; share < 2; ++share) {
            // Starts empty this time, because a value is expected.
            std::optional<std::string> got;
            m->GetInviteUrlAsync([&](const std::optional<std::string>& url) { got = url; });
            for (int i = 0; i < 3; ++i) http.Pump();
            EXPECT_EQ(got, "https://q.test/s/ab23cd45");
        }
        // The three failures plus one success; the second share sends nothing.
        EXPECT_EQ(asks(), 4) << "the second share reuses the kept link";
        EXPECT_EQ(prefs.GetString(PrefKeys::INVITE_URL), "https://q.test/s/ab23cd45");
    }
    // Puts back each global this test changed, while the local client and preferences still exist.
    DynamicLinkManager::shortBase.clear();
    Define::SetServerUrl(serverUrl);
    TarnWWW::Instance().SetHttpClient(nullptr);
    TarnWWW::Instance().SetSessionTokenSource(nullptr);
    GameData::Destroy();
    GameData::SetPreferenceStore(nullptr);
}

// Tells two kinds of failure apart. An HTTP error counts as no answer and is tried again; a
// refusal with a status in the body is an answer and ends the matter.
TEST(DynamicLinkTest, AShortLinkWaitsForTheServerThenRemembersItsInviterOnce) {
    engine::Log::SetStderr(false);
    engine::MemoryPreferenceStore prefs;
    GameData::Destroy();
    GameData::SetPreferenceStore(&prefs);
    testing::FakeHttpClient http;
    TarnWWW::Instance().SetHttpClient(&http);
    TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
    const std::string serverUrl = Define::ServerUrl();
    Define::SetServerUrl("https://q.test");
    DynamicLinkManager::shortBase = "https://q.test/s/";
    const std::string path = "https://q.test/Social/resolveShortLink";
    auto asks = [&] {
        return std::count_if(http.sent.begin(), http.sent.end(),
                             [&](const auto& s) { return s.url == path; });
    };
    {
        engine::World world;
        auto* m = world.SceneLayer().CreateChild("links")->AddComponent<DynamicLinkManager>();
        // Plays time at 60 frames a second, pumping the client before each frame: 2.5 seconds are
        // 150 rounds. Both are needed, as frames move the retry timer and pumping delivers the
        // answers.
        auto seconds = [&](double t) {
            for (int i = 0; i < static_cast<int>(t * 60); ++i) {
                http.Pump();
                enginetest::Frame(world);
            }
        };
        // The server is not up yet: asked again each second.
        http.answers[path] = testing::FakeHttpClient::Answer(503, "");
        m->OnDynamicLink("https://q.test/s/ab23cd45");
        seconds(2.5);
        // Asked at the start, after one second and after two; the third second is not reached.
        EXPECT_EQ(asks(), 3);
        EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITE_USER_ID));
        http.answers[path] = testing::FakeHttpClient::Answer(
            200, R"({"result":{"status":0,"message":""},"inviteUserId":77})");
        seconds(3);
        // One more request brings the answer, and the remaining time adds none.
        EXPECT_EQ(asks(), 4) << "answered: asked no more";
        EXPECT_EQ(prefs.GetInt(PrefKeys::INVITE_USER_ID), 77);

        // A code the server does not know is dropped at once; one that never
        // gets an answer is given up after a few tries.
        prefs.DeleteKey(PrefKeys::INVITE_USER_ID);
        http.answers[path] = testing::FakeHttpClient::Answer(
            200, R"({"result":{"status":4,"message":"no such invite"}})");
        m->OnDynamicLink("quillmoor://s/zzzzzzzz");
        seconds(3);
        // The count rises from 4 to 5 although three seconds pass, so the refusal was not retried.
        EXPECT_EQ(asks(), 5);
        http.answers[path] = testing::FakeHttpClient::Answer(503, "");
        m->OnDynamicLink("quillmoor://s/yyyyyyyy");
        seconds(20);
        // Ten tries on top of the earlier five. At one a second, 20 seconds would have left room
        // for about twenty, so it is the limit that stopped them.
        EXPECT_EQ(asks(), 15);
        EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITE_USER_ID));
    }
    // The same clean-up as in the test before: globals back to their old state before the locals
    // they point at are gone.
    DynamicLinkManager::shortBase.clear();
    Define::SetServerUrl(serverUrl);
    TarnWWW::Instance().SetHttpClient(nullptr);
    TarnWWW::Instance().SetSessionTokenSource(nullptr);
    GameData::Destroy();
    GameData::SetPreferenceStore(nullptr);
}

// Refusal is an empty address. An id of 64 characters passes and one of 65 does not; a single
// character is refused as well. A slash, a space or a question mark would change the address built
// from the id.
TEST(DynamicLinkTest, PicturesOfPlainIdsComeFromTheServer) {
    const std::string base = "http://127.0.0.1:9";
    EXPECT_EQ(TarnPicture::DevServerPictureUrl(base, "1001"),
              "http://127.0.0.1:9/dev/pictures/1001_square.png");
    EXPECT_EQ(TarnPicture::DevServerPictureUrl(base, std::string(64, 'a')).empty(), false);
    for (const std::string& id : {std::string("1"), std::string("../x"), std::string("a b"),
                                  std::string("a?b"), std::string(65, 'a')}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TarnPicture::DevServerPictureUrl(base, id), "");
    }
    // Without a server there is no address, even for a good id.
    EXPECT_EQ(TarnPicture::DevServerPictureUrl("", "1001"), "");
}

}  // namespace
}  // namespace quill
