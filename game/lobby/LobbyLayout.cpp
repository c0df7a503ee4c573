/*
 * Builds the lobby's node tree in code: the room card template, the carousel, the buttons round
 * it, and the layer that popups open in. BuildLobbyScene makes sure the templates are registered,
 * adds the LobbyScene component, then lets BuildCarousel and BuildButtons create the nodes and
 * store pointers to them in its fields. Labels start empty and are filled later. Clicks go back to
 * LobbyScene, or to ThemeThumbnail for a card, through lambdas that hold plain references or
 * pointers, so those components have to live as long as the buttons.
 */
#include "game/lobby/LobbyLayout.h"

#include <string>

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/ThemeThumbnail.h"
#include "game/lobby/collection/CollectionLayout.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

using engine::Vec2;
using parts::Label;
using parts::Picture;
using parts::PictureButton;

const std::string LOBBY = "art/lobby/";

// A plate label: bold white with the plum outline of the lobby's art.
engine::Node* PlateLabel(engine::Node& parent, const std::string& name, Vec2 at, float size,
                         Vec2 box) {
    engine::Node* n = Label(parent, name, "", at, size, engine::Color::White(), box);
    n->AddComponent<engine::Outline>()->effectColor = parts::PLUM.WithAlpha(0.8f);
    return n;
}

void BuildThemeThumbnail(engine::Node& root) {
    auto* img = root.AddComponent<engine::Image>();
    // A loaded frame picture first sets the node to its own size; the fixed size on the next line
    // then wins in either case, so the card measures 440 x 372 even when the picture is missing.
    if (img->SetPicture(LOBBY + "room_frame")) img->SetNativeSize();
    root.SetSize({440, 372});
    auto* card = root.AddComponent<ThemeThumbnail>();
    card->button = root.AddComponent<engine::Button>();
    // A shut room keeps its gold frame: the lock overlay and the grey picture say it.
    card->button->disabledColor = engine::Color::White();
    card->button->AddListener([card] { card->OnClick(); });
    engine::Node* picture = root.CreateChild("imgTheme");
    picture->AddComponent<engine::Image>();
    picture->SetSize({400, 270});
    picture->SetPosition({0, 31});
    card->imgTheme = picture;
    // The same node serves as the room picture and as the part that turns grey, so the gold frame
    // on the root keeps its colours.
    card->grayScale = picture;
    card->locker = Picture(root, "locker", "art/rooms/lock_overlay", {0, 31});
    // A child of the locker, so hiding the overlay hides the unlock text with it.
    card->txtUnlock = PlateLabel(*card->locker, "txtUnlock", {0, -76}, 22, {220, 40});
    Picture(root, "collectionPlate", LOBBY + "collection_plate", {124, 150});
    card->txtCollectionCount = PlateLabel(root, "txtCollectionCount", {145, 151}, 22, {90, 40});
    PictureButton(root, "btnCollection", LOBBY + "btn_collection", {-170, -80},
                  [card] { card->ShowCollectionPopup(); });
    card->txtName = PlateLabel(root, "txtName", {0, -136}, 30, {320, 50});
}

engine::Button* LobbyButton(engine::Node& parent, const std::string& name, const std::string& art,
                            Vec2 at, std::function<void()> onClick) {
    return PictureButton(parent, name, LOBBY + art, at, std::move(onClick));
}

void BuildButtons(LobbyScene& lobby, engine::Node& root) {
    engine::Node* tournament =
        &LobbyButton(root, "btnTournament", "btn_tournament", {-438, 140}, [&lobby] {
             lobby.OnClickTournament();
         })->GetNode();
    // Shut, the grey button carries a lock and the level that opens it.
    lobby.tournamentLocker = Picture(*tournament, "locker", LOBBY + "lock_icon", {0, 24});
    lobby.txtTournamentUnlock =
        PlateLabel(*lobby.tournamentLocker, "txtUnlock", {0, -118}, 18, {170, 30});
    // Both the lock and the time plate start hidden; DrawTournamentButton shows whichever applies
    // once the player's level and the tournament's end are known.
    lobby.tournamentLocker->SetActive(false);
    lobby.tournamentTimePlate = Picture(*tournament, "timePlate", LOBBY + "timer_plate", {0, -96});
    lobby.txtTournamentTime =
        PlateLabel(*lobby.tournamentTimePlate, "txtTime", {12, 1}, 17, {120, 30});
    lobby.tournamentTimePlate->SetActive(false);
    lobby.btnTournament = tournament;

    engine::Node* bundle =
        &LobbyButton(root, "btnBundleShop", "btn_promo_bundle", {-438, -25}, [&lobby] {
             lobby.OnClickBundlePromotion();
         })->GetNode();
    lobby.txtBundlePromotionTime = PlateLabel(*bundle, "txtTime", {12, -49}, 17, {100, 30});
    // Hidden until DrawUI finds a bundle that is still running; ShowPromotionTime hides it again
    // when its time is up.
    bundle->SetActive(false);
    lobby.btnBundleShop = bundle;

    engine::Node* wheel = &LobbyButton(root, "btnWheel", "btn_wheel", {450, 150}, [&lobby] {
                               lobby.OnClickDailyWheel();
                           })->GetNode();
    lobby.txtWheelTime = PlateLabel(*wheel, "txtWheelTime", {0, -49}, 17, {110, 30});

    engine::Node* combo =
        &LobbyButton(root, "btnComboShop", "btn_promo_combo", {450, -22}, [&lobby] {
             lobby.OnClickComboPromotion();
         })->GetNode();
    lobby.txtComboPromotionTime = PlateLabel(*combo, "txtTime", {12, -49}, 17, {100, 30});
    combo->SetActive(false);
    lobby.btnComboShop = combo;

    engine::Node* video = &LobbyButton(root, "btnVideoAds", "btn_video", {452, -148}, [&lobby] {
                               lobby.OnClickVideoAds();
                           })->GetNode();
    // Shown either by the ad-loaded callback from OnEnable or by the ad step of DrawUI.
    video->SetActive(false);
    lobby.btnVideoAds = video;

    Picture(root, "bottomBar", LOBBY + "bottom_bar", {0, -272});
    struct Bottom {
        const char* name;
        const char* art;
        std::function<void()> click;
    };
    // Table order is the order on screen, left to right. The friends and inbox buttons open the
    // same social popup.
    const Bottom bottoms[] = {
        {"btnShop", "btn_shop", [&lobby] { lobby.ShowShopPopup(0); }},
        {"btnFriends", "btn_friends", [&lobby] { lobby.ShowSocialPopup(); }},
        {"btnInvite", "btn_invite", [&lobby] { lobby.ShowSocialInvitePopup(); }},
        {"btnInbox", "btn_inbox", [&lobby] { lobby.ShowSocialPopup(); }},
        {"btnProfile", "btn_profile", [&lobby] { lobby.OnClickMe(); }},
        {"btnSettings", "btn_settings", [&lobby] { lobby.ShowSettingPopup(); }},
    };
    // Six buttons 110 apart starting at -275 end at -275 + 5 * 110 = 275, so the row is centred.
    // Adding or removing an entry calls for a new start: seven would need -330.
    float x = -275;
    for (const Bottom& b : bottoms) {
        // click is copied out of the const table, so the buttons do not depend on the table after
        // this function returns.
        engine::Button* button = LobbyButton(root, b.name, b.art, {x, -266}, b.click);
        // name is a C string, so it is wrapped in std::string to compare the text rather than the
        // pointer.
        if (std::string(b.name) == "btnInbox") {
            lobby.objInboxCountBg =
                Picture(button->GetNode(), "objInboxCountBg", LOBBY + "badge", {34, 42});
            lobby.txtInboxCount = Label(*lobby.objInboxCountBg, "txtInboxCount", "", {0, 1}, 18,
                                        engine::Color::White(), {40, 40});
            lobby.objInboxCountBg->SetActive(false);
        }
        x += 110;
    }
}

