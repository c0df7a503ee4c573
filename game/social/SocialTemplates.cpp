/*
 * Builds the node trees of the social popups and the inbox cell in code and registers the builders
 * under their pool names. A builder puts its component on the root, creates the children, stores
 * the nodes the component needs in its public fields and binds the buttons to its methods. The
 * button callbacks hold plain pointers to that component, which sits on the root of the same tree.
 * The two openers create a popup from its registered template, so registration has to come first.
 */
#include "game/social/SocialTemplates.h"

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/social/BeSocialPopup.h"
#include "game/social/InvitePopup.h"
#include "game/social/SocialCell.h"
#include "game/social/SocialPopup.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using engine::Node;
using engine::Vec2;
using parts::Label;
using parts::Picture;

constexpr const char* ART = "art/social/";
constexpr Vec2 CELL_SIZE{680, 104};

std::string Art(const char* name) {
    return std::string(ART) + name;
}

Node* LeftLabel(Node& parent, const char* name, const std::string& text, Vec2 at, float size,
                engine::Color color, Vec2 box) {
    Node* n = Label(parent, name, text, at, size, color, box);
    n->GetComponent<engine::Text>()->SetAlignment(engine::TextAlign::MiddleLeft);
    return n;
}

Node* Title(Node& panel, const std::string& text, float y) {
    Node* t = Label(panel, "txtTitle", text, {0, y}, 38, engine::Color::White(), {560, 50});
    t->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    return t;
}

// Taking positions as box centres, the picture ends at x -244, the texts span -230 to 150 and the
// button starts at 151, so widening one of them makes it run into its neighbour.
void BuildCell(Node& root) {
    auto* c = root.AddComponent<SocialCell>();
    root.AddComponent<engine::Image>()->SetPicture(Art("cell"));
    root.SetSize(CELL_SIZE);
    Node* pic = root.CreateChild("picture");
    pic->AddComponent<engine::Image>();
    pic->SetSize({76, 76});
    pic->SetPosition({-282, 1});
    c->picture = pic->AddComponent<TarnPicture>();
    Picture(root, "ring", Art("ring"), {-282, 1});
    c->txtName = LeftLabel(root, "txtName", "", {-40, 18}, 28, parts::PLUM, {380, 36});
    c->txtBody =
        LeftLabel(root, "txtBody", "Gift free tickets", {-40, -20}, 22, parts::INK, {380, 30});
    engine::Button* b = parts::SpriteButton(root, "button", "buttonYellow", {236, 0}, {170, 70}, "",
                                            [c] { c->OnClick(); });
    c->button = &b->GetNode();
    // SpriteButton returns the button and not its label, so the label is reached by its child
    // name; renaming that child breaks the lookup.
    c->txtButton = c->button->Find("caption");
}

// Made once while the popup is built, not from inbox data, and laid out with the same sizes as
// BuildCell so that it lines up with the other rows.
Node* InviteCell(Node& list, SocialPopup& p) {
    Node* cell = Picture(list, "inviteCell", Art("invite_cell"));
    cell->SetSize(CELL_SIZE);
    LeftLabel(*cell, "txtName", Localization::Get("Social_InviteTitle"), {-40, 18}, 28, parts::PLUM,
              {380, 36});
    LeftLabel(*cell, "txtBody", Localization::Get("Social_InviteText"), {-40, -20}, 22, parts::INK,
              {380, 30});
    // The popup's address is copied into the callback, which runs long after this function has
    // returned.
    parts::SpriteButton(*cell, "btnInvite", "buttonGreen", {236, 0}, {170, 70},
                        Localization::Get("Social_Invite"), [pp = &p] { pp->OnClickInvite(); });
    return cell;
}

