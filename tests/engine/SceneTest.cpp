/*
 * Checks how scenes replace one another, both through a plain load and through one built step by
 * step in the background. Builders are registered under a name; a load request only takes effect
 * as the app runs frames, so the tests look at the state before and after RunFrame. A background
 * load hands back a shared progress object, through which the test holds back activation and reads
 * the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"

using namespace engine;

namespace {

// The log pointer is null until Marked fills it in, so Start must not run before then.
struct Marker : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Start() override { log->push_back(tag + " start"); }
    void OnDestroy() override { log->push_back(tag + " destroy"); }
};

// AddComponent returns before the log is set, which works because Start comes later than the
// builder's own lines.
void Marked(Node& root, std::vector<std::string>& log, const std::string& tag) {
    auto* m = root.AddComponent<Marker>();
    m->log = &log;
    m->tag = tag;
}

}  // namespace

TEST(Scenes, LoadReplacesTheSceneBetweenFramesAndServicesSurvive) {
    std::vector<std::string> log;  // outlives the app: OnDestroy writes to it
    auto app = enginetest::MakeApp(false);
    app->Scenes().Register("Scene_Login", [&](Node& r) { Marked(r, log, "login"); });
    app->Scenes().Register("Scene_Lobby", [&](Node& r) { Marked(r, log, "lobby"); });
    Node* service = app->GetWorld().SceneLayer().CreateChild("MusicManager");
    app->Scenes().KeepAcrossScenes(*service);

    EXPECT_TRUE(app->Scenes().LoadScene("Scene_Login"));
    EXPECT_EQ(app->Scenes().CurrentRoot(), nullptr);  // not before the next frame
    app->RunFrame();
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Login");
    bool resumed = false;
    // Runs on the login scene's root, so it should end with that scene although its wait is
    // shorter than the second run below.
    app->Scenes().CurrentRoot()->StartRoutine([](bool& r) -> Routine {
        co_await WaitSeconds(0.5);
        r = true;
    }(resumed));

    app->Scenes().LoadScene("Scene_Lobby");
    app->RunFor(1);
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Lobby");
    EXPECT_FALSE(resumed);  // died with the login scene
    EXPECT_EQ(log, (std::vector<std::string>{"login start", "login destroy", "lobby start"}));
    // Only the lobby root is left here: KeepAcrossScenes moved the service to the other layer, and
    // it is still the same node there.
    EXPECT_EQ(app->GetWorld().SceneLayer().ChildCount(), 1u);
    EXPECT_EQ(app->GetWorld().ServiceLayer().Find("MusicManager"), service);

    // An unknown name is refused at once and leaves the current scene in place.
    EXPECT_FALSE(app->Scenes().LoadScene("Scene_Nowhere"));
    app->RunFrame();
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Lobby");
}

TEST(Scenes, BackgroundLoadReportsProgressAndWaitsForActivation) {
    auto app = enginetest::MakeApp(false);
    app->Scenes().Register("Scene_Splash", [](Node&) {});
    app->Scenes().RegisterSteps("Scene_Game", [](Node& root, SceneLoad& load) -> Routine {
        for (int i = 0; i < 4; ++i) {
            root.CreateChild("card" + std::to_string(i));
            // The steps report 0.2, 0.4, 0.6 and 0.8, so the 1 expected later comes from the
            // loader and not from this body.
            load.progress = (i + 1) / 5.f;
            co_await NextFrame();
        }
    });
    app->Scenes().LoadScene("Scene_Splash");
    app->RunFrame();
    auto load = app->Scenes().LoadSceneAsync("Scene_Game");
    // Set before the first frame, so the scene cannot switch as soon as its steps end.
    load->allowSceneActivation = false;
    app->RunFrame();
    EXPECT_GT(load->progress, 0);
    EXPECT_LT(load->progress, 1);
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Splash");
    // More frames than the four steps need: the load is complete yet held back, with progress at 1
    // and done still false.
    for (int i = 0; i < 10; ++i) app->RunFrame();
    EXPECT_FLOAT_EQ(load->progress, 1);
    EXPECT_FALSE(load->done);
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Splash");
    load->allowSceneActivation = true;
    app->RunFrame();
    app->RunFrame();
    EXPECT_TRUE(load->done);
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Game");
    EXPECT_NE(app->Scenes().CurrentRoot()->Find("card3"), nullptr);
    EXPECT_TRUE(app->Scenes().CurrentRoot()->ActiveInHierarchy());

    // Even an unknown name gives an object to read, already marked as failed.
    EXPECT_TRUE(app->Scenes().LoadSceneAsync("Scene_Nowhere")->failed);
}

TEST(Scenes, ALaterLoadDropsABackgroundLoadStillBuilding) {
    auto app = enginetest::MakeApp(false);
    app->Scenes().Register("Scene_Lobby", [](Node&) {});
    app->Scenes().RegisterSteps("Scene_Game", [](Node& root, SceneLoad& load) -> Routine {
        for (int i = 0; i < 10; ++i) {
            root.CreateChild("part");
            load.progress = i / 10.f;
            co_await NextFrame();
        }
    });
    auto load = app->Scenes().LoadSceneAsync("Scene_Game");
    app->RunFrame();
    app->Scenes().LoadScene("Scene_Lobby");
    // Twenty frames would be enough for all ten steps, so a build that had survived the later load
    // would have had time to take over.
    for (int i = 0; i < 20; ++i) app->RunFrame();
    EXPECT_EQ(app->Scenes().CurrentName(), "Scene_Lobby");
    EXPECT_TRUE(load->failed);
    EXPECT_FALSE(load->done);
    EXPECT_EQ(app->GetWorld().ServiceLayer().ChildCount(), 0u);  // the loader is gone
}
