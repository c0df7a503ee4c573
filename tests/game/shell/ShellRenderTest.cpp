// Draws a lobby-like screen offscreen: a room background, the top bar and a
// popup over a dimmed screen, and writes it as a PNG beside the build for a
// look by eye. The checks read back a few pixels of each layer.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/PixelImage.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/TarnPopup.h"
#include "tests/ScreenCheck.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// Adds nothing but closing on back, so the picture depends on the nodes BuildPreviewPopup makes.
class PreviewPopup : public TarnPopup {
  public:
    void OnBackButtonPressed() override { Close(); }
};

engine::Node* Art(engine::Node& parent, const char* name, const std::string& art, engine::Vec2 at,
                  engine::Vec2 size) {
    engine::Node* n = parent.CreateChild(name);
    n->SetPosition(at);
    n->SetSize(size);
    n->AddComponent<engine::Image>()->SetPicture(art);
    return n;
}

// The veil is created before the frame and has to end up beneath it, or the panel pixel read by
// the test comes out too dark.
void BuildPreviewPopup(engine::Node& root) {
    engine::Node* veil = root.CreateChild("veil");
    veil->SetSize({1136, 640});
    veil->SetColor(engine::Color(0.07f, 0.02f, 0.16f, 0.45f));
    veil->AddComponent<engine::Image>();
    Art(root, "frame", "art/round/popup_frame", {0, -40}, {640, 440});
    Art(root, "ribbon", "art/round/popup_ribbon", {0, 178}, {460, 110});
    engine::Node* title = root.CreateChild("title");
    title->SetPosition({0, 180});
    title->SetSize({400, 50});
    auto* t = title->AddComponent<engine::Text>();
    t->SetText("SETTINGS");
    t->SetFont(engine::BOLD_FONT);
    t->SetFontSize(30);
    Art(root, "close", "art/round/button_close", {300, 150}, {64.8f, 64.8f});
    Art(root, "ok", "art/sprites/buttonGreen", {0, -200}, {216, 72});
    root.AddComponent<PreviewPopup>();
}

class ShellRenderTest : public servicetest::ServiceApp {
  protected:
    // SetUp passes this to the first App() call, which makes the app; later App() calls return
    // that same app and their default of no pixels has no effect.
    bool Pixels() const override { return true; }
};

TEST_F(ShellRenderTest, TopBarAndPopupOverARoomDrawOffscreen) {
    // Filled in before the top bar is built. The numbers all differ, so one shown in the wrong
    // place stands out in the picture.
    UserModel& user = GameData::Instance().user;
    user.avatar = 4;
    user.level = 12;
    user.exp = 162;
    user.expMin = 100;
    user.expMax = 200;
    user.coin = 12450;
    user.ticket = 86;
    user.itemDoubleDaub = 7;
    user.key = 3;

    engine::Node& scene = Scene();
    engine::Node* background = scene.CreateChild("background");
    background->SetSize({1136, 640});
    background->AddComponent<engine::Image>();
    SpritePool::Instance().spBackgrounds[6].ApplyTo(background);
    BuildUserDisplay(*scene.CreateChild("topBar"));
    engine::Node* popups = scene.CreateChild("uiPopup");
    popups->SetSize({1136, 640});
    // Create finds the builder by this name, so registering comes first.
    World().GetTemplates().Register("POPUP_PREVIEW", BuildPreviewPopup);
    ASSERT_NE(TarnPopup::Create<PreviewPopup>("POPUP_PREVIEW", *popups), nullptr);
    Frames(3);
    ASSERT_EQ(TarnPopup::GetPopupCount(), 1);

    const std::string path = QUILL_BUILD_DIR "/shell_topbar_popup.png";
    ASSERT_TRUE(App().SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path);

    engine::PixelImage pixels = App().GetBackend().GetRenderer().ReadPixels();
    // The positions below are fixed pixels on a 1136 wide screen, where 568 is the middle column.
    ASSERT_EQ(pixels.width, 1136);
    // The popup body's lilac panel is light; the bar's plum strip is dark.
    const std::uint8_t* panel = pixels.At(568, 330);
    // Blended at 0.45, the veil brings even pure white down to a channel sum of about 449, so more
    // than 450 means the panel lies above it.
    EXPECT_GT(panel[0] + panel[1] + panel[2], 450);
    const std::uint8_t* bar = pixels.At(700, 70);
    EXPECT_LT(bar[0] + bar[1] + bar[2], 400);
    // More blue than green tells plum from a plain dark grey.
    EXPECT_GT(bar[2], bar[1]);
}

}  // namespace
}  // namespace quill
