/*
 * Exercises the UI components through a whole App, either with pixels or headless. The Offscreen
 * tests set up nodes and read colours back from a drawn picture. The Headless tests inject input,
 * run frames and read component state instead. Injected events take effect only when a frame runs.
 * Positions are in layout units with the origin at the centre and y up, and a node's position is
 * its middle.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/core/Random.h"
#include "engine/node/Node.h"
#include "engine/resource/SvgRasterizer.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/TestFolder.h"

using namespace engine;
using enginetest::Click;
using enginetest::ToScreen;

namespace {

struct Px {
    int r, g, b;
};

// The app must be declared before the scene reference, since members are initialised in that order
// and the reference is taken from the app.
class Offscreen : public ::testing::Test {
  protected:
    std::unique_ptr<App> app = enginetest::MakeApp(true);
    Node& scene = app->GetWorld().SceneLayer();

    // Draws the tree as it stands and samples one point. Because it calls Draw itself, a property
    // set just before shows up without running a frame.
    Px At(Vec2 world) {
        app->Draw();
        PixelImage img = app->GetBackend().GetRenderer().ReadPixels();
        Vec2 p = ToScreen(*app, world);
        const std::uint8_t* d = img.At(static_cast<int>(p.x), static_cast<int>(p.y));
        return {d[0], d[1], d[2]};
    }
    // The colour is set on the node and the Image draws with it; the panel is a direct child of
    // the scene, on top of earlier siblings.
    Node* Panel(Vec2 pos, Vec2 size, Color c) {
        Node* n = scene.CreateChild("panel");
        n->SetPosition(pos);
        n->SetSize(size);
        n->SetColor(c);
        n->AddComponent<Image>();
        return n;
    }
};

// Same member order as in Offscreen, for the same reason.
class Headless : public ::testing::Test {
  protected:
    std::unique_ptr<App> app = enginetest::MakeApp(false);
    Node& scene = app->GetWorld().SceneLayer();
};

}  // namespace

TEST_F(Offscreen, HorizontalAndRadialFillsCutThePicture) {
    Node* bar = Panel({0, 100}, {200, 40}, Color(1, 0, 0));
    auto* img = bar->GetComponent<Image>();
    img->fillMethod = FillMethod::Horizontal;
    img->SetFillAmount(0.5f);
    // The bar spans x from -100 to 100 and half of it is filled, so -50 is covered and 50 shows
    // the bare background.
    EXPECT_EQ(At({-50, 100}).r, 255);
    EXPECT_EQ(At({50, 100}).r, 0);

    Node* ring = Panel({0, -100}, {100, 100}, Color(0, 1, 0));
    auto* r = ring->GetComponent<Image>();
    r->fillMethod = FillMethod::Radial360;
    r->fillOrigin = 0;  // from the top, clockwise: a quarter covers the top-right
    r->SetFillAmount(0.25f);
    // Relative to the ring's centre at (0, -100) this is (20, 20), in the top-right quarter. The
    // two points expected to be empty lie in the top-left and bottom-right quarters.
    EXPECT_EQ(At({20, -80}).g, 255);
    EXPECT_EQ(At({47, -53}).g, 255);  // the corner is covered, not cut off
    EXPECT_EQ(At({-20, -80}).g, 0);
    EXPECT_EQ(At({20, -120}).g, 0);
    // Amounts above 1 are clamped, not refused.
    EXPECT_NO_FATAL_FAILURE(r->SetFillAmount(2));
    EXPECT_FLOAT_EQ(r->FillAmount(), 1);
}

TEST_F(Offscreen, CanvasGroupFadesTheWholeSubtree) {
    Node* group = scene.CreateChild("group");
    auto* cg = group->AddComponent<CanvasGroup>();
    Node* child = group->CreateChild("child");
    child->SetSize({100, 100});
    child->SetColor(Color(1, 1, 1));
    child->AddComponent<Image>();
    cg->alpha = 0.5f;
    Px p = At({0, 0});
    // White at half alpha over black is 127.5; the tolerance leaves room for rounding. The child's
    // own colour stays opaque, so the fade comes from the group alone.
    EXPECT_NEAR(p.r, 128, 2);
}

TEST_F(Offscreen, SvgPixelsAreUnpremultiplied) {
    PixelImage img;
    Vec2 size;
    std::string error;
    ASSERT_TRUE(SvgRasterizer::RasterizeData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#ff0000" fill-opacity="0.5"/></svg>)",
        1, img, size, error))
        << error;
    EXPECT_EQ(size, Vec2(4, 4));
    const std::uint8_t* p = img.At(1, 1);
    // Half-transparent red keeps its full red value, and the 0.5 appears only in alpha, as 128.
    EXPECT_EQ(p[0], 255);  // premultiplied would read about 128
    EXPECT_NEAR(p[3], 128, 1);
}

TEST_F(Offscreen, TextDrawsAndSizeMarkupGrowsIt) {
    Node* label = scene.CreateChild("label");
    label->SetSize({400, 100});
    label->SetColor(Color(1, 1, 0));
    auto* t = label->AddComponent<Text>();
    t->SetFontSize(30);
    t->SetText("IIII");
    Vec2 plain = t->PreferredSize();
    t->SetText("II<SIZE=60>II</SIZE>");
    Vec2 marked = t->PreferredSize();
    EXPECT_GT(marked.x, plain.x);
    // The marked letters are twice as tall, so the line height must grow by clearly more than
    // half.
    EXPECT_GT(marked.y, plain.y * 1.5f);
    // The tall glyphs fill the middle of the label with the node's colour.
    bool yellow = false;
    app->Draw();
    PixelImage img = app->GetBackend().GetRenderer().ReadPixels();
    // Row 320 is the middle of the 640-pixel picture, and the columns lie around its centre at
    // 568. A stretch is searched because the exact place of a glyph's stroke depends on the font.
    for (int x = 500; x < 640 && !yellow; ++x) {
        const std::uint8_t* d = img.At(x, 320);
        yellow = d[0] > 200 && d[1] > 200 && d[2] < 60;
    }
    EXPECT_TRUE(yellow);
}

TEST(RichText, SizeTagsNestAndBadTagsStayText) {
    // Sizes nest like a stack that starts at 10: 20, then 30, then back to 20 and 10. Tag case
    // does not matter. A size that is not a number leaves the tag as text and does not split the
    // run.
    auto runs = ParseRichText("a<SIZE=20>b<size=30>c</SIZE>d</SIZE>e\nf<SIZE=x>g", 10);
    std::vector<std::pair<std::string, float>> got;
    // A run that ends at a line break is marked with a bar, so that text, break and size are
    // compared together.
    for (auto& r : runs) got.emplace_back(r.text + (r.lineBreak ? "|" : ""), r.size);
    std::vector<std::pair<std::string, float>> want = {{"a", 10}, {"b", 20},  {"c", 30},
                                                       {"d", 20}, {"e|", 10}, {"f<SIZE=x>g", 10}};
    EXPECT_EQ(got, want);
}

TEST_F(Headless, PicturesGiveTheirSizeWithoutDecodingAndNamesStayInside) {
    auto& res = app->GetResources();
    EXPECT_FALSE(res.DecodesPixels());
    auto pic = res.GetPicture("engine/showcase_card");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->NativeSize(), Vec2(240, 300));
    // The size is known although no pixels were decoded.
    EXPECT_FALSE(pic->HasPixels());
    EXPECT_EQ(res.GetPicture("engine/showcase_card"), pic);  // cached
    EXPECT_EQ(res.GetPicture("engine/nothing"), nullptr);
    for (const char* bad : {"../secret", "/etc/passwd", "a/../../b", ""})
        EXPECT_FALSE(Resources::SafeName(bad)) << bad;
    // The picture that loaded above is not found once its name climbs out with "..".
    EXPECT_EQ(res.GetPicture("../assets/engine/showcase_card"), nullptr);
}

TEST_F(Headless, ButtonTintsFollowPressAndDisable) {
    Node* n = scene.CreateChild("b");
    n->SetSize({100, 50});
    auto* img = n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    app->Headless()->Inject(InputEvent::PointerDown(ToScreen(*app, {0, 0})));
    app->RunFrame();
    // Compared with the button's own colours, so the test holds if the defaults change.
    EXPECT_EQ(img->StateTint(), b->pressedColor);
    app->Headless()->Inject(InputEvent::PointerUp(ToScreen(*app, {0, 0})));
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    b->grayWhenDisabled = true;
    b->SetInteractable(false);
    // No frame is run here: SetInteractable changes the look before it returns, unlike the
    // injected presses.
    EXPECT_EQ(img->StateTint(), b->disabledColor);
    EXPECT_TRUE(img->grayscale);
}

// The button keeps what it found above it between frames: each later change
// to the groups, the tree or the node's graphic must still reach its look.
TEST_F(Headless, ButtonLookFollowsGroupsMovesAndGraphicsAddedLater) {
    Node* outer = scene.CreateChild("outer");
    Node* panel = outer->CreateChild("panel");
    Node* n = panel->CreateChild("b");
    auto* b = n->AddComponent<Button>();
    auto* img = n->AddComponent<Image>();  // after the button: found on a later frame
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);
    // A disabled group no longer gates, even though its interactable field is still false.
    group->SetEnabled(false);
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    group->SetEnabled(true);
    group->interactable = true;
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    // A group higher up, then moving the button out from under it.
    auto* top = outer->AddComponent<CanvasGroup>();
    // The panel's own group allows input again, so only this higher one can turn the button off.
    // The look must depend on all groups above, not just the nearest.
    top->interactable = false;
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);
    // Neither group is above the button now. Moving it back brings the higher one into force
    // again.
    n->SetParent(&scene);
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    n->SetParent(panel);
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);
    // A destroyed group stops gating once it is freed.
    top->Destroy();
    // One frame lets the destroyed group be freed, and the next lets the button take up the
    // change.
    app->RunFrame();
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
}

// A grid of still buttons (a card's cells) leaves nothing for the frame walk,
// yet each look still follows what changes around it: a group's switch, the
// node going off and on, a press.
TEST_F(Headless, StillButtonsAreSkippedByTheWalkAndStillFollowTheirState) {
    Node* panel = scene.CreateChild("panel");
    auto* group = panel->AddComponent<CanvasGroup>();
    Node* n = panel->CreateChild("b");
    n->SetSize({100, 50});
    auto* img = n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    app->RunFrame();
    // A second frame gives the new nodes time to settle before the panel is expected to be marked
    // as quiet.
    app->RunFrame();
    EXPECT_EQ(panel->QuietMark(), Node::WalkGeneration() + 1);
    group->interactable = false;  // a field: no tree change tells anyone
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);
    group->interactable = true;
    // The group opens again while the node is hidden, so the button has to catch up with that
    // change when it comes back.
    n->SetActive(false);
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->disabledColor);  // hidden: left as it was
    n->SetActive(true);
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    app->Headless()->Inject(InputEvent::PointerDown(ToScreen(*app, {0, 0})));
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->pressedColor);
    app->Headless()->Inject(InputEvent::PointerUp(ToScreen(*app, {0, 0})));
    app->RunFrame();
    EXPECT_EQ(img->StateTint(), b->normalColor);
    // The panel is quiet again, so hiding, showing and pressing have not left the button in the
    // walk.
    EXPECT_EQ(panel->QuietMark(), Node::WalkGeneration() + 1);
}

// Sizes are remembered per file, and a file rewritten on disk is read again.
TEST(SvgSize, ARewrittenFileIsReadAgain) {
    auto dir = quilltest::TestFolder("quill-svg-size");
    const std::string path = (dir / "p.svg").string();
    auto write = [&](int w, int h) {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before it is read.
        std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w
                            << "' height='" << h << "'/>";
    };
    write(10, 20);
    Vec2 size;
    std::string error;
    ASSERT_TRUE(SvgRasterizer::ReadSize(path, size, error)) << error;
    EXPECT_EQ(size, Vec2(10, 20));
    write(30, 40);  // same length: only the time tells
    // Two writes in quick succession can carry the same time on a file system with coarse stamps,
    // so the time is moved forward by hand.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    ASSERT_TRUE(SvgRasterizer::ReadSize(path, size, error)) << error;
    EXPECT_EQ(size, Vec2(30, 40));
    std::filesystem::remove(path);
    // The remembered size must not be given out for a file that is gone.
    EXPECT_FALSE(SvgRasterizer::ReadSize(path, size, error));
}

TEST_F(Headless, AButtonOnALabelIsPressable) {
    Node* n = scene.CreateChild("link");
    n->SetSize({200, 40});
    n->AddComponent<Text>()->SetText("Terms");
    int clicks = 0;
    // There is no Image on this node: the Text is the only graphic a press can hit.
    n->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });
    Click(*app, {0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Headless, ParticlesRepeatUnderTheSameSeed) {
    auto run = [this] {
        // The generator is shared by the process, so it is seeded inside the run; otherwise the
        // second run would go on where the first had stopped.
        Random::Shared().Seed(42);
        Node* n = scene.CreateChild("fx");
        auto* fx = n->AddComponent<ParticleEffect>();
        fx->rate = 20;
        fx->gravity = {0, -100};
        app->RunFor(0.5);
        std::vector<Vec2> out;
        for (auto& p : fx->Particles()) out.push_back(p.position);
        // The emitter must be gone before the next run, or both would draw numbers from the shared
        // generator.
        n->Destroy();
        app->RunFrame();
        return out;
    };
    auto first = run();
    auto second = run();
    // Two empty lists would be equal too, so the comparison below means something only if
    // particles were made.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST_F(Headless, ToggleGroupKeepsExactlyOneOn) {
    auto* group = scene.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        Node* n = scene.CreateChild("t" + std::to_string(i));
        // The toggles sit at x = 0, 120 and 240, so a click at 240 hits the third.
        n->SetPosition({i * 120.f, 0});
        n->AddComponent<Image>();
        Node* check = n->CreateChild("check");
        auto* t = n->AddComponent<Toggle>();
        t->checkmark = check->Handle();
        // Counts changes per toggle, so a notification sent without a real change would be
        // noticed.
        t->onValueChanged.push_back([&changes, i](bool) { ++changes[i]; });
        t->SetGroup(group);
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    Click(*app, {240, 0});
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_TRUE(toggles[2]->GetNode().Find("check")->ActiveSelf());
    EXPECT_FALSE(toggles[0]->GetNode().Find("check")->ActiveSelf());
    Click(*app, {240, 0});  // switching off the active one is not allowed
    EXPECT_TRUE(toggles[2]->IsOn());
    EXPECT_EQ(group->ActiveToggle(), toggles[2]);
    // The first toggle went on and then off again, the second never changed and the third went on
    // once. The refused click notified nobody.
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 1}));
}

TEST_F(Headless, LayoutGroupsPlaceRowsAndGrids) {
    Node* row = scene.CreateChild("row");
    row->SetSize({400, 100});
    auto* lg = row->AddComponent<LayoutGroup>();
    lg->spacing = 10;
    lg->childAlignment = {0, 0.5f};
    lg->padding.left = 5;
    for (float w : {50.f, 100.f}) row->CreateChild()->SetSize({w, 40});
    Node* hidden = row->CreateChild("hidden");
    hidden->SetActive(false);
    lg->Rebuild();
    // The row's left edge is at -200. Padding of 5 and half of the child's width of 50 put its
    // centre at -170; the next centre is at -85 after the spacing of 10.
    EXPECT_FLOAT_EQ(row->Child(0)->Position().x, -200 + 5 + 25);
    EXPECT_FLOAT_EQ(row->Child(1)->Position().x, -200 + 5 + 50 + 10 + 50);
    EXPECT_FLOAT_EQ(row->Child(1)->Position().y, 0);

    Node* grid = scene.CreateChild("grid");
    grid->SetSize({320, 320});
    auto* g = grid->AddComponent<LayoutGroup>();
    g->kind = LayoutGroup::Kind::Grid;
    g->cellSize = {100, 100};
    g->gridSpacing = {10, 10};
    g->childAlignment = {0, 0};
    for (int i = 0; i < 5; ++i) grid->CreateChild();
    // Laid out by a direct call, since no frame is run in this test.
    g->Rebuild();
    // Three columns fit in 320; the fourth cell starts the second row.
    EXPECT_FLOAT_EQ(grid->Child(2)->Position().x, -160 + 2 * 110 + 50);
    EXPECT_FLOAT_EQ(grid->Child(3)->Position().x, -160 + 50);
    // The top edge is at 160. One row of 100 plus the gap of 10, then half a cell, bring the
    // fourth cell's centre to 0.
    EXPECT_FLOAT_EQ(grid->Child(3)->Position().y, 160 - 110 - 50);
}

TEST_F(Headless, ScrollViewDragsWithinTheContentAndReportsPosition) {
    Node* view = scene.CreateChild("view");
    view->SetSize({200, 200});
    auto* sv = view->AddComponent<ScrollView>();
    // Without inertia the content stops where the finger leaves it, so its position can be
    // compared exactly.
    sv->inertia = false;
    Node* content = view->CreateChild("content");
    content->SetSize({200, 600});
    sv->content = content->Handle();
    sv->SetNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(content->Position().y, -200);  // top-aligned: 600 tall in a 200 view
    Vec2 start = ToScreen(*app, {0, 0});
    app->Headless()->Inject(InputEvent::PointerDown(start));
    // Only gets the drag past its threshold. The distance is counted from here, so the next move,
    // 100 further on, shifts the content by 100 and not 120.
    app->Headless()->Inject(InputEvent::PointerMove(start + Vec2{0, -20}));
    app->Headless()->Inject(
        InputEvent::PointerMove(start + Vec2{0, -120}));  // finger up: content up
    app->Headless()->Inject(InputEvent::PointerUp(start + Vec2{0, -120}));
    app->RunFrame();
    // The drag counts from where it began (past the threshold): 100 units.
    EXPECT_FLOAT_EQ(content->Position().y, -100);
    // Content of 600 in a view of 200 can travel 400, so 100 units away from the top leave 0.75.
    EXPECT_NEAR(sv->NormalizedPosition().y, 1 - 100.f / 400, 1e-4);
    sv->SetNormalizedPosition({0, -5});  // clamped to the bottom
    // Bottom-aligned: the view's lower edge is at -100, and half of the content's height above it
    // is 200.
    EXPECT_FLOAT_EQ(content->Position().y, 200);
}

TEST_F(Headless, RecycledListMakesOnlyVisibleRowsAndRebindsThem) {
    Node* view = scene.CreateChild("ranking");
    view->SetSize({300, 400});
    auto* sv = view->AddComponent<ScrollView>();
    Node* content = view->CreateChild("content");
    sv->content = content->Handle();
    auto* list = view->AddComponent<RecycledList>();
    list->itemHeight = 100;
    std::vector<int> bound;
    list->createItem = [](Node& c) { return c.CreateChild("row"); };
    list->bindItem = [&bound](Node& row, int index) {
        // The order of binding is kept so that the last row bound can be checked.
        bound.push_back(index);
        row.SetName("row" + std::to_string(index));
    };
    list->SetCount(1000);
    // Four rows of 100 fill the view of 400, and a fifth covers the case where the first is partly
    // scrolled out.
    EXPECT_EQ(list->RowsMade(), 5u);
    EXPECT_FLOAT_EQ(content->Size().y, 100000);
    list->ScrollTo(500);
    EXPECT_EQ(list->FirstVisible(), 500);
    // Jumping to row 500 makes no new nodes: the same five are bound again, to 500 through 504,
    // and renamed by bindItem.
    EXPECT_EQ(list->RowsMade(), 5u);
    EXPECT_NE(content->Find("row502"), nullptr);
    EXPECT_EQ(bound.back(), 504);
}

TEST_F(Headless, InputFieldTakesTypingUpToItsLimit) {
    Node* n = scene.CreateChild("name");
    n->SetSize({300, 60});
    n->AddComponent<Image>();
    Node* textNode = n->CreateChild("text");
    auto* text = textNode->AddComponent<Text>();
    Node* placeholder = n->CreateChild("placeholder");
    auto* field = n->AddComponent<InputField>();
    field->textNode = textNode->Handle();
    field->placeholderNode = placeholder->Handle();
    // Counted in characters, not bytes: "Zoë" takes three of the six although it is four bytes
    // long.
    field->characterLimit = 6;
    std::string ended;
    field->onEndEdit.push_back([&ended](const std::string& s) { ended = s; });
    EXPECT_TRUE(placeholder->ActiveSelf());
    Click(*app, {0, 0});
    EXPECT_TRUE(field->Focused());
    app->Headless()->Inject(InputEvent::Text("Zoë"));
    app->Headless()->Inject(InputEvent::Text("1234"));  // only 3 more fit
    app->RunFrame();
    EXPECT_EQ(field->GetText(), "Zoë123");
    EXPECT_EQ(text->GetText(), "Zoë123");
    EXPECT_FALSE(placeholder->ActiveSelf());
    // Four presses take away the three digits and then the ë.
    for (int i = 0; i < 4; ++i) {
        app->Headless()->Inject(InputEvent::KeyDown(Key::Backspace));
        app->RunFrame();
    }
    EXPECT_EQ(field->GetText(), "Zo");  // the two-byte ë went whole
    app->Headless()->Inject(InputEvent::KeyDown(Key::Enter));
    app->RunFrame();
    EXPECT_FALSE(field->Focused());
    // The callback gets the text as it stood when Enter ended the editing.
    EXPECT_EQ(ended, "Zo");
}

TEST_F(Headless, ParticlesEmitAtTheirRateAndCanBeSteered) {
    Random::Shared().Seed(7);
    Node* n = scene.CreateChild("fx");
    auto* fx = n->AddComponent<ParticleEffect>();
    fx->rate = 30;
    fx->loop = false;
    fx->duration = 1;
    // Lives longer than the 1.5 s played here, so no particle dies and the count equals the number
    // emitted.
    fx->lifetimeMin = fx->lifetimeMax = 5;
    app->RunFor(0.5);
    EXPECT_NEAR(static_cast<int>(fx->Particles().size()), 15, 1);
    app->RunFor(1);
    EXPECT_EQ(fx->Particles().size(), 30u);  // emission ended after one second
    // Playing ends with the emission, although 30 particles are still alive.
    EXPECT_FALSE(fx->IsPlaying());
    // The loop variable is a reference to the live particles, so writing to it moves them; with no
    // velocity they stay put in the next frame.
    for (auto& p : fx->Particles()) {
        p.position = {100, 100};
        p.velocity = {0, 0};
    }
    app->RunFrame();
    EXPECT_EQ(fx->Particles()[0].position, Vec2(100, 100));
    // Drops the living particles as well, so nothing is left alive at once.
    fx->Stop(true);
    EXPECT_FALSE(fx->IsAlive());
}

TEST_F(Headless, AnimatorPlaysStatesFiresEventsAndChains) {
    Node* popup = scene.CreateChild("popup");
    Node* panel = popup->CreateChild("panel");
    auto* anim = popup->AddComponent<Animator>();
    int closed = 0;
    std::vector<std::string> ended;
    anim->onStateEnd.push_back([&ended](const std::string& s, int) { ended.push_back(s); });
    // Lasts 0.5 s without looping, shrinks the panel from 1 to 0, fires its event at the end and
    // then passes on to "Hidden", which switches the panel off.
    anim->AddState({"Popup Close",
                    0.5,
                    false,
                    {AnimTrack::Linear("panel", AnimProperty::Scale, {{0, 1}, {0.5f, 0}})},
                    {{0.5, [&closed] { ++closed; }}},
                    "Hidden"});
    anim->AddState(
        {"Hidden", 0, false, {AnimTrack::Linear("panel", AnimProperty::Active, {{0, 0}})}, {}, ""});
    anim->AddState({"Pulse",
                    1,
                    true,
                    {AnimTrack::Linear("", AnimProperty::Alpha, {{0, 1}, {0.5f, 0}, {1, 1}})},
                    {},
                    ""});
    EXPECT_FALSE(anim->Play("Nope"));
    ASSERT_TRUE(anim->Play("Popup Close"));
    // Plays on layer 1, beside the closing animation on layer 0, so neither replaces the other.
    ASSERT_TRUE(anim->Play("Pulse", 1));
    app->RunFor(0.25);
    // Halfway through the 0.5 s both the scale and the alpha are at 0.5; the tolerances allow for
    // about a frame's difference.
    EXPECT_NEAR(panel->Scale().x, 0.5f, 0.02f);
    EXPECT_NEAR(popup->Alpha(), 0.5f, 0.04f);
    app->RunFor(0.5);
    // At 0.75 s the end of the first state has been passed, and its event must have fired once,
    // not again on later frames.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(anim->CurrentState(0), "Hidden");
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(ended.front(), "Popup Close");
    app->RunFor(1);
    EXPECT_TRUE(anim->IsPlaying(1));  // the loop goes on
    EXPECT_EQ(closed, 1);
}

TEST_F(Offscreen, SiblingOrderMasksAndOutlinesShapeWhatIsDrawn) {
    Panel({0, 0}, {100, 100}, Color(1, 0, 0));
    Node* blue = Panel({0, 0}, {100, 100}, Color(0, 0, 1));
    EXPECT_EQ(At({0, 0}).b, 255);  // the later sibling is on top
    // Being first among the siblings means being drawn first, and so underneath.
    blue->SetAsFirstSibling();
    EXPECT_EQ(At({0, 0}).r, 255);

    Node* viewport = scene.CreateChild("viewport");
    viewport->SetPosition({300, 0});
    viewport->SetSize({50, 50});
    viewport->AddComponent<Mask>();
    Node* inside = viewport->CreateChild("inside");
    inside->SetSize({200, 200});
    inside->SetColor(Color(0, 1, 0));
    inside->AddComponent<Image>();
    EXPECT_EQ(At({300, 0}).g, 255);
    // The mask covers x from 275 to 325. The child reaches 400, so without clipping this point
    // would be green.
    EXPECT_EQ(At({340, 0}).g, 0);  // clipped by the mask

    Node* ringed = Panel({-300, 0}, {40, 40}, Color(1, 1, 1));
    auto* outline = ringed->AddComponent<Outline>();
    outline->effectColor = Color(1, 0, 1);
    outline->effectDistance = {6, 6};
    // The picture ends 20 from its centre and the outline reaches 6 further, so 23 lies in the
    // outline alone.
    Px edge = At({-300 + 23, 0});
    EXPECT_EQ(edge.r, 255);
    EXPECT_EQ(edge.g, 0);
    EXPECT_EQ(edge.b, 255);
    Px middle = At({-300, 0});
    EXPECT_EQ(middle.g, 255);  // the picture itself stays on top
}

TEST_F(Offscreen, ALabelPoppingInScaleIsNotRedrawnEveryFrame) {
    Node* label = scene.CreateChild("coins");
    label->SetSize({300, 60});
    auto* t = label->AddComponent<Text>();
    t->SetText("123,456");
    app->RunFrame();
    // Read after a first frame, so that drawing the label for the first time is not counted.
    std::size_t before = t->Rasterisations();
    DoScale(*label, 1.15f, 0.3)->SetEase(Ease::OutBack);
    // The tween takes 18 frames and overshoots its target on the way. Redrawing the text at each
    // new scale would far exceed the two allowed.
    for (int i = 0; i < 20; ++i) app->RunFrame();
    EXPECT_LE(t->Rasterisations() - before, 2u);
    t->SetText("123,457");  // a new text is drawn anew
    app->RunFrame();
    EXPECT_GT(t->Rasterisations(), before);
}
