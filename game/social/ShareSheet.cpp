/*
 * Builds and shows the sheet for a shared link. Show either puts the new text on an open sheet or
 * creates one from the template, registering that if it is not there yet; the mail and done
 * buttons then both end in CloseSheet. Sheets are created in the world's service layer, which is
 * where Show looks for an open one.
 */
#include "game/social/ShareSheet.h"

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "game/shell/startup/Localization.h"
#include "game/social/InvitePopup.h"
#include "game/ui/PopupParts.h"
#include "platform/device/DeviceShare.h"

namespace quill {

namespace {

void BuildSheet(engine::Node& root) {
    // The component comes first because the buttons capture it and the nodes are stored in it; the
    // two labels start empty and get their words from SetText.
    auto* sheet = root.AddComponent<ShareSheet>();
    parts::Veil(root);
    engine::Node* frame = parts::Frame(root, Localization::Get("Share_Title"));
    sheet->rtPopup = frame;
    parts::Picture(*frame, "picture", "art/social/pic_share", {0, 96});
    sheet->txtCopied =
        parts::Label(*frame, "txtCopied", "", {0, -6}, 26, parts::INK, {540, 44}, true);
    sheet->txtLink = parts::Label(*frame, "txtLink", "", {0, -52}, 22, parts::PLUM, {560, 36});
    parts::SpriteButton(*frame, "btnMail", "buttonGreen", {-135, -140}, {240, 80},
                        Localization::Get("Share_Mail"), [sheet] { sheet->OnClickMail(); });
    parts::SpriteButton(*frame, "btnDone", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("Share_Done"), [sheet] { sheet->OnClickDone(); });
}

}  // namespace

void RegisterShareSheetTemplate(engine::Templates& templates) {
    templates.Register(ShareSheet::TEMPLATE_NAME, BuildSheet);
}

ShareSheet* ShareSheet::Show(const std::string& text, bool copied) {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    engine::World& world = app->GetWorld();
    // A sheet already on its way out is passed over, since text put on it would vanish with it.
    if (auto* open = world.ServiceLayer().GetComponentInChildren<ShareSheet>();
        open && !open->IsClosed() && !open->_closing) {
        open->SetText(text, copied);
        return open;
    }
    if (!world.GetTemplates().Has(TEMPLATE_NAME)) RegisterShareSheetTemplate(world.GetTemplates());
    ShareSheet* sheet = TarnPopup::Create<ShareSheet>(TEMPLATE_NAME, world.ServiceLayer());
    if (sheet) sheet->SetText(text, copied);
    return sheet;
}

void ShareSheet::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void ShareSheet::SetText(const std::string& text, bool copied) {
    // Kept apart from the label, because the mail takes its body from here.
    _text = text;
    parts::SetText(txtCopied, Localization::Get(copied ? "Share_Copied" : "Share_NotCopied"));
    parts::SetText(txtLink, text);
}

void ShareSheet::OnClickMail() {
    // A second tap while the sheet closes would open a second mail.
    if (_closing) return;
    platform::DeviceShare* mail = device ? device : InvitePopup::device;
    // No recipient: the player picks one in the mail program.
    if (mail) mail->ComposeMail({"", Localization::Get("Share_MailSubject"), _text});
    CloseSheet();
}

void ShareSheet::CloseSheet() {
    parts::PlayClose(*this, rtPopup, _closing);
}

}  // namespace quill
