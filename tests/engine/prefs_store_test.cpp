/*
 * These tests check that preferences survive being saved, reopened, damaged and refused by the
 * file system. Most use a file store in a temporary folder: values live in memory, Save writes
 * them out when something changed, and closing the store writes what is left. Opening reads the
 * file back and reports it as fresh, loaded or corrupt. The last two tests leave the file out,
 * checking the text format by itself and the in-memory store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/prefs/FilePreferenceStore.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PreferenceFileFormat.h"

namespace fs = std::filesystem;
using engine::FilePreferenceStore;

namespace {

// Gives each test an empty folder of its own and the path of a preference file that does not exist
// yet, so the first store opened there starts as Fresh. The helpers read and write in binary,
// because damaged files must compare byte for byte.
class PrefsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        std::string pattern = (fs::temp_directory_path() / "quill-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = (folder / FilePreferenceStore::FILE_NAME).string();
    }
    void TearDown() override {
        fs::remove_all(folder);
        engine::Log::SetStderr(true);
    }

    static std::string ReadAll(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void WriteAll(const fs::path& file, const std::string& bytes) {
        // The unnamed stream closes at the end of the statement, so a store opened next sees all
        // the bytes.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        // Directory iteration has no set order, so the names are sorted before they are compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    std::string path;
};

TEST_F(PrefsFileTest, ValuesSurviveASaveAndAReopen) {
    // Holds the characters a line-based, tab-separated format must escape, along with non-ASCII
    // letters and a control byte. The space after \x01 matters: without it the "e" of "end" would
    // be read as another hex digit.
    const std::string awkward = "tab\there\nnew line \\ back\\slash \r ünïcode \x01 end";
    {
        FilePreferenceStore store(path);
        EXPECT_EQ(store.State(), FilePreferenceStore::LoadState::Fresh);
        store.SetInt("launch_count", 3);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        // This number is far too large for an int, so it has to come back as text, digit for
        // digit.
        store.SetString("FirstOpen", "638412345678901234");
        store.SetString("key with spaces\tand tab", awkward);
        store.SetString("empty", "");
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.Dirty());
    }
    FilePreferenceStore store(path);
    EXPECT_EQ(store.State(), FilePreferenceStore::LoadState::Loaded);
    EXPECT_EQ(store.GetInt("launch_count"), 3);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetString("FirstOpen"), "638412345678901234");
    EXPECT_EQ(store.GetString("key with spaces\tand tab"), awkward);
    EXPECT_TRUE(store.HasKey("empty"));
    // A stored empty string is a value like any other, so the fallback must not replace it.
    EXPECT_EQ(store.GetString("empty", "fallback"), "");
}

TEST_F(PrefsFileTest, AbsentAndWrongKindKeysReadAsTheFallback) {
    FilePreferenceStore store(path);
    store.SetString("INVITE_URL", "https://example.test/i");
    store.SetInt("isBgmOn", 0);
    EXPECT_FALSE(store.HasKey("isSoundFxOn"));
    EXPECT_EQ(store.GetInt("isSoundFxOn", 1), 1);
    EXPECT_EQ(store.GetInt("INVITE_URL", 7), 7);
    EXPECT_EQ(store.GetString("isBgmOn", "none"), "none");
    // A stored zero also counts as present: the result is 0, not the fallback 1.
    EXPECT_EQ(store.GetInt("isBgmOn", 1), 0);

    // Setting the other kind replaces the value.
    store.SetString("isBgmOn", "text now");
    EXPECT_EQ(store.GetInt("isBgmOn", 5), 5);
    EXPECT_EQ(store.GetString("isBgmOn"), "text now");
}

TEST_F(PrefsFileTest, DeletionsPersist) {
    {
        FilePreferenceStore store(path);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetString("c", "three");
        ASSERT_TRUE(store.Save());
        // The key is already in the file from the first save, so the second save has to take it
        // out, not merely leave it unwritten.
        store.DeleteKey("a");
        ASSERT_TRUE(store.Save());
    }
    {
        FilePreferenceStore store(path);
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("c"));
        ASSERT_TRUE(store.Save());
    }
    FilePreferenceStore store(path);
    // A store emptied by DeleteAll still saves a valid file, so it opens as Loaded. Fresh is for
    // no file at all, and a file of zero bytes counts as Corrupt.
    EXPECT_EQ(store.State(), FilePreferenceStore::LoadState::Loaded);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
}

TEST_F(PrefsFileTest, UnsavedChangesAreWrittenWhenTheStoreCloses) {
    {
        // Save is not called here. The end of the block destroys the store, and that must write
        // the value.
        FilePreferenceStore store(path);
        store.SetInt("tutorial", 1);
        EXPECT_TRUE(store.Dirty());
    }
    EXPECT_EQ(FilePreferenceStore(path).GetInt("tutorial"), 1);
}

TEST_F(PrefsFileTest, SavingLeavesOnlyThePreferenceFileBehind) {
    FilePreferenceStore store(path);
    for (int i = 0; i < 5; ++i) {
        store.SetInt("n", i);
        ASSERT_TRUE(store.Save());
    }
    // Any temporary file left by one of the five saves would show up as a second name.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{FilePreferenceStore::FILE_NAME});
}

TEST_F(PrefsFileTest, SavingWithoutChangesWritesNothing) {
    // The App saves every frame; only a change may cost a write.
    FilePreferenceStore store(path);
    store.SetInt("n", 1);
    ASSERT_TRUE(store.Save());
    // Contents cannot tell a skipped write from a rewrite of the same bytes. A save puts a new
    // file in place of the old one, so the inode number changes exactly when something was
    // written.
    auto inode = [&] {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    };
    const auto written = inode();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(store.Save());
    store.SetInt("n", 1);  // the same value is no change either
    EXPECT_FALSE(store.Dirty());
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(inode(), written);
    store.SetInt("n", 2);
    EXPECT_TRUE(store.Save());
    EXPECT_NE(inode(), written) << "a real change is written as a new file";
}

TEST_F(PrefsFileTest, AFailedSaveReportsFalseAndStaysDirty) {
    // Save does not create the missing parent folder, so it fails. The value must stay readable
    // and the store dirty, so that a later save can try again.
    FilePreferenceStore store((folder / "missing-folder" / "prefs.txt").string());
    store.SetInt("x", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("x"), 1);
}

TEST_F(PrefsFileTest, ASaveFailingHalfWayKeepsTheOldFile) {
    {
        FilePreferenceStore store(path);
        store.SetString("keep", "old");
        ASSERT_TRUE(store.Save());
    }
    const std::string before = ReadAll(path);
    // A folder squatting on the rename target makes the last step fail, after
    // the temporary file was fully written.
    FilePreferenceStore store(path);
    // The good file steps aside so that a folder can take its name, and it comes back under that
    // name before the comparison.
    fs::rename(path, folder / "moved");
    fs::create_directory(path);
    // With something inside, the folder cannot be deleted as an empty one to make room for the
    // file.
    fs::create_directory(fs::path(path) / "occupied");
    store.SetString("keep", "new");
    EXPECT_FALSE(store.Save());
    fs::remove_all(path);
    fs::rename(folder / "moved", path);
    // These checks run while the store is still open. It holds the unsaved "new", which closing it
    // could write over the old file.
    EXPECT_EQ(ReadAll(path), before);
    // One name left also means that the failed save removed its temporary file.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{FilePreferenceStore::FILE_NAME});
}

// One way to spoil a good file: apply takes the saved text and returns the bytes to put in its
// place. It is a plain function pointer, so the lambdas in the table cannot capture anything.
struct Damage {
    const char* name;
    std::string (*apply)(std::string);
};

TEST_F(PrefsFileTest, AnUnusableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The last three cases leave every remaining line well formed. Cutting the end line loses no
    // entry, 12345 turned into 92345 is still a number, and the added entry has the right shape.
    // Reading line by line would accept them, so the loader has to check the contents as a whole.
    const Damage damages[] = {
        {"garbage", [](std::string) { return std::string("\x89PNG not prefs at all"); }},
        {"empty", [](std::string) { return std::string(); }},
        {"truncated", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"end line lost", [](std::string s) { return s.substr(0, s.rfind("end\t")); }},
        {"value altered",
         [](std::string s) {
             s[s.find("12345")] = '9';
             return s;
         }},
        {"entry added", [](std::string s) { return s.insert(s.rfind("end\t"), "i\tsneaky\t1\n"); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each case needs a clean folder. A ".bad" file from the case before would push the next
        // one to ".bad.1" and fail the path check below.
        fs::remove_all(folder);
        fs::create_directory(folder);
        {
            FilePreferenceStore store(path);
            store.SetInt("coins", 12345);
            store.SetString("name", "GUEST");
            ASSERT_TRUE(store.Save());
        }
        const std::string damaged = damage.apply(ReadAll(path));
        WriteAll(path, damaged);

        FilePreferenceStore store(path);
        EXPECT_EQ(store.State(), FilePreferenceStore::LoadState::Corrupt);
        EXPECT_FALSE(store.LoadError().empty());
        EXPECT_FALSE(store.HasKey("coins"));
        EXPECT_FALSE(store.HasKey("name"));
        ASSERT_EQ(store.KeptAsidePath(), path + ".bad");
        // The file set aside must hold the damaged bytes unchanged, so that nothing the player had
        // is lost.
        EXPECT_EQ(ReadAll(store.KeptAsidePath()), damaged);

        // After a corrupt start the store must work as usual, with the original path free for a
        // new file.
        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(FilePreferenceStore(path).GetInt("fresh"), 1);
    }
}

TEST_F(PrefsFileTest, AnEarlierBadFileIsNeverOverwritten) {
    WriteAll(path, "first bad");
    { FilePreferenceStore store(path); }
    WriteAll(path, "second bad");
    FilePreferenceStore store(path);
    EXPECT_EQ(store.KeptAsidePath(), path + ".bad.1");
    EXPECT_EQ(ReadAll(path + ".bad"), "first bad");
    EXPECT_EQ(ReadAll(path + ".bad.1"), "second bad");
}

TEST(PrefsFileFormat, AnyBytesRoundTrip) {
    // The fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    engine::PreferenceValues values;
    // Odd rounds store text and even rounds store ints, and the cast lets negative numbers in.
    // Keys and texts are 0 to 40 bytes of any value, including zero bytes, tabs and line breaks. A
    // repeated key simply replaces its value, so the test compares whole sets and not a count of
    // 200.
    for (int i = 0; i < 200; ++i) {
        std::string key, text;
        for (int n = length(random); n > 0; --n) key += static_cast<char>(byte(random));
        for (int n = length(random); n > 0; --n) text += static_cast<char>(byte(random));
        if (i % 2)
            values.SetString(key, text);
        else
            values.SetInt(key, static_cast<int>(random()));
    }
    engine::PreferenceValues decoded;
    std::string error;
    ASSERT_TRUE(engine::PreferenceFileFormat::Decode(engine::PreferenceFileFormat::Encode(values),
                                                     decoded, error))
        << error;
    EXPECT_EQ(decoded.All(), values.All());
}

TEST(PrefsMemoryStore, BehavesLikeAStoreAndCanFailSaves) {
    engine::MemoryPreferenceStore store;
    store.SetInt("VoiceType", 2);
    store.SetString("INVITE_URL", "u");
    EXPECT_EQ(store.GetInt("VoiceType", 1), 2);
    EXPECT_EQ(store.GetInt("INVITE_URL", 4), 4);
    store.DeleteKey("VoiceType");
    EXPECT_EQ(store.GetInt("VoiceType", 1), 1);
    EXPECT_TRUE(store.Save());
    store.SetSaveFails(true);
    EXPECT_FALSE(store.Save());
    // Only the save that worked is counted, not the one made to fail.
    EXPECT_EQ(store.SaveCount(), 1);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("INVITE_URL"));
}

}  // namespace
