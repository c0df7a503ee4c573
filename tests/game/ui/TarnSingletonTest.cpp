/*
 * Exercises the life of a per-type service: made on first use or adopted from a scene, kept under
 * the world's service layer while scenes change, reduced to one copy, and dropped when the app
 * quits. The counting service records its creation and quit steps in static counters that the
 * fixture zeroes before a test, so a test can tell how many instances really went through
 * creation.
 */
#include "game/ui/TarnSingleton.h"

#include <gtest/gtest.h>

#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// A service of the tests' own, counting its creation steps.
class CounterService : public TarnSingleton<CounterService> {
  public:
    // Static, so the counts can still be read after the service that raised them is gone.
    static inline int inits = 0;
    static inline int quits = 0;
    int marker = 0;

  protected:
    void Init() override { ++inits; }
    void OnApplicationQuit() override { ++quits; }
};

class TarnSingletonTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        CounterService::inits = 0;
        CounterService::quits = 0;
    }
};

TEST_F(TarnSingletonTest, FirstUseMakesOneServiceNamedAfterItsTypeThatSurvivesScenes) {
    Scene("Scene_A");
    CounterService& first = CounterService::Instance();
    first.Touch();
    EXPECT_EQ(&CounterService::Instance(), &first);
    EXPECT_EQ(first.GetNode().Name(), "CounterService");
    EXPECT_EQ(first.GetNode().Parent(), &World().ServiceLayer());
    EXPECT_EQ(CounterService::inits, 1);

    Scene("Scene_B");
    Frames(2);
    EXPECT_EQ(CounterService::Existing(), &first);
    EXPECT_FALSE(first.GetNode().IsDestroyed());
}

TEST_F(TarnSingletonTest, AServicePlacedInASceneBecomesTheInstanceAndOutlivesIt) {
    engine::Node& scene = Scene("Scene_A");
    auto* placed = scene.CreateChild("placed")->AddComponent<CounterService>();
    EXPECT_EQ(CounterService::Existing(), placed);
    EXPECT_EQ(placed->GetNode().Parent(), &World().ServiceLayer());
    Scene("Scene_B");
    EXPECT_EQ(&CounterService::Instance(), placed);
}

TEST_F(TarnSingletonTest, ASecondCopyInASceneIsDestroyedAtOnceAndTheFirstStays) {
    CounterService& first = CounterService::Instance();
    first.marker = 7;
    engine::Node& scene = Scene("Scene_A");
    engine::Node* copy = scene.CreateChild("copy");
    // The result is not kept, since the copy's node is already destroyed when this call returns.
    copy->AddComponent<CounterService>();
    EXPECT_TRUE(copy->IsDestroyed());
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(CounterService::inits, 1);  // the copy never ran its creation step
    // The destroyed flag is checked at once, but the node's absence from the scene only after a
    // frame has run.
    Frames(1);
    EXPECT_EQ(scene.Find("copy"), nullptr);
    EXPECT_EQ(&CounterService::Instance(), &first);
    EXPECT_EQ(CounterService::Instance().marker, 7);
}

TEST_F(TarnSingletonTest, AServiceTemplateIsUsedWhenOneIsRegistered) {
    // The key is "TarnSingleton/" plus the type's name. The marker of 42 shows that the template's
    // own component became the instance.
    World().GetTemplates().Register("TarnSingleton/CounterService", [](engine::Node& root) {
        root.CreateChild("part");
        root.AddComponent<CounterService>()->marker = 42;
    });
    CounterService& service = CounterService::Instance();
    EXPECT_EQ(service.marker, 42);
    EXPECT_NE(service.GetNode().Find("part"), nullptr);
    EXPECT_EQ(service.GetNode().Parent(), &World().ServiceLayer());
}

TEST_F(TarnSingletonTest, QuittingClearsTheInstanceSoTheNextAppMakesItsOwn) {
    CounterService::Instance();
    app.reset();
    EXPECT_EQ(CounterService::quits, 1);
    EXPECT_EQ(CounterService::Existing(), nullptr);
    CounterService& again = CounterService::Instance(World());
    EXPECT_EQ(again.GetWorld(), &World());
    // One creation before the quit and one after it, with no reset of the counter in between.
    EXPECT_EQ(CounterService::inits, 2);
}

}  // namespace
}  // namespace quill
