// The answer's text as the front writes it: spliced prepared members give
// the very bytes a dump of the merged answer gave; gzip only when offered.
#include <gtest/gtest.h>
#include <zlib.h>

#include "common/wire/ServerAnswer.h"
#include "server/http/AnswerBody.h"
#include "server/http/AnswerText.h"

namespace quill::server {
namespace {

// How answers were written before: result and members merged, then dumped.
std::string MergedText(int status, const std::string& message, const Answer* members) {
    Answer out = api::MakeAnswer(status, message);
    // A null pointer stands for an answer with no members, which leaves just the status and
    // message.
    if (members)
        for (auto& [k, v] : members->items()) out[k] = v;
    return DumpJson(out);
}

// Compares the two ways of writing an answer byte for byte. The data holds quotes, non-ASCII
// letters, a control character and a byte that is invalid in UTF-8, so both ways must escape and
// repair text alike.
TEST(AnswerTextTest, SplicedMembersGiveTheBytesOfTheMergedAnswer) {
    Answer rooms = Answer::array();
    for (int i = 0; i < 3; ++i)
        rooms.push_back({{"id", 10010 + i},
                         {"name", "Pier \"" + std::to_string(i) + "\""},
                         {"winMultiplier", {1.5, 2.25, 3}}});
    const PreparedMember prepRooms = Prepare("normalTheme", rooms);
    const PreparedMember prepConfig = Prepare("config", Answer{{"updateUrl", "https://x/ü"}});

    Answer full = {{"config", Answer{{"updateUrl", "https://x/ü"}}},
                   {"user", {{"name", "Zoë \x01\xff"}}},
                   {"normalTheme", rooms},
                   {"key \"quoted\"", nullptr},
                   {"sessionToken", "abc"}};
    // A null member holds the place where a prepared text is spliced in. The quoted key is null as
    // well but has no prepared text, so it must come out as a plain null.
    Answer holed = full;
    holed["config"] = nullptr;
    holed["normalTheme"] = nullptr;
    const PreparedMembers prepared{&prepConfig, &prepRooms};

    EXPECT_EQ(AnswerText(0, "", &holed, &prepared), MergedText(0, "", &full));
    EXPECT_EQ(AnswerText(0, "", &full, nullptr), MergedText(0, "", &full));
    EXPECT_EQ(AnswerText(6, "not due \"yet\"", nullptr, nullptr),
              MergedText(6, "not due \"yet\"", nullptr));
    // An object without members is a separate case from the null pointer above; a splice could
    // easily leave a stray comma here.
    Answer empty = Answer::object();
    EXPECT_EQ(AnswerText(0, "", &empty, nullptr), MergedText(0, "", &empty));
}

TEST(AnswerBodyTest, GzipIsTakenOnlyWhenOffered) {
    struct Case {
        const char* header;
        bool gzip;
    };
    // Codings match as whole words in any case, so "gzipper" does not count. A weight of zero in
    // any spelling rules gzip out, while 0.001 still allows it.
    const Case cases[] = {
        {"deflate, gzip, br, zstd", true},
        {"gzip", true},
        {"GZIP", true},
        {"x-gzip", true},
        {"*", true},
        {"br;q=1.0, gzip;q=0.5", true},
        {"gzip ; q=0.001", true},
        {"", false},
        {"br, zstd", false},
        {"deflate", false},
        {"gzip;q=0", false},
        {"gzip; q=0.000, br", false},
        {"gzipper", false},
        {"identity", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AcceptsGzip(c.header), c.gzip) << c.header;
}

TEST(AnswerBodyTest, GzipRoundTripsAndShrinksJson) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += R"({"id":)" + std::to_string(10010 + i) + R"(,"open":1},)";
    // The empty string is included because it too must become a complete gzip stream.
    for (const std::string& input : {text, std::string()}) {
        auto packed = Gzip(input);
        ASSERT_TRUE(packed);
        z_stream z{};
        // 15 is the largest window size, and adding 16 makes zlib accept only the gzip format, not
        // its own wrapper.
        ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
        // The 16 spare bytes give the empty input a buffer and let output that is too long show up
        // as a mismatch.
        std::string out(input.size() + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(packed->data());
        z.avail_in = static_cast<uInt>(packed->size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // Z_STREAM_END means the stream was decoded to its end and its trailing checksum and
        // length agreed.
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        inflateEnd(&z);
        EXPECT_EQ(out, input);
    }
    // Each entry is 22 characters, so the text is 8800 and must pack into fewer than 2200 bytes.
    EXPECT_LT(Gzip(text)->size(), text.size() / 4);
}

}  // namespace
}  // namespace quill::server
