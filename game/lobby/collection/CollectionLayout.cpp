/*
 * Assembles the collection popup and the room tile as node trees in code and registers both
 * builders as templates. Each builder adds its component to the root, creates the children and
 * stores pointers to them in the component's fields, through which the component later changes
 * pictures, texts and colours. Button handlers capture the component pointer, so a press goes
 * straight to one of its methods.
 */
#include "game/lobby/collection/CollectionLayout.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/lobby/collection/CollectionSummary.h"
#include "game/ui/Palette.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using palette::NIGHT;

std::string Art(const std::string& file) {
    return "art/collections/" + file;
}

using parts::Figure;

}  // namespace

CollectionPopup* BuildCollectionPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root, 0.55f)->SetColor(NIGHT.WithAlpha(0.55f));
    auto* popup = root.AddComponent<CollectionPopup>();
    // Holds everything except the veil, so the opening animation in CollectionPopup::Start scales
    // the panel while the veil keeps covering the screen.
    engine::Node* panel = root.CreateChild("rtPopup");
    panel->SetSize(engine::REFERENCE_SIZE);
    popup->rtPopup = panel;
    parts::Picture(*panel, "panel", Art("popup_panel"), {0, -20});
    parts::Picture(*panel, "ribbon", Art("title_ribbon"), {0, 202});
    popup->txtThemeName = Figure(*panel, "txtThemeName", {0, 200}, 28, {440, 44});
    parts::Picture(*panel, "countPlate", Art("count_plate"), {277, 160});
    popup->txtItemCount = Figure(*panel, "txtItemCount", {292, 159}, 20, {100, 32});
    for (int i = 0; i < CollectionPopup::PIECES; ++i) {
        // Two rows of eight: piece 0 lies at (-302, 64), piece 7 at (300, 64), and piece 8 starts
        // the second row at (-302, -32). A larger PIECES would run on into a third row, over the
        // hint.
        const int c = i % 8, r = i / 8;
        engine::Node* item = panel->CreateChild("imgItem");
        item->AddComponent<engine::Image>()->raycastTarget = false;
        item->SetSize({72, 72});
        item->SetPosition({-302.f + 86 * c, 64.f - 96 * r});
        popup->imgItems[i] = item;
    }
    Figure(*panel, "hint", {-50, -138}, 18, {560, 30})->GetComponent<engine::Graphic>();
    // Figure takes no text, so the hint is found by name and filled here; the popup keeps no
    // pointer to it because the text stays the same for each room.
    parts::SetText(panel->FindDeep("hint"), "Complete the set for more daily tickets");
    engine::Button* play = parts::PictureButton(*panel, "btnPlay", Art("btn_play"), {256, -205},
                                                [popup] { popup->PlayTheme(); });
    auto* rim = play->GetNode().AddComponent<engine::Outline>();
    // The colour of an open room to begin with; SetTheme recolours it for the room shown.
    rim->effectColor = CollectionPopup::OUTLINE_OPEN;
    rim->effectDistance = {2, -2};
    // Both fields point to the button's own node, which carries the picture to grey and the
    // outline to recolour. SetTheme looks for the outline on exactly this node.
    popup->grayPlay = &play->GetNode();
    popup->outlinePlay = &play->GetNode();
    parts::PictureButton(*panel, "btnPast", "art/lobby/arrow_left", {-406, 15},
                         [popup] { popup->ShowPastTheme(); });
    parts::PictureButton(*panel, "btnNext", "art/lobby/arrow_right", {406, 15},
                         [popup] { popup->ShowNextTheme(); });
    parts::PictureButton(*panel, "btnClose", Art("btn_close"), {384, 196},
                         [popup] { popup->Close(); });
    return popup;
}

CollectionSummary* BuildCollectionSummary(engine::Node& root) {
    auto* img = root.AddComponent<engine::Image>();
    // Only a picture that loaded can give the tile its size.
    if (img->SetPicture(Art("summary_tile"))) img->SetNativeSize();
    auto* tile = root.AddComponent<CollectionSummary>();
    // The button is on the root, so the whole tile can be pressed and SetLock finds the button on
    // the tile's own node.
    root.AddComponent<engine::Button>()->AddListener([tile] { tile->OnClick(); });
    engine::Node* thumb = root.CreateChild("imgThumbnail");
    thumb->AddComponent<engine::Image>()->raycastTarget = false;
    thumb->SetSize({200, 135});
    thumb->SetPosition({0, 38.5f});
    tile->imgThumbnail = thumb;
    // Locking greys the thumbnail only; the tile's background keeps its colours.
    tile->grayScale = thumb;
    tile->txtThemeName = Figure(root, "txtThemeName", {0, -52}, 18, {200, 30});
    tile->txtCollectionCount = Figure(root, "txtCollectionCount", {0, -88}, 18, {150, 30});
    tile->locker = parts::Picture(root, "locker", "art/lobby/lock_icon", {0, 38.5f});
    if (auto* g = tile->locker->GetComponent<engine::Graphic>()) g->raycastTarget = false;
    // Must start hidden, because SetLock(false) does not hide it.
    tile->locker->SetActive(false);
    return tile;
}

void RegisterCollectionTemplates(engine::Templates& t) {
    t.Register(CollectionPopup::POPUP_COLLECTION,
               [](engine::Node& root) { BuildCollectionPopup(root); });
    t.Register("USER_COLLECTION_SUMMARY", [](engine::Node& root) { BuildCollectionSummary(root); });
}

}  // namespace quill
