// Text, number and byte helpers.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>

#include <gtest/gtest.h>

#include "common/util/TarnMisc.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

TEST(TarnMisc, Ordinals) {
    // The last two digits decide before the last one: 11, 12, 13, 111 and 112 take "th", while 21
    // and 101 follow their last digit. A negative number gets no suffix.
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"}, {23, "23rd"},
        {101, "101st"}, {111, "111th"}, {112, "112th"}, {0, "0th"},   {-5, "-5"},
    };
    for (auto [num, text] : cases) EXPECT_EQ(TarnMisc::ToOrdinal(num), text) << num;
    EXPECT_EQ(TarnMisc::GetOrdinalSuffix(-5), "");
    EXPECT_EQ(TarnMisc::GetOrdinalSuffix(42), "nd");
}

TEST(TarnMisc, NumberAndTimeTexts) {
    EXPECT_EQ(TarnMisc::ToTimeString(3725), "01:02:05");
    EXPECT_EQ(TarnMisc::ToTimeString(0), "00:00:00");
    // Hours neither wrap at 24 nor stop at two digits: 400000 = 111 * 3600 + 6 * 60 + 40.
    EXPECT_EQ(TarnMisc::ToTimeString(400000), "111:06:40");
    EXPECT_EQ(TarnMisc::ToNumberString(0), "0");
    EXPECT_EQ(TarnMisc::ToNumberString(999), "999");
    EXPECT_EQ(TarnMisc::ToNumberString(1000), "1,000");
    EXPECT_EQ(TarnMisc::ToNumberString(1234567), "1,234,567");
    // The sign takes no part in the grouping, so no comma follows it.
    EXPECT_EQ(TarnMisc::ToNumberString(-1234567), "-1,234,567");
}

TEST(TarnMisc, Base64) {
    // One byte left over gives two "=", two bytes give one. "é" is two bytes in UTF-8, so it ends
    // in a single "=".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"é", "w6k="},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(TarnMisc::EncodeBase64(std::string_view(plain)), encoded);
        auto back = TarnMisc::DecodeBase64(encoded);
        ASSERT_TRUE(back);
        EXPECT_EQ(back.Value(), plain);
    }
    // In order: a length that is not a multiple of four, a single data character (6 bits, less
    // than a byte), a character outside the alphabet, padding in the middle, and padding at the
    // front.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="}) {
        EXPECT_FALSE(TarnMisc::DecodeBase64(bad)) << bad;
    }
}

TEST(TarnMisc, HexBytes) {
    const std::vector<std::uint8_t> bytes{0x0A, 0xFF};
    EXPECT_EQ(TarnMisc::byte2Hex(bytes), "0AFF");
    EXPECT_EQ(TarnMisc::byte2Hex({}), "");
    // Reading takes lower-case digits although byte2Hex writes upper case.
    auto back = TarnMisc::hex2Byte("0aff");
    ASSERT_TRUE(back);
    EXPECT_EQ(back.Value(), bytes);
    // An odd digit count leaves half a byte, which is a failure and not a shorter result.
    EXPECT_FALSE(TarnMisc::hex2Byte("0af"));
    EXPECT_FALSE(TarnMisc::hex2Byte("0g"));
}

TEST(TarnMisc, NonAsciiEscapes) {
    EXPECT_EQ(TarnMisc::EncodeNonAsciiCharacters("café"), "caf\\u00e9");
    // Outside the basic plane: one escape per UTF-16 unit.
    EXPECT_EQ(TarnMisc::EncodeNonAsciiCharacters("\xF0\x9F\x98\x80"), "\\ud83d\\ude00");
    // The two surrogate escapes join into one character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    // The last escape has just two digits, so it stays as plain text.
    auto back = TarnMisc::DecodeEncodedNonAsciiCharacters("caf\\u00e9 \\ud83d\\ude00 \\u12");
    ASSERT_TRUE(back);
    EXPECT_EQ(back.Value(), "café \xF0\x9F\x98\x80 \\u12");
    // Four characters follow the "u" here but two are not hex, which fails the whole text instead
    // of being copied through.
    EXPECT_FALSE(TarnMisc::DecodeEncodedNonAsciiCharacters("\\u00zz"));
    EXPECT_TRUE(TarnMisc::IsLatinString(""));
    EXPECT_TRUE(TarnMisc::IsLatinString("Hello 1"));
    // An accented letter already makes the answer false, so the test is narrower than the name
    // suggests.
    EXPECT_FALSE(TarnMisc::IsLatinString("héllo"));
}

