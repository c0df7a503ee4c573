/*
 * Builds the node trees of the settings popup and the system popups, and registers one builder per
 * template name. A builder adds the popup component to the root it is given, creates the pictures,
 * labels and buttons, and stores in the component those nodes it must reach later. Clicks travel
 * back through lambdas that hold the component's pointer. The small helpers at the top make rows,
 * switches and voice toggles; most of the system popups share SystemFrame and FrameButton. The
 * components' Start methods use the stored nodes, so a builder must have finished before Start
 * runs.
 */
#include "game/shell/settings/SettingsTemplates.h"

#include <iterator>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/settings/HalloweenPopup.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/settings/LeavePopup.h"
#include "game/shell/settings/LikePopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/RatePopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/settings/UpdatePopup.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using engine::Node;
using engine::Vec2;
using parts::Label;
using parts::Picture;

constexpr const char* ART = "art/settings/";

// Art("row") gives "art/settings/row"; pictures from other folders, such as the card cells, must
// be named by their full path.
std::string Art(const char* name) {
    return std::string(ART) + name;
}

// The panel's top edge stays put when a signed-in player's panel grows.
constexpr float PANEL_TOP = 280;
// Row centres, 66 apart. Both pages index this table, so a fifth row on either needs a new entry
// here first.
constexpr float ROW_Y[] = {197, 131, 65, -1};
// The first of these heights is used on both pages: by the Facebook and like buttons on the main
// one, and by the legend of marks on the other.
constexpr float BUTTON_ROW_Y[] = {-72, -144};
constexpr float BUTTON_SCALE = 0.85f;

// Returns the row's background so that the caller can hang a switch or toggles on it, placed
// relative to the row's centre. An empty text leaves the label out, which the voice row uses to
// make room for its four toggles.
Node* Row(Node& root, const char* name, float y, const char* icon, const std::string& text) {
    Node* row = Picture(root, name, Art("row"), {0, y});
    Picture(*row, "icon", Art(icon), {-248, 0})->SetScale(0.8f);
    if (!text.empty()) {
        Node* label = Label(*row, "label", text, {-55, 0}, 26, engine::Color::White(), {300, 40});
        // Left alignment makes the words start at the same place in each row, however long the
        // translation is.
        label->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    }
    return row;
}

// A switch: its track is the button, knob and cap slide on it.
void Switch(Node& row, SettingPopup* popup, Node*& button, Node*& knob, Node*& cap,
            void (SettingPopup::*onClick)()) {
    // The member pointer lets one helper serve all the switches: each button calls its own handler
    // on the same popup. The popup sits on the root above the button, so the bare pointer is good
    // for as long as the tree stands.
    engine::Button* b = parts::PictureButton(row, "switch", Art("switch_off"), {215, 0},
                                             [popup, onClick] { (popup->*onClick)(); });
    // button, knob and cap are references to the popup's own fields; these assignments are what
    // lets DrawSwitch find the nodes later.
    button = &b->GetNode();
    // Knob and cap start in the off position, matching the off track. Start then calls
    // DrawSwitches, which slides them over if the stored setting is on.
    knob = Picture(*button, "knob", Art("knob"), {SettingPopup::KNOB_OFF_X, 0});
    cap = Picture(*button, "cap", Art("knob_cap"), {SettingPopup::KNOB_OFF_X, 0});
}

engine::Toggle* VoiceToggle(Node& row, engine::ToggleGroup& group, SettingPopup* popup,
                            VoiceType voice, float x, const char* icon, const char* name) {
    Node* radio = Picture(row, name, Art("radio_off"), {x, 0});
    Node* check = Picture(*radio, "on", Art("radio_on"));
    auto* toggle = radio->AddComponent<engine::Toggle>();
    toggle->checkmark = check->Handle();
    // The toggle is set off silently, before it joins the group and before its callback is added,
    // so building the popup cannot reach OnVoiceChanged and overwrite the stored voice.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetGroup(&group);
    // The voice is captured by value, so each of the four toggles reports its own choice through
    // the same handler.
    toggle->onValueChanged.push_back([popup, voice](bool on) { popup->OnVoiceChanged(voice, on); });
    // The icon sits 52 to the right of its radio: for the toggle at -180 it is at -128, well short
    // of the next radio at -55.
    Picture(row, std::string(name) + "Icon", Art(icon), {x + 52, 0})->SetScale(0.75f);
    return toggle;
}

