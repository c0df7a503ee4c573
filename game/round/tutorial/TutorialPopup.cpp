/*
 * Offers the practice round and records the player's answer. BuildTutorial assembles the panel and
 * wires its two buttons to the component. Both answers set _answered and the stored flag, then
 * part: continuing loads another scene, declining resumes the lobby's chain and plays the closing
 * animation.
 */
#include "game/round/tutorial/TutorialPopup.h"

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/net/GameData.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

void RememberAnswer() {
    // Without a preference store the answer is not saved, and the popup carries on.
    if (engine::PreferenceStore* prefs = GameData::PreferenceStore()) {
        prefs->SetInt(PrefKeys::TUTORIAL, 1);
    }
}

void BuildTutorial(engine::Node& root) {
    parts::Veil(root);
    // The component comes first because both button handlers capture it.
    auto* p = root.AddComponent<TutorialPopup>();
    engine::Node* f = parts::Frame(root, Localization::Get(TutorialPopup::TERM_TITLE));
    p->anim = f;
    parts::Picture(*f, "picture", "art/tutorial/pic_tutorial", {0, 76});
    parts::Label(*f, "txtMessage", Localization::Get(TutorialPopup::TERM_TEXT), {0, -50}, 24,
                 parts::INK, {540, 70}, true);
    parts::SpriteButton(*f, "btnContinue", "buttonGreen", {0, -140}, {300, 80},
                        Localization::Get(TutorialPopup::TERM_CONTINUE),
                        [p] { p->OnClickContinue(); });
    parts::PictureButton(*f, "btnClose", "art/settings/btn_close", {292, 196}, [p] { p->Close(); });
}

}  // namespace

void TutorialPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
}

void TutorialPopup::OnClickContinue() {
    if (_answered || IsClosed()) return;
    // Set before the scene loads, so a second tap returns above and Close no longer runs the skip
    // callback.
    _answered = true;
    RememberAnswer();
    // The new scene takes the lobby and this popup with it; the rest of the
    // chain does not run.
    SceneFlow::LoadScene(Define::SCENE_TUTO_CARD_SELECT);
}

void TutorialPopup::Close() {
    if (IsClosed()) return;
    // The closing animation ends here a second time.
    if (_answered) {
        // After Continue _closing is still false, so a close or back press does nothing while the
        // scene changes.
        if (_closing) TarnPopup::Close();
        return;
    }
    _answered = true;
    RememberAnswer();
    if (onSkipCallback) onSkipCallback();
    parts::PlayClose(*this, anim, _closing);
}

void RegisterTutorialTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_TUTORIAL, BuildTutorial);
}

}  // namespace quill