void BuildCarousel(LobbyScene& lobby, engine::Node& root) {
    engine::Node* area = root.CreateChild("carousel");
    area->SetSize({560, 400});
    area->SetPosition({0, 40});
    // An invisible plate that takes swipes beside the cards.
    area->AddComponent<engine::Image>();
    area->SetColor(engine::Color::White().WithAlpha(0));
    area->AddComponent<LobbyDragArea>();
    // LobbyScene places the cards by their x inside this container: 0 is the card in view, and its
    // neighbours rest one CARD_SPACING to either side.
    lobby.themesContainer = area->CreateChild("themesContainer");
    lobby.themesContainer->SetPosition({0, -9});

    lobby.rtButtonLeft =
        &PictureButton(root, "rtButtonLeft", LOBBY + "arrow_left", {-278, 35}, [&lobby] {
             lobby.PreviousTheme();
         })->GetNode();
    lobby.rtButtonRight =
        &PictureButton(root, "rtButtonRight", LOBBY + "arrow_right", {278, 35}, [&lobby] {
             lobby.NextTheme();
         })->GetNode();

    engine::Node* payout = Picture(root, "payout", LOBBY + "payout_panel", {0, -190});
    lobby.txtPayoutExp = PlateLabel(*payout, "txtPayoutExp", {-130, 1}, 22, {110, 40});
    lobby.txtPayoutCoin = PlateLabel(*payout, "txtPayoutCoin", {30, 1}, 22, {120, 40});
    lobby.txtPayoutTicket = PlateLabel(*payout, "txtPayoutTicket", {200, 1}, 22, {110, 40});
}

}  // namespace

void RegisterLobbyTemplates(engine::Templates& templates) {
    templates.Register(LobbyScene::THEME_THUMBNAIL, BuildThemeThumbnail);
    RegisterBonusTemplates(templates);
}

void BuildLobbyScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    if (engine::World* world = root.GetWorld()) {
        engine::Templates& t = world->GetTemplates();
        // THEME_THUMBNAIL stands for the whole set here, as RegisterLobbyTemplates adds the card
        // and the bonus popups together. The checks let the scene be built again in the same world
        // without registering twice.
        if (!t.Has(LobbyScene::THEME_THUMBNAIL)) RegisterLobbyTemplates(t);
        if (!t.Has(PrefabPool::USER_DISPLAY)) RegisterUserDisplayTemplate(t);
        if (!t.Has(CollectionPopup::POPUP_COLLECTION)) RegisterCollectionTemplates(t);
    }
    engine::Node* background = Picture(root, "background", LOBBY + "background");
    background->SetSize(engine::REFERENCE_SIZE);

    // Added before the layout it is wired to; its Start runs after the build.
    auto* lobby = root.AddComponent<LobbyScene>();
    BuildCarousel(*lobby, root);
    BuildButtons(*lobby, root);
    // Needs the template registered above; without a world the lobby is built with no user
    // display.
    if (engine::World* world = root.GetWorld())
        world->GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, root);
    // The last child added to the root. LobbyScene takes a null uiPopup to mean there is nowhere
    // to open popups, and skips them.
    lobby->uiPopup = root.CreateChild("uiPopup");
    lobby->uiPopup->SetSize(engine::REFERENCE_SIZE);
}

void RegisterLobbyScene(engine::SceneManager& scenes) {
    PrefabPool::AddRegistrar(RegisterLobbyTemplates);
    scenes.Register(Define::SCENE_LOBBY, BuildLobbyScene);
}

}  // namespace quill
