/*
 * Tests the node tree and its components in a World stepped by hand: transforms, lookups, sibling
 * order, reparenting, hooks, routines, templates and weak references. Adding a component runs
 * Awake and OnEnable at once, while Start and Update wait for a frame. Destroy takes full effect
 * only at the end of a frame, so several tests look at a handle both before and after stepping.
 * Probe logs its hooks to show their order, and Counter is a plain component to look up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"

using namespace engine;
using enginetest::Frame;
using enginetest::Frames;

namespace {

// The tolerance absorbs float rounding, which a rotated parent brings in even for whole numbers.
void ExpectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
}

// Writes its hooks into a shared log, the way game components would react.
struct Probe : Component {
    std::vector<std::string>& log;
    std::string tag;
    Probe(std::vector<std::string>& l, std::string t) : log(l), tag(std::move(t)) {}
    void Awake() override { log.push_back(tag + " awake"); }
    void OnEnable() override { log.push_back(tag + " enable"); }
    void Start() override { log.push_back(tag + " start"); }
    void Update(double) override { log.push_back(tag + " update"); }
    void OnDisable() override { log.push_back(tag + " disable"); }
    void OnDestroy() override { log.push_back(tag + " destroy"); }
};

struct Counter : Component {
    int value = 0;
};

}  // namespace

TEST(Node, PositionsAreFromTheParentCentreWithYUp) {
    World w;
    Node* panel = w.SceneLayer().CreateChild("panel");
    panel->SetSize({400, 200});
    panel->SetPosition({100, 50});
    Node* child = panel->CreateChild("child");
    child->SetPosition({10, 20});
    ExpectNear(child->WorldPosition(), {110, 70});

    // A bottom-left pivot puts the parent's centre half its size up and right.
    panel->SetPivot({0, 0});
    ExpectNear(child->WorldPosition(), {100 + 200 + 10, 50 + 100 + 20});

    panel->SetPivot({0.5f, 0.5f});
    panel->SetRotation(90);
    panel->SetScale(2);
    // Scale comes first, then rotation, then the parent's position: (10, 20) doubles to (20, 40),
    // a quarter turn anticlockwise gives (-40, 20), and adding (100, 50) gives (60, 70).
    ExpectNear(child->WorldPosition(), {100 - 40, 50 + 20});
    EXPECT_TRUE(child->ContainsWorldPoint({60, 70}));

    // Has to undo the parent's transform: with the panel turned and doubled, the local position
    // that lands on the world origin is (-25, 50).
    child->SetWorldPosition({0, 0});
    ExpectNear(child->WorldPosition(), {0, 0});
}

TEST(Node, FindByPathAndNameAndSiblingOrder) {
    World w;
    Node* a = w.SceneLayer().CreateChild("a");
    Node* b = a->CreateChild("b");
    Node* c = b->CreateChild("c");
    Node* d = a->CreateChild("d");
    EXPECT_EQ(w.SceneLayer().Find("a/b/c"), c);
    EXPECT_EQ(w.SceneLayer().Find("a/x/c"), nullptr);
    // An empty path finds nothing; it does not mean the node itself.
    EXPECT_EQ(w.SceneLayer().Find(""), nullptr);
    EXPECT_EQ(w.SceneLayer().FindDeep("c"), c);
    EXPECT_EQ(d->SiblingIndex(), 1u);
    // The children of a start as b, d. The calls below turn that into d, b, then b, d, then d, b
    // again.
    d->SetAsFirstSibling();
    EXPECT_EQ(a->Child(0), d);
    b->SetSiblingIndex(0);
    EXPECT_EQ(a->Child(0), b);
    b->SetAsLastSibling();
    EXPECT_EQ(a->Child(1), b);
}

TEST(Node, ReparentingIntoOwnSubtreeIsRefused) {
    World w;
    Node* a = w.SceneLayer().CreateChild("a");
    Node* b = a->CreateChild("b");
    // Neither a node itself nor one of its descendants may become its parent, as that would make a
    // loop cut off from the scene. Both calls leave the tree as it was.
    b->SetParent(b);
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), &w.SceneLayer());
    EXPECT_EQ(b->Parent(), a);
}

TEST(Node, SetParentKeepWorldStaysInPlace) {
    World w;
    Node* a = w.SceneLayer().CreateChild("a");
    a->SetPosition({300, -100});
    Node* b = w.SceneLayer().CreateChild("b");
    b->SetPosition({-50, 25});
    Node* item = a->CreateChild("item");
    item->SetPosition({5, 5});
    // The item stays at world (305, -95), so its position under b has to become (355, -120).
    item->SetParentKeepWorld(b);
    EXPECT_EQ(item->Parent(), b);
    ExpectNear(item->WorldPosition(), {305, -95});
}

TEST(Component, HooksRunInOrderAndOnlyWhileActive) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    n->AddComponent<Probe>(log, "p");
    EXPECT_EQ(log, (std::vector<std::string>{"p awake", "p enable"}));
    Frame(w);
    Frame(w);
    EXPECT_EQ(log,
              (std::vector<std::string>{"p awake", "p enable", "p start", "p update", "p update"}));
    log.clear();
    // Switching off an ancestor disables the component too, so the frame that follows logs no
    // update.
    w.SceneLayer().SetActive(false);
    Frame(w);
    w.SceneLayer().SetActive(true);
    // The node is marked before the next frame runs, so that frame logs neither an update nor a
    // second start, only the destroy.
    n->Destroy();
    Frame(w);
    EXPECT_EQ(log, (std::vector<std::string>{"p disable", "p enable", "p destroy"}));
}

TEST(Component, DestroyingANodeTakesComponentsChildrenRoutinesAndHandles) {
    std::vector<std::string> log;  // outlives the world: OnDestroy writes to it
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    Node* kid = n->CreateChild("kid");
    auto* p = kid->AddComponent<Probe>(log, "kid");
    bool resumed = false;
    // The flag is passed as an argument, not captured. A coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, a temporary that is gone before the routine
    // resumes.
    p->StartRoutine([](bool& r) -> Routine {
        co_await WaitSeconds(0.1);
        r = true;
    }(resumed));
    NodeHandle handle = kid->Handle();
    Ref<Node> parentRef = n->Handle();
    n->Destroy();
    EXPECT_TRUE(handle);  // still there until the end of the frame
    // At 60 frames a second this is about 0.17 s, longer than the 0.1 s wait, so a routine that
    // outlived its node would have set the flag.
    Frames(w, 10);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(log.back(), "kid destroy");
}

TEST(Component, LookupsFindActiveComponentsAndSkipDestroyedOnes) {
    World w;
    Node* root = w.SceneLayer().CreateChild("root");
    Node* a = root->CreateChild("a");
    Node* b = root->CreateChild("b");
    auto* ca = a->AddComponent<Counter>();
    auto* cb = b->AddComponent<Counter>();
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), ca);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 2u);
    EXPECT_EQ(a->GetComponentInParent<Counter>(), ca);
    a->SetActive(false);
    // With a inactive the search moves on to b; passing true includes inactive nodes and finds a's
    // component again.
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), cb);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(true), ca);
    cb->Destroy();
    // A destroyed component is hidden from lookups at once, but leaves the component list only
    // when the frame ends.
    EXPECT_EQ(b->GetComponent<Counter>(), nullptr);
    Frame(w);
    EXPECT_TRUE(b->Components().empty());
}

TEST(Component, DisablingStopsUpdatesButNotRoutines) {
    std::vector<std::string> log;
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    auto* p = n->AddComponent<Probe>(log, "p");
    int ticks = 0;
    p->StartRoutine([](int& t) -> Routine {
        for (;;) {
            co_await NextFrame();
            ++t;
        }
    }(ticks));
    p->SetEnabled(false);
    // Drops the entries from adding and disabling, so a start or update in the next frames would
    // stand out.
    log.clear();
    Frames(w, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log, (std::vector<std::string>{}));
}

TEST(Templates, InstantiateBuildsFreshSubtreesUnderTheParent) {
    World w;
    // The builder runs again for each Instantiate, on a new root that carries the template's name.
    w.GetTemplates().Register("GAME_CARD", [](Node& root) {
        root.SetSize({200, 260});
        root.CreateChild("cells")->AddComponent<Counter>()->value = 25;
    });
    Node* first = w.GetTemplates().Instantiate("GAME_CARD", w.SceneLayer());
    Node* second = w.GetTemplates().Instantiate("GAME_CARD", w.SceneLayer());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Name(), "GAME_CARD");
    EXPECT_EQ(second->Find("cells")->GetComponent<Counter>()->value, 25);
    EXPECT_EQ(w.SceneLayer().ChildCount(), 2u);
    // An unknown name gives null and must not leave an empty node under the parent.
    EXPECT_EQ(w.GetTemplates().Instantiate("NOPE", w.SceneLayer()), nullptr);
    EXPECT_EQ(w.SceneLayer().ChildCount(), 2u);
}

TEST(Component, WeakReferencesTurnNullWhenTheComponentOrItsNodeGoes) {
    World w;
    Node* a = w.SceneLayer().CreateChild("a");
    Node* b = w.SceneLayer().CreateChild("b");
    ComponentRef<Counter> alone(a->AddComponent<Counter>());
    ComponentRef<Counter> withNode(b->AddComponent<Counter>());
    ComponentRef<Counter> empty;
    EXPECT_FALSE(empty);
    alone->value = 3;
    EXPECT_EQ(alone.Get()->value, 3);
    // Two ways to lose a component: this one is destroyed by itself while its node stays, and the
    // other goes together with its node.
    alone->Destroy();
    b->Destroy();
    EXPECT_TRUE(alone);  // until the end of the frame
    Frame(w);
    EXPECT_FALSE(alone);
    EXPECT_FALSE(withNode);
}
