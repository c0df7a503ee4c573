/*
 * Builds the reward popup's node tree in code and registers it as a template, along with the small
 * icons that fly out of the chest. BuildRewardPopup places pictures, texts, chest and collection
 * board, and stores the nodes the popup needs in the fields of RewardPopup; the buttons call back
 * into that component. The icons and the flying key run their own tweens and destroy themselves,
 * so whoever creates them has nothing to remove.
 */
#include "game/round/reward/RewardLayout.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/round/reward/RewardPopup.h"
#include "game/ui/Palette.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using palette::NIGHT;

std::string Art(const std::string& file) {
    return "art/reward/" + file;
}

using parts::Figure;

using parts::Still;

// Closed, half open, open: the three frames share their bottom edge.
engine::Animator* BuildChest(engine::Node& root) {
    engine::Node* chest = root.CreateChild("animChest");
    chest->SetPosition({0, -60});
    chest->SetSize({260, 300});
    engine::Node* glow = Still(parts::Picture(*chest, "glow", Art("chest_glow"), {0, -20}));
    // The same value as the first key of the glow track below, so the glow does not jump when the
    // opening starts.
    glow->SetAlpha(0.55f);
    engine::DoRotateBy(*glow, 360, 24)->SetLoops(-1, engine::LoopType::Restart);
    Still(parts::Picture(*chest, "closed", Art("chest_closed"), {0, -30}));
    // This frame and the open one start hidden, as their tracks also have them at time 0.
    Still(parts::Picture(*chest, "opening", Art("chest_opening"), {0, -20}))->SetActive(false);
    Still(parts::Picture(*chest, "open", Art("chest_open"), {0, 0}))->SetActive(false);
    auto* anim = chest->AddComponent<engine::Animator>();
    engine::AnimState open;
    open.name = RewardPopup::CHEST_OPEN;
    open.length = 0.6;
    // Tracks find their pictures by the child names given above, so renaming a child means
    // renaming its track. The keys 0.01 s apart turn a linear track into a switch: closed goes off
    // between 0.15 and 0.16 while opening comes on, and at 0.36 opening gives way to open.
    open.tracks.push_back(engine::AnimTrack::Linear("closed", engine::AnimProperty::Active,
                                                    {{0, 1}, {0.15f, 1}, {0.16f, 0}}));
    open.tracks.push_back(
        engine::AnimTrack::Linear("opening", engine::AnimProperty::Active,
                                  {{0, 0}, {0.15f, 0}, {0.16f, 1}, {0.35f, 1}, {0.36f, 0}}));
    open.tracks.push_back(engine::AnimTrack::Linear("open", engine::AnimProperty::Active,
                                                    {{0, 0}, {0.35f, 0}, {0.36f, 1}}));
    open.tracks.push_back(engine::AnimTrack::Linear("glow", engine::AnimProperty::Alpha,
                                                    {{0, 0.55f}, {0.36f, 1}, {0.6f, 0.9f}}));
    // The chest swells to 1.08 just as the open frame appears at 0.36 and is back to 1 at 0.6, the
    // length of the state.
    open.tracks.push_back(engine::AnimTrack::Linear("", engine::AnimProperty::Scale,
                                                    {{0, 1}, {0.36f, 1.08f}, {0.6f, 1}}));
    anim->AddState(open);
    return anim;
}

void BuildCollectionBoard(RewardPopup& popup, engine::Node& root) {
    engine::Node* board =
        parts::Picture(root, "collectionPopup", Art("collection_board"), {182, -40});
    popup.collectionPopup = board;
    for (int i = 0; i < RewardPopup::PIECES; ++i) {
        // Four columns, filled row by row from the top left: piece 5 gets column 1, row 1 and so
        // sits at -40, 12. The slots are pushed in the same order, so the index in
        // imgNewCollections is the piece's index.
        const int c = i % 4, r = i / 4;
        engine::Node* slot = board->CreateChild("imgNewCollection");
        slot->AddComponent<engine::Image>()->raycastTarget = false;
        slot->SetSize({64, 64});
        slot->SetPosition({-120.f + 80 * c, 92.f - 80 * r});
        popup.imgNewCollections.push_back(slot);
    }
    // The found piece starts over the opened chest, left of the board.
    engine::Node* piece = board->CreateChild("objNewCollection");
    piece->SetSize({80, 80});
    // Measured from the board, which itself stands at 182, -40, so the piece starts at 27, 25 on
    // the popup. Moving the board moves this start as well.
    piece->SetPosition({-155, 65});
    Still(parts::Picture(*piece, "trail", Art("sparkle_trail"), {-135, 0}));
    Still(parts::Picture(*piece, "halo", Art("piece_halo"), {0, 0}));
    engine::Node* glow = piece->CreateChild("imgNewCollection2");
    glow->AddComponent<engine::Image>()->raycastTarget = false;
    glow->SetSize({96, 96});
    glow->SetAlpha(0.45f);
    engine::Node* item = piece->CreateChild("imgNewCollection1");
    item->AddComponent<engine::Image>()->raycastTarget = false;
    item->SetSize({80, 80});
    popup.objNewCollection = piece;
    popup.imgNewCollection1 = item;
    popup.imgNewCollection2 = glow;
}

