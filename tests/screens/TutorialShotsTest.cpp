// The practice round's offer for the docs, written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/round/tutorial/TutoCardSelectScene.h"
#include "game/round/tutorial/TutorialPopup.h"
#include "tests/ScreenCheck.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

void Save(shelltest::ShellApp& shell, const char* name) {
    const std::filesystem::path dir = QUILL_BUILD_DIR "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    ASSERT_TRUE(shell.app->SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path);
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

}  // namespace
}  // namespace quill
