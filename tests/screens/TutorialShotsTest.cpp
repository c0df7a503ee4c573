// The practice round's offer for the docs, written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/round/tutorial/TutorialPopup.h"
#include "tests/ScreenCheck.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

TEST(TutorialShots, TheOfferOfThePracticeRound) {
    shelltest::ShellApp shell(true);
    RegisterTutorialTemplates(shell.World().GetTemplates());
    ASSERT_NE(shell.Open<TutorialPopup>(PrefabPool::POPUP_TUTORIAL), nullptr);
    shell.RunFor(0.5);  // past the opening animation
    const std::filesystem::path dir = QUILL_BUILD_DIR "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "tutorial_offer.png").string();
    ASSERT_TRUE(shell.app->SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path);
}

}  // namespace
}  // namespace quill
