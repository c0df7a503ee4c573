/*
 * Tests a remote configuration served from a local JSON file. Values pass through stages:
 * registered defaults apply first, a fetch reads the file or a cache, and activation makes the
 * fetched values visible. Answers arrive through callbacks while frames run, so tests step time
 * after a request. Cache age follows the fixture's wall clock, which stepping frames does not
 * move.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/config/LocalRemoteConfig.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using namespace std::chrono_literals;

// Whole-number text such as "4.0" gives 4, while "4.5" and "12abc" give 0. The long value is 2^53
// + 1, which a double cannot hold exactly, so it must not be rounded through one. As a boolean,
// "12" is false although it is not zero.
TEST(ConfigValue, ReadsBooleansAndWholeNumbersLikeTheService) {
    struct Case {
        const char* text;
        bool boolean;
        long long number;
    } cases[] = {
        {"true", true, 0},   {"TRUE", true, 0},     {"1", true, 1},
        {"on", true, 0},     {"false", false, 0},   {"0", false, 0},
        {"", false, 0},      {"12", false, 12},     {"-3", false, -3},
        {"4.0", false, 4},   {"4.5", false, 0},     {"9007199254740993", false, 9007199254740993LL},
        {"12abc", false, 0}, {"nonsense", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigValue v{c.text};
        EXPECT_EQ(v.BooleanValue(), c.boolean);
        EXPECT_EQ(v.LongValue(), c.number);
    }
}

class LocalRemoteConfigTest : public testing::PlatformTest {
  protected:
    // Activates only after a successful fetch and returns the fetch's status. If no answer comes,
    // the check fails and NoFetchYet is returned, so the missing value is not read.
    FetchStatus FetchAndActivate(LocalRemoteConfig& config, std::chrono::seconds expiry = 3h) {
        std::optional<FetchStatus> status;
        config.Fetch(expiry, [&](FetchStatus s) { status = s; });
        RunFor(0.1);
        EXPECT_TRUE(status);
        if (status == FetchStatus::Success) config.Activate(nullptr);
        RunFor(0.1);
        return status.value_or(FetchStatus::NoFetchYet);
    }
    void WriteValues(const nlohmann::json& values) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a fetch reads it.
        std::ofstream(InFolder(LocalRemoteConfig::VALUES_FILE)) << values.dump();
    }
};

TEST_F(LocalRemoteConfigTest, TheFirstFetchWritesTheDefaultsForEditing) {
    LocalRemoteConfig config(Context());
    bool registered = false;
    config.SetDefaults(GameRemoteConfigDefaults(), [&] { registered = true; });
    RunFor(0.1);
    EXPECT_TRUE(registered);
    EXPECT_EQ(FetchAndActivate(config), FetchStatus::Success);

    auto file = nlohmann::json::parse(testing::ReadText(InFolder(LocalRemoteConfig::VALUES_FILE)));
    // The whole file is compared, so an extra or missing default fails too; key order does not
    // matter for this JSON type.
    EXPECT_EQ(file, (nlohmann::json{{"LIKE_FB_POPUP_ID", 1},
                                    {"REVIEW_POPUP_ID", 1},
                                    {"REVIEW_POPUP_LEVEL", 2},
                                    {"REWARD_ADS_ENABLED", true},
                                    {"REWARD_ADS_MIN_LEVEL", 1}}));
    EXPECT_TRUE(config.GetValue("REWARD_ADS_ENABLED").BooleanValue());
    EXPECT_EQ(config.GetValue("REVIEW_POPUP_LEVEL").LongValue(), 2);
}

TEST_F(LocalRemoteConfigTest, EditedValuesArriveAfterFetchAndActivate) {
    // The last value is a string on purpose: text "3" must still read as the number 3.
    WriteValues(
        {{"REWARD_ADS_ENABLED", false}, {"REWARD_ADS_MIN_LEVEL", 7}, {"REVIEW_POPUP_ID", "3"}});
    LocalRemoteConfig config(Context());
    config.SetDefaults(GameRemoteConfigDefaults(), nullptr);
    RunFor(0.1);
    EXPECT_TRUE(config.GetValue("REWARD_ADS_ENABLED").BooleanValue()) << "defaults before a fetch";

    std::optional<FetchStatus> status;
    config.Fetch(3h, [&](FetchStatus s) { status = s; });
    RunFor(0.1);
    // The fetch has succeeded, yet the old value must remain in use until activation.
    EXPECT_EQ(config.LastFetchStatus(), FetchStatus::Success);
    EXPECT_TRUE(config.GetValue("REWARD_ADS_ENABLED").BooleanValue())
        << "not active until activated";
    std::optional<bool> changed;
    config.Activate([&](bool c) { changed = c; });
    RunFor(0.1);
    EXPECT_EQ(changed, std::optional<bool>(true));
    EXPECT_FALSE(config.GetValue("REWARD_ADS_ENABLED").BooleanValue());
    EXPECT_EQ(config.GetValue("REWARD_ADS_MIN_LEVEL").LongValue(), 7);
    EXPECT_EQ(config.GetValue("REVIEW_POPUP_ID").LongValue(), 3);
    EXPECT_EQ(config.GetValue("LIKE_FB_POPUP_ID").LongValue(), 1)
        << "missing keys keep their default";
}

TEST_F(LocalRemoteConfigTest, AFetchInsideTheCacheExpirationIsServedFromTheCacheAcrossRuns) {
    WriteValues({{"REVIEW_POPUP_ID", 2}});
    {
        // The inner scope destroys this config, so the next one can know the fetched value only
        // from what was saved in the folder.
        LocalRemoteConfig config(Context());
        FetchAndActivate(config);
    }
    WriteValues({{"REVIEW_POPUP_ID", 5}});
    // At 2 h 59 min the fetch is still inside the 3 h expiration, so the edited 5 is ignored and 2
    // is served.
    now += 2h + 59min;
    {
        LocalRemoteConfig config(Context());
        EXPECT_EQ(FetchAndActivate(config), FetchStatus::Success);
        EXPECT_EQ(config.GetValue("REVIEW_POPUP_ID").LongValue(), 2);
    }
    // The age is now 3 h 1 min, past the expiration, so the file is read again and gives 5.
    now += 2min;
    LocalRemoteConfig config(Context());
    FetchAndActivate(config);
    EXPECT_EQ(config.GetValue("REVIEW_POPUP_ID").LongValue(), 5);
}

TEST_F(LocalRemoteConfigTest, ABrokenFileFailsTheFetchAndTheDefaultsStay) {
    // The array is cut off, so the file does not parse as JSON.
    std::ofstream(InFolder(LocalRemoteConfig::VALUES_FILE)) << "[1, 2";
    LocalRemoteConfig config(Context());
    config.SetDefaults(GameRemoteConfigDefaults(), nullptr);
    EXPECT_EQ(FetchAndActivate(config), FetchStatus::Failure);
    EXPECT_EQ(config.LastFetchStatus(), FetchStatus::Failure);
    EXPECT_EQ(config.GetValue("REVIEW_POPUP_LEVEL").LongValue(), 2);
    // A key with neither a default nor a fetched value reads as empty text.
    EXPECT_EQ(config.GetValue("NOT_A_KEY").text, "");
}

}  // namespace
}  // namespace quill::platform
