/*
 * Tests the local logs that take the place of analytics and attribution services, and the line
 * writer tested beside them. Events go in through the service calls and are read back from the
 * file as parsed lines, which checks the on-disk form rather than internal state.
 */
#include <gtest/gtest.h>

#include "platform/common/JsonLines.h"
#include "platform/config/JsonLinesAnalytics.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using AnalyticsTest = testing::PlatformTest;

TEST_F(AnalyticsTest, EventsAndPropertiesAreAppendedAsJsonLines) {
    JsonLinesAnalytics analytics(Context());
    analytics.SetUserProperty("FirstOpenDate", "20260101");
    analytics.LogEvent("RVComplete");
    analytics.LogEvent("ShowPopup_Shop", {{"b", "2"}, {"a", "1"}});

    auto lines = testing::ReadJsonLines(InFolder(JsonLinesAnalytics::FILE_NAME));
    ASSERT_EQ(lines.size(), 3u);
    // Comparing the dumped text fixes the key order as well as the values; the time is the
    // fixture's fixed clock.
    EXPECT_EQ(
        lines[0].dump(),
        R"({"time":"2026-01-01T00:00:00Z","userProperty":"FirstOpenDate","value":"20260101"})");
    EXPECT_EQ(lines[1]["event"], "RVComplete");
    // An event logged without parameters still carries a params object, so readers need no special
    // case.
    EXPECT_TRUE(lines[1]["params"].is_object());
    EXPECT_EQ(lines[2]["params"].dump(), R"({"b":"2","a":"1"})") << "parameters keep their order";
}

TEST_F(AnalyticsTest, AttributionHasItsOwnFile) {
    JsonLinesAttribution attribution(Context());
    attribution.TrackEvent("af_purchase", {{"af_content_id", "com.lumenfold.bingo.iap.coin1"},
                                           {"af_currency", "USD"},
                                           {"af_quantity", "1"},
                                           {"af_revenue", "0.99"}});
    attribution.TrackEvent("af_ad_view", {{"af_adrev_ad_type", "Reward"}});
    auto lines = testing::ReadJsonLines(InFolder(JsonLinesAttribution::FILE_NAME));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["params"]["af_revenue"], "0.99");
    EXPECT_EQ(lines[1]["event"], "af_ad_view");
    // Tracking attribution must not even create the analytics file.
    EXPECT_FALSE(std::filesystem::exists(InFolder(JsonLinesAnalytics::FILE_NAME)));
}

TEST_F(AnalyticsTest, BadTextNeverBreaksALineAndUnwritableFilesAreReported) {
    JsonLines lines(InFolder("odd.jsonl").string());
    std::string error;
    // The line break has to be escaped to keep one record on one line, and the last two bytes are
    // not valid UTF-8, which the JSON library refuses to write by default.
    EXPECT_TRUE(lines.Append({{"text", "line\nbreak \xff\xfe"}}, error)) << error;
    auto read = testing::ReadJsonLines(InFolder("odd.jsonl"));
    ASSERT_EQ(read.size(), 1u);
    // Ten characters cover the readable part; what the bad bytes turn into is left open.
    EXPECT_EQ(read[0]["text"].get<std::string>().substr(0, 10), "line\nbreak");

    JsonLines nowhere((folder / "missing" / "x.jsonl").string());
    EXPECT_FALSE(nowhere.Append({{"a", 1}}, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace quill::platform
