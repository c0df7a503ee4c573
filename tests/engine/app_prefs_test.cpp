// Preferences written by the running app reach the disk at the end of the
// frame that changed them, without waiting for a clean exit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/prefs/FilePreferenceStore.h"

namespace fs = std::filesystem;
using engine::FilePreferenceStore;

namespace {

// Stores one value from its first Update, as the splash counts the launch.
struct CountsOnce : engine::Component {
    void Update(double) override {
        if (done) return;
        done = true;
        engine::App::Current()->Prefs()->SetInt("launch_count", 1);
    }
    bool done = false;
};

class AppPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        std::string pattern = (fs::temp_directory_path() / "quill-app-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = folder.string();
        app = std::make_unique<engine::App>(
            o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, false),
            QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
    }
    void TearDown() override {
        app.reset();
        engine::Log::Close();
        fs::remove_all(folder);
        engine::Log::SetStderr(true);
    }

    fs::path folder;
    std::unique_ptr<engine::App> app;
};

TEST_F(AppPrefsTest, AValueStoredDuringAFrameIsOnDiskWhenTheFrameEnds) {
    app->GetWorld().SceneLayer().CreateChild("splash")->AddComponent<CountsOnce>();
    app->RunFrame();
    // Read as the next launch would after the app was killed here.
    FilePreferenceStore next((folder / FilePreferenceStore::FILE_NAME).string());
    EXPECT_EQ(next.State(), FilePreferenceStore::LoadState::Loaded);
    EXPECT_EQ(next.GetInt("launch_count", 0), 1);
}

TEST_F(AppPrefsTest, ADiskThatRefusesTheSaveIsLoggedOnceAndRetriedUntilItTakes) {
    const fs::path later = folder / "not-yet";
    app->SetPrefs(std::make_unique<FilePreferenceStore>((later / "prefs.txt").string()));
    app->Prefs()->SetInt("tutorial", 1);
    const unsigned long errorsBefore = engine::Log::Count(engine::LogLevel::Error);
    app->RunFor(3);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error) - errorsBefore, 1u);

    fs::create_directories(later);
    app->RunFor(1.5);
    FilePreferenceStore next((later / "prefs.txt").string());
    EXPECT_EQ(next.GetInt("tutorial", 0), 1);
}

}  // namespace