TEST(TarnMisc, BetweenIntBounds) {
    // The two flags say whether the lower and the upper bound themselves count. Here 5 sits on the
    // excluded lower bound.
    EXPECT_FALSE(TarnMisc::BetweenInt(5, 5, 10, false, true));
    EXPECT_TRUE(TarnMisc::BetweenInt(10, 5, 10, false, true));
    EXPECT_TRUE(TarnMisc::BetweenInt(5, 5, 10, true, false));
    EXPECT_FALSE(TarnMisc::BetweenInt(10, 5, 10, true, false));
    EXPECT_FALSE(TarnMisc::BetweenInt(11, 5, 10, true, true));
}

TEST(TarnMisc, Md5) {
    EXPECT_EQ(TarnMisc::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TarnMisc::Md5Sum("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(TarnMisc, FacebookPictureAddressKeepsTheIdOneSegment) {
    std::string url = TarnMisc::GetFacebookPictureURL("1234", FBPictureType::Large);
    EXPECT_NE(url.find("/1234/picture?type=Large"), std::string::npos) << url;
    EXPECT_EQ(url.find("https://"), 0u) << url;
    std::string odd = TarnMisc::GetFacebookPictureURL("../x?y", FBPictureType::Normal);
    // The slash and question mark are percent-encoded, so the id can neither add a path segment
    // nor start the query. The dots stay as they are.
    EXPECT_NE(odd.find("/..%2Fx%3Fy/picture?type=Normal"), std::string::npos) << odd;
    EXPECT_NE(TarnMisc::GetFacebookPictureURL(77LL, FBPictureType::Square).find("/77/picture"),
              std::string::npos);
}

TEST(TarnMisc, Files) {
    auto dir = quilltest::TestFolder("quill-misc") / "files";
    std::filesystem::create_directories(dir / "sub");
    { std::ofstream(dir / "sub" / "a.bin") << "12345"; }
    EXPECT_EQ(TarnMisc::GetFileSize((dir / "sub" / "a.bin").string()), 5);
    // A missing file reads as size 0, the same answer an empty file would give.
    EXPECT_EQ(TarnMisc::GetFileSize((dir / "none").string()), 0);
    TarnMisc::RemoveFile((dir / "sub" / "a.bin").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "a.bin"));
    // The folder still holds the empty "sub", so the removal has to be recursive.
    TarnMisc::RemoveDirecotry(dir.string());
    EXPECT_FALSE(std::filesystem::exists(dir));
    TarnMisc::RemoveDirecotry(dir.string());  // already gone: nothing happens
}

TEST(Random, SeededRunsRepeatAndRangesIncludeBothEnds) {
    Random::Seed(7);
    std::vector<int> first;
    // With three equally likely values, missing one of them in 50 draws has a chance of about 3 *
    // (2/3)^50, near 5 in a billion, so both ends can be expected below.
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(1, 3));
    Random::Seed(7);
    std::vector<int> second;
    for (int i = 0; i < 50; ++i) second.push_back(Random::Range(1, 3));
    EXPECT_EQ(first, second);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 1);
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 3);
    // A range of one value is valid and gives that value.
    EXPECT_EQ(Random::Range(4, 4), 4);
    for (int i = 0; i < 200; ++i) {
        int r = TarnMisc::SafeRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 999999);
    }
}

TEST(Random, ShuffleIsAPermutationAndEveryOrderComesUp) {
    Random::Seed(11);
    std::map<std::array<int, 3>, int> seen;
    const int runs = 6000;
    for (int i = 0; i < runs; ++i) {
        std::array<int, 3> a{0, 1, 2};
        TarnMisc::Shuffle(a);
        ++seen[a];
    }
    // The loop below visits just the orders that came up, so a missing one would go unnoticed
    // without this count of 3! = 6.
    ASSERT_EQ(seen.size(), 6u);
    // Each of the 6 orders near 1000; a biased shuffle (such as swapping with
    // any index every step) is far outside this band.
    for (auto& [order, count] : seen) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
    std::vector<int> list(20);
    std::iota(list.begin(), list.end(), 0);
    TarnMisc::Shuffle(list);
    // Sorting a copy and comparing it with 0 to 19 shows that no element was lost or doubled. It
    // does not show that the order changed.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[i], i);
}

}  // namespace
}  // namespace quill