// An icon from the chest: pops up, rises, fades and goes.
void BuildRewardIcon(engine::Node& root, const std::string& art, engine::Vec2 rise) {
    auto* img = root.AddComponent<engine::Image>();
    img->raycastTarget = false;
    if (img->SetPicture(art)) img->SetNativeSize();
    // Grows in over 0.3 s while it moves for 0.8 s, rests until 1.1 s, then fades and is gone at
    // 1.35 s. A picture that fails to load only skips the sizing; the node still runs its course
    // and is destroyed.
    root.SetScale(0.0f);
    engine::DoScale(root, 1.0f, 0.3)->SetEase(engine::Ease::OutBack);
    engine::DoMove(root, rise, 0.8)->SetEase(engine::Ease::OutSine);
    // The tween ends later, when the node may already have been destroyed along with its parent;
    // the handle then gives null.
    engine::NodeHandle h = root.Handle();
    engine::DoFade(root, 0, 0.25)->SetDelay(1.1)->OnComplete([h] {
        if (auto* n = h.Get()) n->Destroy();
    });
}

}  // namespace

RewardPopup* BuildRewardPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    // The alpha is given again because SetColor takes a whole colour and would replace the veil's
    // own.
    parts::Veil(root, 0.6f)->SetColor(NIGHT.WithAlpha(0.6f));
    auto* popup = root.AddComponent<RewardPopup>();
    parts::Picture(root, "panel", Art("panel"), {0, -10});
    parts::Picture(root, "titlePlate", Art("title_plate"), {0, 221});
    popup->txtThemeName = Figure(root, "txtThemeName", {0, 223}, 28, {400, 44});

    engine::Node* totals = parts::Picture(root, "totals", Art("totals_bar"), {0, 135});
    const float xs[] = {-268, -90, 88, 266};
    // Pairs each field with the x at the same index, so ticket, index 1, lands at -90. All four
    // nodes are named "total" and are told apart only by these fields.
    engine::Node** texts[] = {&popup->txtXp, &popup->txtTicket, &popup->txtCoin, &popup->txtKey};
    for (int i = 0; i < 4; ++i) *texts[i] = Figure(*totals, "total", {xs[i], -2}, 20, {120, 32});

    popup->animChest = BuildChest(root);
    popup->chestAsideX = -188;
    engine::Node* rewards = root.CreateChild("rewardParent");
    rewards->SetPosition({0, -20});
    popup->rewardParent = rewards;

    parts::Picture(root, "chestCount", Art("chest_count_plate"), {132, -145});
    popup->txtChest = Figure(root, "txtChest", {132, -145}, 22, {110, 40});

    parts::Picture(root, "ownKey", Art("own_key_plate"), {-238, -208});
    popup->txtOwnKey = Figure(root, "txtOwnKey", {-218, -208}, 20, {110, 36});
    engine::Node* keys = root.CreateChild("keyParent");
    keys->SetPosition({-300, -208});
    popup->keyParent = keys;

    BuildCollectionBoard(*popup, root);

    popup->txtOpenChest = Figure(root, "txtOpenChest", {0, 82}, 22, {600, 34});
    parts::SetText(popup->txtOpenChest, "Open your chests with keys!");
    // The buttons stay inside the panel's inner box, in one row with the
    // key plate and below the chest count.
    popup->btnSkip = &parts::PictureButton(root, "btnSkip", Art("btn_skip"), {20, -208}, [popup] {
                          popup->OnClickSkip();
                      })->GetNode();
    popup->btnSkip->SetScale(0.8f);
    popup->btnOpen = &parts::PictureButton(root, "btnOpen", Art("btn_open"), {250, -208}, [popup] {
                          popup->OpenChest();
                      })->GetNode();
    popup->btnOpen->SetScale(0.75f);
    // Nearly the same spot as btnOpen, 243 against 250 in the same row, so the two would overlap
    // if both were shown.
    popup->btnContinue =
        &parts::PictureButton(root, "btnContinue", Art("btn_continue"), {243, -208}, [popup] {
             popup->Continue();
         })->GetNode();
    popup->btnContinue->SetScale(0.75f);
    return popup;
}

void RegisterRewardTemplates(engine::Templates& t) {
    t.Register(RewardPopup::POPUP_REWARD, [](engine::Node& root) { BuildRewardPopup(root); });
    t.Register(RewardPopup::REWARD_MY_KEY, [](engine::Node& root) {
        auto* img = root.AddComponent<engine::Image>();
        img->raycastTarget = false;
        if (img->SetPicture(Art("key_fly"))) img->SetNativeSize();
        root.SetScale(0.7f);
        engine::NodeHandle h = root.Handle();
        // The key stays for 1.0 s, fades for 0.2 s and is destroyed at 1.2 s; no movement is set
        // here.
        engine::DoFade(root, 0, 0.2)->SetDelay(1.0)->OnComplete([h] {
            if (auto* n = h.Get()) n->Destroy();
        });
    });
    const std::pair<const char*, const char*> icons[] = {
        {RewardPopup::REWARD_EXP, "reward_exp"},
        {RewardPopup::REWARD_TICKET, "reward_ticket"},
        {RewardPopup::REWARD_COIN, "reward_coin"},
        {RewardPopup::REWARD_KEY, "reward_key"}};
    for (const auto& [name, art] : icons) {
        // The path is copied into the lambda, which the template store runs long after this loop
        // has ended.
        const std::string file = Art(art);
        t.Register(name, [file](engine::Node& root) { BuildRewardIcon(root, file, {180, 42}); });
    }
}

}  // namespace quill