// One cell as the cards draw it with colour-safe daubs, and its name.
void MarkSample(Node& row, float x, const char* mark, bool daubed, const std::string& name) {
    Node* cell = Picture(row, "sample", "art/round/cell_bg", {x, 0});
    cell->SetScale(0.75f);
    // The daub is added before the mark, so the mark comes later among the cell's children.
    if (daubed) Picture(*cell, "daub", "art/round/cell_daub");
    Node* shape = Picture(*cell, "mark", std::string("art/round/") + mark);
    // The names are compared as strings because == on two char pointers would compare addresses. A
    // called mark moves to one upper corner and a wrong one to the other; a daubed mark stays in
    // the middle.
    if (std::string(mark) == "cell_mark_called") shape->SetPosition({22, 22});
    if (std::string(mark) == "cell_mark_wrong") shape->SetPosition({-22, 22});
    Node* label = Label(row, "label", name, {x + 95, 0}, 20, engine::Color::White(), {110, 30});
    label->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
}

void BuildAccessPage(Node& content, SettingPopup* p) {
    Node* page = content.CreateChild("pageAccess");
    p->pageAccess = page;
    // Starts hidden while the main page starts shown. IsAccessPageShown reads this state, so the
    // first press of the corner button opens the accessibility page.
    page->SetActive(false);
    // One line of the table ties a row's name, icon and text to the three popup fields its switch
    // fills and to its click handler. A new accessibility switch needs a line here, a height in
    // ROW_Y and a call in SettingPopup::DrawSwitches.
    struct AccessRow {
        const char* name;
        const char* icon;
        const char* term;
        Node* SettingPopup::*button;
        Node* SettingPopup::*knob;
        Node* SettingPopup::*cap;
        void (SettingPopup::*onClick)();
    };
    const AccessRow rows[] = {
        {"rowColorSafe", "icon_color_safe", "Settings_ColorSafe", &SettingPopup::btnColorSafe,
         &SettingPopup::rtColorSafe, &SettingPopup::rtColorSafeCap,
         &SettingPopup::OnClickColorSafe},
        {"rowLargeNumbers", "icon_large_numbers", "Settings_LargeNumbers",
         &SettingPopup::btnLargeNumbers, &SettingPopup::rtLargeNumbers,
         &SettingPopup::rtLargeNumbersCap, &SettingPopup::OnClickLargeNumbers},
        {"rowReducedMotion", "icon_reduced_motion", "Settings_ReducedMotion",
         &SettingPopup::btnReducedMotion, &SettingPopup::rtReducedMotion,
         &SettingPopup::rtReducedMotionCap, &SettingPopup::OnClickReducedMotion},
        {"rowKeyboardPlay", "icon_keyboard", "Settings_KeyboardPlay",
         &SettingPopup::btnKeyboardPlay, &SettingPopup::rtKeyboardPlay,
         &SettingPopup::rtKeyboardPlayCap, &SettingPopup::OnClickKeyboardPlay},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const AccessRow& r = rows[i];
        Node* row = Row(*page, r.name, ROW_Y[i], r.icon, Localization::Get(r.term));
        // p->*r.button names the popup's field itself, not a copy of it, so Switch writes the new
        // nodes straight into the popup.
        Switch(*row, p, p->*r.button, p->*r.knob, p->*r.cap, r.onClick);
    }
    // What the colour-safe shapes mean.
    Node* legend = Picture(*page, "rowMarks", Art("row"), {0, BUTTON_ROW_Y[0]});
    // The samples stand 190 apart, each with its name 95 to the right of its cell. Called is the
    // one shown without a daub.
    MarkSample(*legend, -240, "cell_mark_daubed", true, Localization::Get("Settings_MarkDaubed"));
    MarkSample(*legend, -50, "cell_mark_called", false, Localization::Get("Settings_MarkCalled"));
    MarkSample(*legend, 140, "cell_mark_wrong", true, Localization::Get("Settings_MarkWrong"));
}

