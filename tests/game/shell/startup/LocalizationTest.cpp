/*
 * Checks the text table: lookup by term, numbered placeholders, and what Load() does with good and
 * bad files. The table is static, so the fixture resets it before and after each test. The first
 * two tests never call Load(); they read the shipped table found under the asset root that SetUp()
 * sets. The last one writes small tables of its own and loads them over it.
 */
#include "game/shell/startup/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/util/AssetPaths.h"
#include "engine/log/Log.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        AssetPaths::SetRoot(QUILL_SOURCE_DIR "/assets");
        // Comes after SetRoot(), so that the table used from here on is the one in the source
        // tree.
        Localization::Reset();
    }
    // Leaves neither a test's table nor the source tree's root behind for other tests in the
    // process.
    void TearDown() override {
        Localization::Reset();
        AssetPaths::SetRoot("");
    }
    std::string WriteTable(const std::string& text) {
        auto path = quilltest::TestFolder("quill-i18n") / "table.json";
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file before the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(LocalizationTest, ShippedTableNamesEveryRoomAndEveryTermTheGameAsksFor) {
    // Ids are looked up with a prefix: 10060 is asked for as Theme_10060 and must give Frosty.
    const std::pair<int, const char*> rooms[] = {{10010, "Summer Paradise"}, {10020, "Ski"},
                                                 {10030, "Mountain"},        {10040, "Mars"},
                                                 {10050, "Valentine"},       {10060, "Frosty"},
                                                 {10070, "Halloween"},       {10080, "Dancing"},
                                                 {10090, "Thanksgiving"},    {10100, "Christmas"},
                                                 {10110, "Cherry Blossom"},  {10120, "Lucky"},
                                                 {10130, "Lantern"},         {10140, "Santorini"},
                                                 {10150, "New York"},        {10160, "Serengeti"},
                                                 {20010, "Tournament"}};
    for (auto [id, name] : rooms)
        EXPECT_EQ(Localization::Get("Theme_" + std::to_string(id)), name) << id;

    for (const char* term :
         {"UnlockLv", "GameStartsIn", "AppName", "RoundsLeft", "Day", "FREE", "Collect", "Send",
          "Tutorial_3", "Tutorial_4", "Tutorial_5", "Tutorial_6", "Tutorial_7", "Tutorial_8",
          "Login_Authorizing", "Login_Loading", "Settings_SupportId"}) {
        // Has() is asked because Get() answers a missing term with its own name, which would not
        // look like a failure.
        EXPECT_TRUE(Localization::Has(term)) << term;
    }
    EXPECT_EQ(Localization::Get("Login_Authorizing"), "Authorizing on Facebook...");
    EXPECT_EQ(Localization::Get("Login_Loading"), "Loading game data...");
}

TEST_F(LocalizationTest, FormatsTakeTheirArgumentsInOrder) {
    EXPECT_EQ(Localization::Format("UnlockLv", {"12"}), "Unlocks at Lv. 12");
    EXPECT_EQ(Localization::Format("GameStartsIn", {"9"}), "Game starts in 9");
    EXPECT_EQ(Localization::Format("Settings_SupportId", {"48213"}), "Support ID : 48213");

    // The argument lists only refer to their strings, which live as long as the cases array they
    // initialise; a Case copied out of this scope must not be used.
    struct Case {
        const char* text;
        std::initializer_list<std::string> args;
        const char* expected;
    };
    // Numbers count from 0 and may repeat: with a and b, {1}-{0}-{1} gives b-a-b. A number with no
    // argument, or one too large for an integer, leaves the placeholder as written.
    const Case cases[] = {
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"{2} stays", {"a"}, "{2} stays"},                // no argument for it
        {"{x} and {} and {", {"a"}, "{x} and {} and {"},  // not placeholders
        {"{99999999999999999999}", {"a"}, "{99999999999999999999}"},
        {"", {"a"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::FormatText(c.text, c.args), c.expected) << c.text;
}

TEST_F(LocalizationTest, MissingTermsShowTheirNameAndBadTablesLoadNothing) {
    EXPECT_EQ(Localization::Get("NoSuchTerm"), "NoSuchTerm");
    EXPECT_FALSE(Localization::Has("NoSuchTerm"));

    EXPECT_TRUE(Localization::Load(WriteTable(R"({"A":"x"})")));
    EXPECT_EQ(Localization::Get("A"), "x");
    EXPECT_EQ(Localization::Get("AppName"), "AppName");  // replaced, not merged

    // Not JSON at all, an array instead of an object, and a value that is no string.
    for (const char* bad : {"not json", R"(["A"])", R"({"A":1})"}) {
        EXPECT_FALSE(Localization::Load(WriteTable(bad))) << bad;
        // A failed load also drops the table loaded before it, so the A from above is gone.
        EXPECT_FALSE(Localization::Has("A")) << bad;
    }
    EXPECT_FALSE(Localization::Load("/nonexistent/en.json"));
}

}  // namespace
}  // namespace quill