void BuildSocial(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<SocialPopup>();
    Node* panel = Picture(root, "anim", Art("panel"), {0, -8});
    p->anim = panel;
    Title(*panel, Localization::Get("Social_Title"), 243);
    parts::PictureButton(*panel, "btnClose", "art/settings/btn_close", {350, 262},
                         [p] { p->OnClickClose(); });
    Node* well = panel->CreateChild("scroll");
    well->SetSize({700, 456});
    well->SetPosition({0, -27});
    auto* view = well->AddComponent<engine::ScrollView>();
    Node* list = well->CreateChild("layoutParent");
    list->SetSize({700, 0});
    auto* rows = list->AddComponent<engine::LayoutGroup>();
    rows->kind = engine::LayoutGroup::Kind::Vertical;
    // Four cells fill the 456 high well exactly: 8 on top, 4 * 104 for the cells, 3 * 8 between
    // them and 8 below. A change to the cell height, the spacing or the padding leaves a cut row
    // at the edge.
    rows->spacing = 8;
    rows->padding.top = 8;
    rows->padding.bottom = 8;
    rows->childAlignment = {0.5f, 0};
    // The view refers to the list by handle, while the popup keeps a plain pointer to the same
    // node in layoutParent.
    view->content = list->Handle();
    p->scroll = well;
    p->layoutParent = list;
    // The list has no other child yet, so the invite cell becomes its first.
    p->inviteCell = InviteCell(*list, *p);
}

void BuildBeSocial(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<BeSocialPopup>();
    Node* f = parts::Frame(root, Localization::Get("BeSocial_Title"));
    p->anim = f;
    Picture(*f, "picture", Art("pic_be_social"), {0, 86});
    Label(*f, "txtMessage", Localization::Get("BeSocial_Text"), {0, -36}, 24, parts::INK, {540, 84},
          true);
    engine::Button* b =
        parts::SpriteButton(*f, "btnConnect", "buttonBlue", {0, -140}, {300, 80},
                            Localization::Get("BeSocial_Connect"), [p] { p->OnClickConnect(); });
    p->btnConnect = &b->GetNode();
    parts::PictureButton(*f, "btnClose", "art/settings/btn_close", {292, 196},
                         [p] { p->OnClickClose(); });
}

void BuildInvite(Node& root) {
    parts::Veil(root);
    auto* p = root.AddComponent<InvitePopup>();
    Node* f = parts::Frame(root, Localization::Get("Invite_Title"));
    p->anim = f;
    Picture(*f, "picture", Art("pic_invite"), {0, 86});
    Label(*f, "txtMessage", Localization::Get("Invite_Text"), {0, -36}, 24, parts::INK, {540, 84},
          true);
    // The two buttons mirror each other around the centre: 240 wide at x -135 and 135, they leave
    // a gap of 30.
    parts::SpriteButton(*f, "btnShare", "buttonGreen", {-135, -140}, {240, 80},
                        Localization::Get("Invite_Share"), [p] { p->OnClickInvite(); });
    parts::SpriteButton(*f, "btnMessenger", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("Invite_Messenger"),
                        [p] { p->OnClickInviteFBMessanger(); });
    parts::PictureButton(*f, "btnClose", "art/settings/btn_close", {292, 196},
                         [p] { p->OnClickClose(); });
}

}  // namespace

// Creating a popup looks its template up by these names; until this has run, the openers below
// have nothing to create and return false.
void RegisterSocialTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_SOCIAL, BuildSocial);
    templates.Register(PrefabPool::SOCIAL_CELL, BuildCell);
    templates.Register(PrefabPool::POPUP_BE_SOCIAL, BuildBeSocial);
    templates.Register(PrefabPool::POPUP_INVITE, BuildInvite);
}

// When no popup could be made, done is dropped without being run, so a caller that waits for it
// has to act on the false result.
bool OpenSocialPopup(engine::Node& parent, std::function<void()> done) {
    SocialPopup* popup = TarnPopup::Create<SocialPopup>(PrefabPool::POPUP_SOCIAL, parent);
    if (popup) popup->onClose = std::move(done);
    return popup != nullptr;
}

// Same contract as OpenSocialPopup: done runs through onClose, and only if the popup was created.
bool OpenInvitePopup(engine::Node& parent, std::function<void()> done) {
    InvitePopup* popup = TarnPopup::Create<InvitePopup>(PrefabPool::POPUP_INVITE, parent);
    if (popup) popup->onClose = std::move(done);
    return popup != nullptr;
}

}  // namespace quill