// Lays the settings popup out as a guest sees it; SettingPopup::Start then changes it for a
// signed-in player. The title, close button and corner button hang from content itself, outside
// both pages, so they stay in view when the page turns.
void BuildSetting(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<SettingPopup>();
    p->spFacebookConnect = Art("btn_facebook_connect");
    p->spFacebookDisconnect = Art("btn_facebook_disconnect");
    p->spPanelSignedIn = Art("panel");
    p->spToggleOn = Art("switch_on");
    p->spToggleOff = Art("switch_off");

    Node* panel = Picture(root, "rtBack", Art("panel_guest"), {0, PANEL_TOP});
    // With the pivot on the top edge a new height moves only the bottom: at 550 high the panel
    // reaches from 280 down to -270.
    panel->SetPivot({0.5f, 1});
    p->rtBack = panel;
    // A sibling of the panel, not its child, so that resizing the panel leaves the rows and
    // buttons where they are.
    Node* content = root.CreateChild("content");
    Picture(*content, "title", Art("title"), {0, PANEL_TOP - 6})
        ->SetScale(0.85f);  // carries its heading
    parts::PictureButton(*content, "btnClose", Art("btn_close"), {305, PANEL_TOP - 14},
                         [p] { p->OnClickClose(); });
    // Opposite the close button: the accessibility page and back.
    p->spAccess = Art("btn_access");
    // Both names are needed after building, because OnClickAccess swaps the button's picture
    // between them.
    p->spBack = Art("btn_back");
    p->btnAccess =
        &parts::PictureButton(*content, "btnAccess", p->spAccess, {-305, PANEL_TOP - 14}, [p] {
             p->OnClickAccess();
         })->GetNode();
    BuildAccessPage(*content, p);
    // The main page, in the same place.
    content = content->CreateChild("pageMain");
    // From here on content means the main page, so what is added below is hidden with it. The
    // button lambda further down captures the variable by reference and therefore builds on this
    // page too.
    p->pageMain = content;

    Node* music =
        Row(*content, "rowMusic", ROW_Y[0], "icon_music", Localization::Get("Settings_Music"));
    Switch(*music, p, p->btnMusic, p->rtMusic, p->rtMusicCap, &SettingPopup::OnClickMusic);
    Node* sound =
        Row(*content, "rowSound", ROW_Y[1], "icon_sound", Localization::Get("Settings_Sound"));
    Switch(*sound, p, p->btnSound, p->rtSound, p->rtSoundCap, &SettingPopup::OnClickSound);
    Node* cards =
        Row(*content, "rowCards", ROW_Y[2], "icon_cards", Localization::Get("Settings_Cards"));
    Switch(*cards, p, p->btn4Cards, p->rt4Cards, p->rt4CardsCap, &SettingPopup::OnClick4Cards);

    // This row takes the last of the four heights and has no label; its toggles stand 125 apart,
    // from -180 to 195.
    Node* voice = Row(*content, "rowVoice", ROW_Y[3], "icon_voice", "");
    // The four toggles must share this one group, since the voice is a single choice.
    auto* group = voice->AddComponent<engine::ToggleGroup>();
    p->tgVoiceBoth =
        VoiceToggle(*voice, *group, p, VoiceType::Both, -180, "icon_voice_both", "tgVoiceBoth");
    p->tgVoiceMale =
        VoiceToggle(*voice, *group, p, VoiceType::Male, -55, "icon_voice_male", "tgVoiceMale");
    p->tgVoiceFemale =
        VoiceToggle(*voice, *group, p, VoiceType::Female, 70, "icon_voice_female", "tgVoiceFemale");
    p->tgVoiceMute =
        VoiceToggle(*voice, *group, p, VoiceType::Mute, 195, "icon_voice_mute", "tgVoiceMute");

    // Returns the node, not the button, because the popup's fields hold nodes. The support
    // button's node is not kept, as nothing changes it later.
    auto button = [&](const char* name, const char* art, Vec2 at, std::function<void()> fn) {
        engine::Button* b = parts::PictureButton(*content, name, Art(art), at, std::move(fn));
        b->GetNode().SetScale(BUTTON_SCALE);
        return &b->GetNode();
    };
    // The connect picture is only the starting one; Start sets the picture again from the login
    // provider.
    p->btnFacebook = button("btnFacebook", "btn_facebook_connect", {-150, BUTTON_ROW_Y[0]},
                            [p] { p->ConnectFacebook(); });
    p->btnLike = button("btnLike", "btn_like", {150, BUTTON_ROW_Y[0]}, [p] { p->OnClickLike(); });
    button("btnSupport", "btn_support", {-150, BUTTON_ROW_Y[1]}, [p] { p->SendSupportMail(); });
    p->btnDeleteAccount = button("btnDeleteAccount", "btn_delete_account", {150, BUTTON_ROW_Y[1]},
                                 [p] { p->OnClickDeleteAccount(); });
    // Hidden by default, because a guest has no account to delete and the support id takes its
    // place; Start shows it for a signed-in player.
    p->btnDeleteAccount->SetActive(false);
    // A guest's panel has no room under the buttons: the id takes the place
    // of the delete button, beside SUPPORT (a signed-in panel moves it down).
    p->txtSupportId = Label(*content, "txtSupportId", "", {150, BUTTON_ROW_Y[1]}, 20,
                            engine::Color::White(), {280, 30});
}

