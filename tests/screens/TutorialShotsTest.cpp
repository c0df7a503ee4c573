// The practice round's offer for the docs, written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/round/RoundLayout.h"
#include "game/round/tutorial/TutoCardSelectScene.h"
#include "game/round/tutorial/TutoGameScene.h"
#include "game/round/tutorial/TutorialPopup.h"
#include "game/ui/Taps.h"
#include "tests/ScreenCheck.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

void Save(shelltest::ShellApp& shell, const std::string& name, int width = 1136, int height = 640) {
    const std::filesystem::path dir = QUILL_BUILD_DIR "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    ASSERT_TRUE(shell.app->SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path, {}, width, height);
}

TEST(TutorialShots, TheOfferOfThePracticeRound) {
    shelltest::ShellApp shell(true);
    RegisterTutorialTemplates(shell.World().GetTemplates());
    ASSERT_NE(shell.Open<TutorialPopup>(PrefabPool::POPUP_TUTORIAL), nullptr);
    shell.RunFor(0.5);  // past the opening animation
    Save(shell, "tutorial_offer.png");
}

TEST(TutorialShots, ThePracticeRoundsCardSelection) {
    shelltest::ShellApp shell(true);
    RegisterTutoCardSelectScene(shell.app->Scenes());
    shell.app->Scenes().LoadScene(Define::SCENE_TUTO_CARD_SELECT);
    shell.RunFor(0.5);
    Save(shell, "tutorial_card_select.png");
}

// Each step of the practice round as the player sees it, landscape and on a
// portrait phone: tutorial_step1.png ... tutorial_step6.png.
TEST(TutorialShots, EveryStepOfThePracticeRound) {
    struct Screen {
        int width, height;
        const char* suffix;
    };
    for (const Screen& screen : {Screen{1136, 640, ""}, Screen{720, 1560, "_portrait"}}) {
        SCOPED_TRACE(screen.suffix);
        shelltest::ShellApp shell(true, screen.width, screen.height);
        RegisterRoundTemplates(shell.World().GetTemplates());
        RegisterTutoGameScene(shell.app->Scenes());
        ThemeModel room;  // the first room, where the lobby sends a new player from
        room.id = 10010;
        room.daubExp = 10;
        GameData::Instance().currentTheme = room;
        shell.app->Scenes().LoadScene(Define::SCENE_TUTO_GAME);
        shell.RunFor(1.0);
        auto* scene = shell.app->Scenes().CurrentRoot()->GetComponent<TutoGameScene>();
        ASSERT_NE(scene, nullptr);
        for (int step = 1; step <= 6; ++step) {
            ASSERT_EQ(scene->Step(), step);
            shell.RunFor(0.6);  // the box grown, the hand mid-tap
            Save(shell, "tutorial_step" + std::to_string(step) + screen.suffix + ".png",
                 screen.width, screen.height);
            if (step == 6) break;
            ASSERT_TRUE(taps::Tap(*shell.app, *scene->Highlighted()));
            shell.Frames(2);
        }
    }
}

}  // namespace
}  // namespace quill
