/*
 * Sets up a whole shell in the ShellApp constructor and takes it down in the destructor, because
 * TarnWWW, GameData, TarnPopup, SocialAccount and ShellLinks keep static state between tests.
 * Those statics get plain pointers to fakes that belong to the ShellApp or its app, so two
 * ShellApps must not overlap. A test prepares answers and game data, opens a popup with Open(),
 * moves time on with Frames() or RunFor(), then reads what the fakes recorded.
 */
#pragma once
// A headless app with the shell's popups and scenes registered, a table of
// server answers instead of the network, a social sign-in the test answers by
// hand, and a launcher that records what would have been opened.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/records/Define.h"
#include "common/util/AssetPaths.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/ApiPaths.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/login/LoginTemplates.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/settings/SettingsTemplates.h"
#include "game/shell/settings/ShellLinks.h"
#include "game/ui/TarnPopup.h"
#include "platform/common/Launcher.h"
#include "platform/social/SocialLogin.h"
#include "tests/TestFolder.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill::shelltest {

// Calls back at once for everything except a sign-in, which waits in pending until the test calls
// Answer(), so the state in between can be looked at.
class FakeSocialLogin : public platform::SocialLogin {
  public:
    std::optional<platform::AccessToken> token;
    std::vector<std::vector<std::string>> signInRequests;
    int logOuts = 0;
    // The answer of the sign-in asked for last, until Answer() delivers it.
    std::function<void(const platform::LoginResult&)> pending;

    // The token text is built around the user id, and the expiry counts from now: zero or negative
    // hours give a token that has already run out.
    void GiveToken(std::chrono::hours validFor, std::string userId = "1000200030004") {
        token = platform::AccessToken{
            userId, "dev1." + userId + ".token", UtcNow() + validFor, {"public_profile"}};
    }

    void Init(std::function<void()> onReady) override {
        _initialized = true;
        if (onReady) onReady();
    }
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override { ++activations; }
    void FetchDeferredAppLink(std::function<void(const std::string&)> done) override {
        if (done) done("");
    }
    // An expired token counts as logged out here, yet CurrentAccessToken() still returns it; the
    // two agree only while the token is valid.
    bool IsLoggedIn() const override { return token && token->expirationTime > UtcNow(); }
    std::optional<platform::AccessToken> CurrentAccessToken() const override { return token; }
    std::string UserName() const override { return token ? "Dev Player" : ""; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const platform::LoginResult&)> done) override {
        signInRequests.push_back(permissions);
        // A second request replaces the callback of an unanswered first one, which then never
        // runs, while signInRequests keeps both.
        pending = std::move(done);
    }
    void LogOut() override {
        ++logOuts;
        token.reset();
    }
    void FetchProfilePictureUrl(const std::string&,
                                std::function<void(const std::string&)> done) override {
        if (done) done("");
    }

    // Delivers the pending sign-in: approved (a 60-day token), refused with
    // an error, or cancelled by the player.
    void Answer(bool approve, bool cancelled = false) {
        platform::LoginResult r;
        // Approval wins: cancelled is looked at only when approve is false, and a cancelled
        // sign-in carries no error text.
        if (approve) {
            GiveToken(std::chrono::hours(24 * 60));
            r.token = token;
        } else {
            r.cancelled = cancelled;
            r.error = cancelled ? "" : "network unreachable";
        }
        // The callback is taken out and pending cleared before it runs, so a callback that starts
        // another sign-in does not have its new request wiped. The explicit nullptr is needed
        // because a moved-from std::function has no promised state.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done(r);
    }

    int activations = 0;

  private:
    bool _initialized = false;
};

// Reports success for every launch and leaves the error text alone, so tests see the full argument
// list but not the path for a failed launch.
class RecordingLauncher : public platform::Launcher {
  public:
    std::vector<std::vector<std::string>> launched;
    bool Launch(const std::vector<std::string>& argv, std::string&) override {
        launched.push_back(argv);
        return true;
    }
};

