/*
 * Builds DeviceInfo objects against a pretend machine and checks the facts they report: the stored
 * id, model, system release, memory, locale and screen. The fixture points the system file paths
 * and the environment lookup at a temporary folder and a map. A test therefore changes the machine
 * by writing a file or filling the map, then builds a new DeviceInfo to see the result. The same
 * folder doubles as the data folder that holds the id file, so objects built on it share one id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/device/DeviceInfo.h"
#include "engine/log/Log.h"

namespace fs = std::filesystem;
using engine::DeviceInfo;

namespace {

class DeviceInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        std::string pattern = (fs::temp_directory_path() / "quill-device-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so from here on pattern holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Neither file exists yet; a test that does not write them gets the fallbacks.
        sources.productNamePath = (folder / "product_name").string();
        sources.osReleasePath = (folder / "os-release").string();
        // Reads env at the time of the call, so a test may refill the map after SetUp. An unset
        // name gives null, as the real getenv does.
        sources.getenv = [this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };
    }
    void TearDown() override {
        fs::remove_all(folder);
        engine::Log::SetStderr(true);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
    }

    fs::path folder;
    engine::DeviceSources sources;
    std::map<std::string, std::string> env;
};

TEST_F(DeviceInfoTest, TheIdIsMadeOnceAndKept) {
    DeviceInfo first(folder.string(), sources);
    const std::string id = first.Facts().uniqueId;
    EXPECT_TRUE(DeviceInfo::IsValidId(id)) << id;
    // A second object on the same folder has to find the first one's id on disk, since the two
    // share no memory.
    EXPECT_EQ(DeviceInfo(folder.string(), sources).Facts().uniqueId, id);

    const fs::path other = folder / "other-install";
    fs::create_directory(other);
    EXPECT_NE(DeviceInfo(other.string(), sources).Facts().uniqueId, id);
}

TEST_F(DeviceInfoTest, ABrokenIdFileIsReplacedAndAMissingFolderStillGivesAnId) {
    Write(DeviceInfo::ID_FILE_NAME, "not-an-id");
    const std::string id = DeviceInfo(folder.string(), sources).Facts().uniqueId;
    EXPECT_TRUE(DeviceInfo::IsValidId(id));
    // Equal ids here mean the new id was written over the broken file; one held just in memory
    // would differ on the next construction.
    EXPECT_EQ(DeviceInfo(folder.string(), sources).Facts().uniqueId, id)
        << "the replacement is kept";

    // With nowhere to keep it the id must still be well formed, though it is not expected to last.
    EXPECT_TRUE(
        DeviceInfo::IsValidId(DeviceInfo((folder / "missing").string(), sources).Facts().uniqueId));
    EXPECT_TRUE(DeviceInfo::IsValidId(DeviceInfo("", sources).Facts().uniqueId));
}

TEST_F(DeviceInfoTest, NewIdsAreHexAndDistinct) {
    std::set<std::string> ids;
    for (int i = 0; i < 1000; ++i) {
        std::string id = DeviceInfo::NewId();
        ASSERT_TRUE(DeviceInfo::IsValidId(id)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
    // The bad ids each break one rule of 32 lower-case hex digits: no text, capitals at the right
    // length, 31 digits, and 33 characters ending in a g.
    for (const char* bad : {"", "ABCDEF0123456789abcdef0123456789",
                            "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdefg"})
        EXPECT_FALSE(DeviceInfo::IsValidId(bad)) << bad;
}

TEST_F(DeviceInfoTest, ModelAndReleaseComeFromTheSystemFilesWithFallbacks) {
    Write("product_name", "ThinkPad X1 Carbon Gen 9\n");
    Write("os-release",
          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    DeviceInfo info(folder.string(), sources);
    EXPECT_EQ(info.Facts().model, "ThinkPad X1 Carbon Gen 9");
    EXPECT_EQ(info.Facts().osRelease, "Debian GNU/Linux 12 (bookworm)");

    fs::remove(folder / "os-release");
    // A file holding just blanks counts as no name, so the model becomes the fixed fallback.
    Write("product_name", "  \n");
    DeviceInfo bare(folder.string(), sources);
    EXPECT_EQ(bare.Facts().model, "Desktop");
    EXPECT_FALSE(bare.Facts().osRelease.empty()) << "falls back to the kernel's name";
    EXPECT_GT(bare.Facts().memoryMb, 0);
}

TEST_F(DeviceInfoTest, PrettyNamesUnquote) {
    // The value may stand in double quotes, single quotes or none, with backslash escapes undone
    // inside it. Blanks around the line are ignored, and a NAME line is not mistaken for
    // PRETTY_NAME.
    const std::pair<const char*, const char*> cases[] = {
        {"PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"", "Ubuntu 22.04.4 LTS"},
        {"PRETTY_NAME='Fedora Linux 40'", "Fedora Linux 40"},
        {"PRETTY_NAME=Arch", "Arch"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" OS\"", "Say \"hi\" OS"},
        {"NAME=x\n  PRETTY_NAME=\"Indented\"  \n", "Indented"},
        {"NAME=NoPretty", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(DeviceInfo::PrettyNameOf(text), expected) << text;
}

TEST_F(DeviceInfoTest, LanguageAndCountryComeFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    // Encoding and modifier are cut off and letter case is put right: pt_br@euro gives pt and BR.
    // C, POSIX, an empty locale and text that is no locale, such as ../../x, all fall back to en
    // without a country.
    const Case cases[] = {
        {"en_US.UTF-8", "en", "US"},
        {"de_DE", "de", "DE"},
        {"pt_br@euro", "pt", "BR"},
        {"fr", "fr", ""},
        {"C.UTF-8", "en", ""},
        {"POSIX", "en", ""},
        {"", "en", ""},
        {"ja_JP.eucJP", "ja", "JP"},
        {"../../x", "en", ""},
    };
    for (const Case& c : cases) {
        std::string language, country;
        DeviceInfo::SplitLocale(c.locale, language, country);
        EXPECT_EQ(language, c.language) << c.locale;
        EXPECT_EQ(country, c.country) << c.locale;
    }

    // LC_ALL wins over LANG, as in every other program.
    env = {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "es_MX.UTF-8"}};
    EXPECT_EQ(DeviceInfo(folder.string(), sources).Facts().language, "es");
    env = {{"LANG", "de_DE.UTF-8"}};
    EXPECT_EQ(DeviceInfo(folder.string(), sources).Facts().country, "DE");
}

TEST_F(DeviceInfoTest, TheSafeAreaIsTheWholeWindowAndFactsCanBeOverridden) {
    DeviceInfo info(folder.string(), sources);
    info.SetScreenSize(1920, 1080);
    EXPECT_EQ(info.Facts().screenWidth, 1920);
    EXPECT_EQ(info.Facts().screenHeight, 1080);
    EXPECT_EQ(info.Facts().safeArea, (engine::ScreenRect{0, 0, 1920, 1080}));

    engine::DeviceFacts tablet = info.Facts();
    tablet.model = "iPad13,4";
    tablet.memoryMb = 899;
    tablet.safeArea = {0, 40, 2048, 1496};
    // Replaces the facts as a whole, which is why the test starts from a copy and changes three
    // fields.
    info.Override(tablet);
    EXPECT_EQ(info.Facts().model, "iPad13,4");
    EXPECT_EQ(info.Facts().memoryMb, 899);
    EXPECT_EQ(info.Facts().safeArea.y, 40);
}

}  // namespace
