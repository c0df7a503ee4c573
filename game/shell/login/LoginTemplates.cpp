/*
 * Builds the node trees of the splash and login scenes and of two popups in code, and registers
 * each builder under the name it is opened by. A builder puts the controlling component on the
 * root, creates the children, and stores pointers to those the controller needs in its public
 * fields. Button callbacks capture the controller's raw pointer, which belongs to the same tree as
 * the buttons. Popup words are looked up while the tree is built, so the localization has to be
 * ready before a popup opens.
 */
#include "game/shell/login/LoginTemplates.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/login/AccountPopup.h"
#include "game/shell/login/LoginScene.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/startup/SplashScene.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using engine::Node;
using parts::Label;
using parts::Picture;

// Size of the roots and the full-screen layers. Positions in the builders use the same units, with
// negative y further down.
constexpr engine::Vec2 SCREEN = engine::REFERENCE_SIZE;

// Only the logo is handed to the scene component; the background stays as built.
void BuildSplash(Node& root) {
    root.SetSize(SCREEN);
    Picture(root, "background", "art/login/splash_background");
    auto* splash = root.AddComponent<SplashScene>();
    splash->logo = Picture(root, "logo", "art/login/splash_logo");
}

// What has to fade on leaving hangs under anim: logo, buttons, bar and loading words. The
// background, the rating badge and the popup layer are children of the root, so fading anim leaves
// them alone.
void BuildLogin(Node& root) {
    root.SetSize(SCREEN);
    Picture(root, "background", "art/login/background");
    root.AddComponent<BackKey>();
    auto* scene = root.AddComponent<LoginScene>();

    Node* anim = root.CreateChild("anim");
    anim->SetSize(SCREEN);
    // Gives the whole subtree one opacity, so the fade needs no work on single children.
    anim->AddComponent<engine::CanvasGroup>();
    scene->anim = anim;
    Picture(*anim, "logo", "art/login/logo", {0, 150});
    // The scene keeps the button's node, not the button, since it shows and hides whole nodes.
    scene->btnFB =
        &parts::PictureButton(*anim, "btnFB", "art/login/btn_facebook", {-180, -125}, [scene] {
             scene->OnClickFacebook();
         })->GetNode();
    scene->btnGuest =
        &parts::PictureButton(*anim, "btnGuest", "art/login/btn_guest", {180, -125}, [scene] {
             scene->OnClickGuest();
         })->GetNode();
    // Apple sign-in does not exist on this platform; the button is never shown.
    scene->btnApple = anim->CreateChild("btnApple");
    scene->btnApple->SetActive(false);

    // Bar and words below the frame of the connection popup (which reaches
    // down to -220), so "Loading game data..." still reads while it is up.
    scene->txtLoading =
        Label(*anim, "txtLoading", "", {0, -294}, 22, engine::Color::White(), {600, 34});
    scene->txtLoading->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    scene->loading = Picture(*anim, "loading", "art/login/loading_frame", {0, -252});
    // The fill is a child of the frame, so hiding the frame hides both. Its offset counts from the
    // frame: -252 + 2 puts it at -250 within anim.
    Node* fill = Picture(*scene->loading, "imgLoadingColor", "art/login/loading_fill", {0, 2});
    scene->imgLoadingColor = fill->GetComponent<engine::Image>();
    scene->imgLoadingColor->fillMethod = engine::FillMethod::Horizontal;
    // The bar starts empty and grows sideways as the scene raises the amount towards 1.
    scene->imgLoadingColor->SetFillAmount(0);

    // The content rating badge that Korean stores require.
    scene->contentRating = root.CreateChild("contentRating");
    // No picture is set, so the image shows as a plain 64 by 64 square in the colour below, with
    // the age label filling it.
    scene->contentRating->AddComponent<engine::Image>();
    scene->contentRating->SetColor(engine::Color::Rgb(0xf4a722));
    scene->contentRating->SetSize({64, 64});
    scene->contentRating->SetPosition({-520, 260});
    Label(*scene->contentRating, "age", "12", {0, 0}, 30, parts::PLUM, {64, 64});

    // Popups opened under this node stay fully visible while anim fades.
    scene->uiPopup = root.CreateChild("uiPopup");
    scene->uiPopup->SetSize(SCREEN);
}