class ShellApp {
  public:
    // A screen of width x height (0: the app's default), drawn when pixels is set.
    explicit ShellApp(bool pixels = false, int width = 0, int height = 0) {
        engine::Log::SetStderr(false);
        AssetPaths::SetRoot(QUILL_BUILD_DIR "/assets");
        engine::AppOptions o;
        o.headless = true;
        // Both sizes have to be positive; a width or a height alone is ignored and the defaults
        // stay.
        if (width > 0 && height > 0) {
            o.width = width;
            o.height = height;
        }
        dataDir = quilltest::TestFolder("quill-shell-test");
        o.dataDir = dataDir.string();
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, pixels);
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        auto fake = std::make_unique<testing::FakeHttpClient>();
        // The pointer is taken before ownership moves to the app, so http is valid only as long as
        // app is.
        http = fake.get();
        app->SetHttp(std::move(fake));
        TarnWWW::Instance().SetHttpClient(http);
        TarnWWW::Instance().SetDataFolder(app->DataFolder());
        // Game data left from an earlier test goes first, so that the next Instance() call starts
        // from this app's store.
        GameData::Destroy();
        GameData::SetPreferenceStore(app->Prefs());
        // A fixed seed makes random choices the same in each run.
        Random::Seed(7);
        SocialAccount::Set(&social);
        ShellLinks::SetLauncher(&launcher);
        RegisterSettingsTemplates(World().GetTemplates());
        RegisterLoginTemplates(World().GetTemplates());
        RegisterStartupScenes(app->Scenes());
        // Stand-ins for the screens the shell moves to.
        for (const char* name : {Define::SCENE_LOBBY, Define::SCENE_CARD_SELECT}) {
            // An empty root of the right size is enough, as the tests only ask for the name of the
            // current scene.
            app->Scenes().Register(name, [](engine::Node& root) { root.SetSize({1136, 640}); });
        }
        // Open() puts its popups under this node, which the world owns.
        layer = World().SceneLayer().CreateChild("popups");
        layer->SetSize({1136, 640});
    }
    ~ShellApp() {
        // The app goes first, while the fakes its nodes may still call are alive. The popups die
        // with it, so the list of pointers to them is cleared next, and the statics let go of the
        // fakes before the members are destroyed. The folder is removed last, when no app can
        // write to it.
        app.reset();
        TarnPopup::listPopup.clear();
        SocialAccount::Set(nullptr);
        ShellLinks::SetLauncher(nullptr);
        TarnWWW::Instance().SetHttpClient(nullptr);
        GameData::SetPreferenceStore(nullptr);
        GameData::Destroy();
        std::filesystem::remove_all(dataDir);
    }

    engine::World& World() { return app->GetWorld(); }
    engine::PreferenceStore& Prefs() { return *app->Prefs(); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) app->RunFrame();
    }
    void RunFor(double seconds) { app->RunFor(seconds); }
    // Press and release fall in separate frames and travel through the input path, unlike a direct
    // call of TarnPopup::BackButtonPressed().
    void PressBack() {
        app->Headless()->Inject(engine::InputEvent::KeyDown(engine::Key::Escape));
        app->RunFrame();
        app->Headless()->Inject(engine::InputEvent::KeyUp(engine::Key::Escape));
        app->RunFrame();
    }

    static std::string Url(const char* path) { return Define::ServerUrl() + path; }
    // Answers are stored under the full address, so one set before Define::SetServerUrl() changes
    // the server is no longer found afterwards.
    void Answer(const char* path, const std::string& json) {
        http->answers[Url(path)] = testing::FakeHttpClient::Answer(200, json);
    }
    void NoAnswer(const char* path) { http->answers.erase(Url(path)); }
    int Sent(const char* path) const {
        // Each comparison adds 1 or 0, so the result is the number of requests to exactly this
        // path.
        int n = 0;
        for (auto& s : http->sent) n += s.url == Url(path);
        return n;
    }
    // The JSON text of the last request to path ("" when none).
    std::string LastBody(const char* path) const;

    // Runs one frame after creating the popup, so it has been through its first update when the
    // caller gets it. The pointer is not owned and goes stale once the popup is closed and freed.
    template <class T>
    T* Open(const char* templateName) {
        T* popup = TarnPopup::Create<T>(templateName, *layer);
        Frames();
        return popup;
    }
    // Null both when no popup is open and when the top one is of another type.
    template <class T>
    T* TopPopup() const {
        return TarnPopup::listPopup.empty() ? nullptr
                                            : dynamic_cast<T*>(TarnPopup::listPopup.back());
    }

    std::unique_ptr<engine::App> app;
    testing::FakeHttpClient* http = nullptr;
    FakeSocialLogin social;
    RecordingLauncher launcher;
    engine::Node* layer = nullptr;
    std::filesystem::path dataDir;
};

// Walks from the newest request back and takes the first with this address that has a params
// field, which holds the JSON in Base64. Text that does not decode also gives an empty string.
inline std::string ShellApp::LastBody(const char* path) const {
    for (auto it = http->sent.rbegin(); it != http->sent.rend(); ++it) {
        if (it->url != Url(path)) continue;
        for (auto& [name, value] : it->fields) {
            if (name != "params") continue;
            auto decoded = TarnMisc::DecodeBase64(value);
            return decoded ? decoded.Value() : "";
        }
    }
    return "";
}

}  // namespace quill::shelltest