// The shared frame of the small popups: title, picture, message.
Node* SystemFrame(Node& root, const std::string& title, const char* picture,
                  const std::string& message) {
    // The veil is made before the frame, so the frame comes after it among the root's children.
    parts::Veil(root);
    Node* frame = parts::Frame(root, title);
    // BuildRate finds the picture and the message by these names and uses them without a null
    // check, so they must not be renamed here alone.
    Picture(*frame, "picture", Art(picture), {0, 78})->SetScale(0.8f);
    Label(*frame, "txtMessage", message, {0, -38}, 24, parts::INK, {520, 84}, true);
    return frame;
}

// The height is the same for each button, so callers choose only the x. Two buttons at -135 and
// 135, each 240 wide, leave a gap of 30 between them.
engine::Button* FrameButton(Node& frame, const char* name, const char* sprite, float x,
                            const std::string& caption, std::function<void()> fn) {
    engine::Button* b =
        parts::SpriteButton(frame, name, sprite, {x, -140}, {240, 80}, caption, std::move(fn));
    // White words vanish on the yellow button: dark ink with a light rim.
    if (std::string(sprite) == "buttonYellow") {
        // Both the caption and its outline are looked up with a check, so a button built without
        // either is left as it is.
        if (Node* words = b->GetNode().Find("caption")) {
            words->SetColor(parts::PLUM);
            if (auto* rim = words->GetComponent<engine::Outline>())
                rim->effectColor = engine::Color::White().WithAlpha(0.6f);
        }
    }
    return b;
}

void BuildQuit(Node& root) {
    auto* p = root.AddComponent<QuitPopup>();
    Node* f = SystemFrame(root, Localization::Get("Quit_Title"), "pic_quit",
                          Localization::Get("Quit_Text"));
    // The frame, not the root, is what the opening animation moves, so the veil is not part of it.
    p->rtPopup = f;
    FrameButton(*f, "btnQuit", "buttonYellow", -135, Localization::Get("Quit_Quit"),
                [p] { p->OnClickQuit(); });
    FrameButton(*f, "btnCancel", "buttonBlue", 135, Localization::Get("Quit_Cancel"),
                [p] { p->OnClickCancel(); });
}

void BuildUpdate(Node& root) {
    auto* p = root.AddComponent<UpdatePopup>();
    Node* f = SystemFrame(root, Localization::Get("Update_Title"), "pic_update",
                          Localization::Get("Update_Text"));
    p->rtPopup = f;
    FrameButton(*f, "btnContinue", "buttonGreen", 0, Localization::Get("Update_Continue"),
                [p] { p->OnClickContinue(); });
    // The popup keeps this button's node, where the other popups here only wire up the click.
    p->btnClose = &parts::PictureButton(*f, "btnClose", Art("btn_close"), {292, 196}, [p] {
                       p->OnClickClose();
                   })->GetNode();
}

void BuildInternet(Node& root) {
    auto* p = root.AddComponent<InternetPopup>();
    Node* f = SystemFrame(root, Localization::Get("Internet_Title"), "pic_connection",
                          Localization::Get("Internet_Text"));
    p->rtPopup = f;
    // This layout has a single way on: no close or cancel button is built.
    FrameButton(*f, "btnTryAgain", "buttonGreen", 0, Localization::Get("Internet_TryAgain"),
                [p] { p->OnClickTryAgain(); });
}