// The veil belongs to the root and not to the frame, so the popup animates the panel alone and the
// veil does not move with it.
void BuildDeleteAccount(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<AccountPopup>();
    Node* f = parts::Frame(root, Localization::Get("Account_Title"));
    p->anim = f;
    Label(*f, "txtMessage", Localization::Get("Account_Text"), {0, 40}, 24, parts::INK, {520, 150},
          true);
    // The two buttons stand 270 apart and are 240 wide, which leaves a gap of 30 between them.
    engine::Button* del =
        parts::SpriteButton(*f, "btnDelete", "buttonYellow", {-135, -140}, {240, 80},
                            Localization::Get("Account_Delete"), [p] { p->OnClickDelete(); });
    // Dark words on the yellow button, as white ones vanish on it.
    if (Node* words = del->GetNode().Find("caption")) {
        words->SetColor(parts::PLUM);
        // The rim turns light together with the darkened words, or the two would run into each
        // other. Without a caption or a rim the step is skipped.
        if (auto* rim = words->GetComponent<engine::Outline>())
            rim->effectColor = engine::Color::White().WithAlpha(0.6f);
    }
    parts::SpriteButton(*f, "btnClose", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("Account_Cancel"), [p] { p->OnClickClose(); });
}

// The popup component gets three things from this tree: the panel to animate, the input to read
// the name from, and the submit button to hide once a name is sent.
void BuildNickName(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<NickNamePopup>();
    Node* f = parts::Frame(root, Localization::Get("NickName_Title"));
    p->animPopup = f;
    Node* box = f->CreateChild("inputName");
    box->AddComponent<engine::Image>();
    box->SetColor(engine::Color::White());
    box->SetSize({440, 70});
    box->SetPosition({0, 40});
    auto* border = box->AddComponent<engine::Outline>();
    border->effectColor = parts::PLUM.WithAlpha(0.6f);
    border->effectDistance = {3, -3};
    // The typed text and the hint lie on the same spot, each 420 wide inside the 440 box, so
    // neither touches the border.
    Node* text = Label(*box, "text", "", {0, 0}, 30, parts::INK, {420, 60});
    Node* hint = Label(*box, "placeholder", Localization::Get("NickName_Placeholder"), {0, 0}, 28,
                       parts::INK.WithAlpha(0.7f), {420, 60});
    auto* input = box->AddComponent<engine::InputField>();
    // The input refers to its two labels by handle, which yields nothing once the node is gone,
    // unlike a raw pointer.
    input->textNode = text->Handle();
    input->placeholderNode = hint->Handle();
    // Submit turns away only an empty name, so the limit on length is set here.
    input->characterLimit = 20;
    p->inputName = input;
    p->btnSubmit = &parts::SpriteButton(*f, "btnSubmit", "buttonGreen", {-135, -140}, {240, 80},
                                        Localization::Get("NickName_Submit"), [p] { p->Submit(); })
                        ->GetNode();
    parts::SpriteButton(*f, "btnConnect", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("NickName_Connect"), [p] { p->OnClickConnect(); });
}

}  // namespace

// A popup can be opened by name only after this has run.
void RegisterLoginTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_DELETE_ACCOUNT, BuildDeleteAccount);
    templates.Register(PrefabPool::POPUP_TOURNAMENT_NICKNAME, BuildNickName);
}

void RegisterStartupScenes(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_SPLASH, BuildSplash);
    scenes.Register(Define::SCENE_LOGIN, BuildLogin);
}

}  // namespace quill
