/*
 * Checks how local short links are made, how a received link is reduced to the target inside it,
 * and how links reach subscribers. Short links are answered through a callback and received links
 * are delivered from the loop, so the tests call RunFor before looking at results. The percent
 * decoding is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include "platform/links/LocalDeepLinks.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

const char* BASE = "http://127.0.0.1:8765/link";

class LocalDeepLinksTest : public testing::PlatformTest {
  protected:
    // Turns the callback into a return value. The result starts as a failure, so a missing answer
    // cannot pass for success. The callback writes to a local variable, so it has to run within
    // RunFor, before this returns.
    Result<std::string> Shorten(LocalDeepLinks& links, const std::string& longLink) {
        Result<std::string> result = Result<std::string>::Fail("never answered");
        links.CreateShortLink(longLink, [&](const Result<std::string>& r) { result = r; });
        RunFor(0.1);
        return result;
    }
};

TEST_F(LocalDeepLinksTest, ShortLinksAreLocalAndDeterministic) {
    // The base ends in a slash here and has none in the second instance below; both must give the
    // same short link.
    LocalDeepLinks links(Context(), std::string(BASE) + "/");
    const std::string a =
        "https://quillmoor.page.link/?st=Quillmoor&efr=1&link=https://lumenfold.example/"
        "invite?iu=5";
    auto first = Shorten(links, a);
    ASSERT_TRUE(first) << first.Error();
    EXPECT_EQ(first.Value().rfind(std::string(BASE) + "/", 0), 0u);
    // The base, one slash and a code of 12 characters.
    EXPECT_EQ(first.Value().size(), std::string(BASE).size() + 1 + 12);
    EXPECT_EQ(Shorten(links, a).Value(), first.Value());
    EXPECT_EQ(Shorten(*std::make_unique<LocalDeepLinks>(Context(), BASE), a).Value(),
              first.Value());
    EXPECT_NE(Shorten(links, a + "6").Value(), first.Value());

    for (const char* bad : {"", "file:///etc/passwd", "mailto:a@b.c", "javascript:alert(1)"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Shorten(links, bad));
    }
}

TEST_F(LocalDeepLinksTest, ReceivedLinksAreReducedToTheirTarget) {
    LocalDeepLinks links(Context(), BASE);
    const std::string target = "https://lumenfold.example/invite?iu=5";
    // Here the target is unescaped and comes last; the encoded form below escapes it and has
    // another parameter after it.
    const std::string plain = "https://quillmoor.page.link/?si=x&st=Quillmoor&efr=1&link=" + target;
    const std::string encoded =
        "https://quillmoor.page.link/"
        "?st=Quillmoor&link=https%3A%2F%2Flumenfold.example%2Finvite%3Fiu%3D5&efr=1";
    std::string shortLink = Shorten(links, plain).ValueOr("");
    struct Case {
        std::string received, handed;
    } cases[] = {{plain, target},
                 {encoded, target},
                 {shortLink, target},
                 {"https://lumenfold.example/invite?iu=9", "https://lumenfold.example/invite?iu=9"},
                 {"http://127.0.0.1:8765/link/unknown", "http://127.0.0.1:8765/link/unknown"}};
    // The short link takes two steps: its code leads back to the long link, whose link parameter
    // holds the target. A plain address and an unknown code come back unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(links.Resolve(c.received), c.handed);
    }
}

TEST_F(LocalDeepLinksTest, ALinkReceivedBeforeAnySubscriberWaitsForTheFirst) {
    LocalDeepLinks links(Context(), BASE);
    links.Receive("https://lumenfold.example/invite?iu=7");
    std::vector<std::string> got, other;
    int id = links.Subscribe([&](const std::string& url) { got.push_back(url); });
    EXPECT_TRUE(got.empty()) << "never inside the call";
    RunFor(0.1);
    EXPECT_EQ(got, std::vector<std::string>{"https://lumenfold.example/invite?iu=7"});

    // The waiting link was used up by the first subscriber, so this one must see just the link
    // received after it joined.
    links.Subscribe([&](const std::string& url) { other.push_back(url); });
    links.Unsubscribe(id);
    links.Receive("https://lumenfold.example/invite?iu=8");
    RunFor(0.1);
    EXPECT_EQ(got.size(), 1u) << "unsubscribed";
    EXPECT_EQ(other, std::vector<std::string>{"https://lumenfold.example/invite?iu=8"});
}

TEST(PercentDecode, UndoesEscapesAndLeavesStrayPercents) {
    EXPECT_EQ(PercentDecode("a%20b%3Fc%3d"), "a b?c=");
    EXPECT_EQ(PercentDecode("100%"), "100%");
    // An escape needs two hex digits: %zz has none and %4 is cut off by the end, so both stay as
    // written.
    EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace quill::platform