void BuildRate(Node& root) {
    auto* p = root.AddComponent<RatePopup>();
    Node* f = SystemFrame(root, Localization::Get("Rate_Title"), "pic_rate",
                          Localization::Get("Rate_Text"));
    p->rtPopup = f;
    // Room for the stars is made here: the picture goes up from 78 to 96 and shrinks from 0.8 to
    // 0.6, and the message moves down from -38 to -62.
    f->Find("picture")->SetPosition({0, 96});
    f->Find("picture")->SetScale(0.6f);
    f->Find("txtMessage")->SetPosition({0, -62});
    for (int i = 0; i < 5; ++i) {
        // The x values run -120, -60, 0, 60, 120, centred on the frame. The stars are plain
        // pictures with no click of their own.
        Picture(*f, "star" + std::to_string(i), Art("star_on"), {-120.f + 60 * i, 18})
            ->SetScale(0.8f);
    }
    FrameButton(*f, "btnYes", "buttonGreen", 0, Localization::Get("Rate_Yes"),
                [p] { p->OnClickYes(); });
    parts::PictureButton(*f, "btnClose", Art("btn_close"), {292, 196}, [p] { p->OnClickClose(); });
}

void BuildLike(Node& root) {
    auto* p = root.AddComponent<LikePopup>();
    Node* f = SystemFrame(root, Localization::Get("Like_Title"), "pic_like",
                          Localization::Get("Like_Text"));
    // LikePopup calls its animated panel anim, and uses it for both the opening and the closing
    // animation.
    p->anim = f;
    FrameButton(*f, "btnLike", "buttonBlue", 0, Localization::Get("Like_Like"),
                [p] { p->OnClickLike(); });
    parts::PictureButton(*f, "btnClose", Art("btn_close"), {292, 196}, [p] { p->OnClickClose(); });
}

void BuildLeave(Node& root) {
    auto* p = root.AddComponent<LeavePopup>();
    Node* f = SystemFrame(root, Localization::Get("Leave_Title"), "pic_leave",
                          Localization::Get("Leave_Text"));
    p->rtPopup = f;
    // Leaving gets the yellow button, so FrameButton gives its caption dark ink; the green resume
    // button keeps the default look.
    FrameButton(*f, "btnLeave", "buttonYellow", -135, Localization::Get("Leave_Leave"),
                [p] { p->OnClickLeave(); });
    FrameButton(*f, "btnResume", "buttonGreen", 135, Localization::Get("Leave_Resume"),
                [p] { p->OnClickResume(); });
}

void BuildHalloween(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<HalloweenPopup>();
    // No Korean picture is drawn yet; the one picture serves both.
    p->spKorean = Art("pic_halloween");
    // The picture itself is the panel, with no shared frame. The buttons are its children, so they
    // move with it: the play button at -205 ends up at 20 - 205 = -185 on the root.
    p->imgPopup = Picture(root, "imgPopup", Art("pic_halloween"), {0, 20});
    parts::SpriteButton(*p->imgPopup, "btnPlay", "buttonGreen", {0, -205}, {240, 80},
                        Localization::Get("Halloween_Play"), [p] { p->OnClickPlay(); });
    parts::PictureButton(*p->imgPopup, "btnClose", Art("btn_close"), {285, 155},
                         [p] { p->OnClickClose(); });
}

}  // namespace

// Must run before one of these popups is created by its template name. A new popup needs its own
// line here.
void RegisterSettingsTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_SETTING, BuildSetting);
    templates.Register(PrefabPool::POPUP_QUIT, BuildQuit);
    templates.Register(PrefabPool::POPUP_UPDATE, BuildUpdate);
    templates.Register(PrefabPool::POPUP_INTERNET, BuildInternet);
    templates.Register(PrefabPool::POPUP_RATE_US, BuildRate);
    templates.Register(PrefabPool::POPUP_LIKE_PAGE, BuildLike);
    templates.Register(PrefabPool::POPUP_LEAVE_GAME, BuildLeave);
    templates.Register(HalloweenPopup::TEMPLATE_NAME, BuildHalloween);
}

}  // namespace quill
