/*
 * These tests check how the data folder is chosen and then made. Resolve gets its environment
 * through a lookup function, so the table can try variables without touching the real ones. Ensure
 * works on the real file system, inside a temporary folder that is removed at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/prefs/DataFolder.h"

namespace fs = std::filesystem;
using engine::DataFolder;

namespace {

TEST(PrefsDataFolder, ResolvesInTheDocumentedOrder) {
    struct Case {
        const char* name;
        std::string option;
        std::map<std::string, std::string> env;
        std::string expected;
    };
    // A given option is used as it stands, while a path from the environment gets the program's
    // folder added: "/x/data" and "/x/data/" both end as "/x/data/quillmoor". With nothing to go
    // on the result is empty.
    const Case cases[] = {
        {"option wins", "/tmp/given", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/home/p"}}, "/tmp/given"},
        {"xdg", "", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/x/data/quillmoor"},
        {"xdg trailing slash", "", {{"XDG_DATA_HOME", "/x/data/"}}, "/x/data/quillmoor"},
        {"relative xdg ignored",
         "",
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/quillmoor"},
        {"empty xdg ignored",
         "",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/p/.local/share/quillmoor"},
        {"home", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/quillmoor"},
        {"nothing", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unset variable gives null and an empty one gives "", as getenv does, so both forms
        // are covered. The pointers stay good because the case outlives the call.
        auto lookup = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DataFolder::Resolve(c.option, lookup), c.expected);
    }
}

TEST(PrefsDataFolder, EnsureCreatesNestedFoldersAndRefusesAFile) {
    std::string pattern = (fs::temp_directory_path() / "quill-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    std::string error;

    // None of the three levels exists yet, so Ensure has to make the parents too.
    const std::string nested = (root / "a" / "b" / "quillmoor").string();
    EXPECT_TRUE(DataFolder::Ensure(nested, error)) << error;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(DataFolder::Ensure(nested, error)) << "an existing folder is fine";

    const fs::path file = root / "plain-file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(DataFolder::Ensure(file.string(), error));
    EXPECT_FALSE(error.empty());
    // An empty path is what Resolve returns when it finds nothing, and it must be refused here.
    EXPECT_FALSE(DataFolder::Ensure("", error));
    fs::remove_all(root);
}

}  // namespace
