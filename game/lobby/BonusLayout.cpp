// The templates of the daily level bonus, the daily wheel and the daily
// calendar with its chest popup and chest effects, and their animation states.
#include <cmath>
#include <string>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/lobby/DailyCalendarItemPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/lobby/DailyWheelPopup.h"
#include "game/lobby/LobbyLayout.h"
#include "game/shell/PrefabPool.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

using engine::AnimProperty;
using engine::AnimState;
using engine::AnimTrack;
using engine::Vec2;
using parts::Label;
using parts::Picture;
using parts::PictureButton;

// Hands the node back so that it can wrap a build call in place; the node still exists and can be
// found by path, it just starts inactive.
engine::Node* Hidden(engine::Node* n) {
    n->SetActive(false);
    return n;
}

engine::Node* Outlined(engine::Node* n) {
    n->AddComponent<engine::Outline>()->effectColor = parts::PLUM.WithAlpha(0.85f);
    return n;
}

// A value held from 0 to `length`.
AnimTrack Hold(const std::string& path, AnimProperty p, float value, float length) {
    // Two equal keys keep the value level for the whole state. For Active, 1 means shown and 0
    // hidden.
    return AnimTrack::Linear(path, p, {{0, value}, {length, value}});
}

// Shown from `at` on (hidden before it) or the other way round.
AnimTrack SwitchAt(const std::string& path, float at, bool showAfter, float length) {
    const float before = showAfter ? 0.f : 1.f;
    // The track is linear, so the switch is a ramp squeezed into one millisecond. With at 0.5,
    // showAfter true and length 1 the keys are 0 at 0, 0 at 0.5, 1 at 0.501 and 1 at 1. The length
    // must reach past at + 0.001 to keep the keys in order.
    return AnimTrack::Linear(
        path, AnimProperty::Active,
        {{0, before}, {at, before}, {at + 0.001f, 1 - before}, {length, 1 - before}});
}

// --- daily level bonus --------------------------------------------------------

void BuildDailyBonus(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<DailyBonusPopup>();
    parts::Veil(root, 0.6f);
    engine::Node* panel = Picture(root, "panel", "art/lobby/daily_bonus_panel", {0, -15});
    popup->anim = panel;
    Picture(*panel, "title", "art/lobby/daily_bonus_title", {0, 235});
    // Each amount sits inside its pill of the panel's art (the panel is
    // 700 x 500; the pills' centres measured from its middle).
    popup->txtLevelBonus = Outlined(
        Label(*panel, "txtLevelBonus", "", {208, 2}, 28, engine::Color::White(), {160, 36}));
    popup->txtCollectionBonus = Outlined(
        Label(*panel, "txtCollectionBonus", "", {208, -68}, 28, engine::Color::White(), {160, 36}));
    // Right of the words TOTAL and the ticket on the gold pill, in dark ink:
    // white vanishes on gold.
    popup->txtTotalTicket =
        Label(*panel, "txtTotalTicket", "", {98, -150}, 30, parts::PLUM, {172, 40});
    // The arrow binds tighter than the &, so this stores the address of the button's node, not of
    // the Button component. The click handler captures popup, a component of the root this button
    // hangs under.
    popup->btnCollect =
        &PictureButton(*panel, "btnCollect", "art/lobby/btn_collect", {0, -230}, [popup] {
             popup->OnClickCollect();
         })->GetNode();
}

// --- daily wheel -----------------------------------------------------------------

constexpr float WHEEL_SCALE = 0.8f;
// Animation paths start at the node carrying the Animator, here the root, and are made of node
// names. They must match the names BuildDailyWheel gives: popup, wheel, board, then the face.
const char* const FACE_NORMAL = "popup/wheel/board/faceNormal";
const char* const FACE_SUPER = "popup/wheel/board/faceSuper";

// Builds one face of eight slices under the board. Icons and texts are appended in slice order, so
// index i in both vectors means slice i, counted clockwise from the top one. The amounts start
// empty and the icons without art.
void BuildFace(engine::Node& board, const char* name, const char* art,
               std::vector<engine::Node*>& texts, std::vector<engine::Node*>& icons,
               engine::Color ink) {
    engine::Node* face = Picture(board, name, art);
    for (int i = 0; i < 8; ++i) {
        // Slice i sits i x 45 degrees clockwise from the top; its labels read outward.
        const float a = static_cast<float>(i) * 45.f * 3.14159265f / 180.f;
        // Sine for x and cosine for y make the angle start at the top and run clockwise: slice 0
        // gives (0, 1), slice 2, at 90 degrees, gives (1, 0). Slice 2 thus has its icon at (180,
        // 0) and its amount nearer the hub at (122, 0).
        const Vec2 dir{std::sin(a), std::cos(a)};
        engine::Node* icon = face->CreateChild("icon");
        icon->AddComponent<engine::Image>();
        icon->SetSize({64, 64});
        icon->SetPosition({dir.x * 180, dir.y * 180});
        // Negative angles turn clockwise, which keeps the icon's top pointing away from the hub:
        // slice 2 is turned by -90.
        icon->SetRotation(-45.f * i);
        icons.push_back(icon);
        engine::Node* text =
            Label(*face, "value", "", {dir.x * 122, dir.y * 122}, 30, ink, {130, 40});
        Outlined(text);
        text->SetRotation(-45.f * i);
        texts.push_back(text);
    }
}

// Adds the wheel's states, which move nodes by path and report back to popup through an event at
// their end. None of them turns the board; the spin states only time the highlight and the ending
// around SPIN_SECONDS.
void AddWheelStates(engine::Animator& anim, DailyWheelPopup* popup) {
    // Swaps the whole look at one moment: each normal part goes as its super twin comes. The badge
    // has no normal twin and simply appears.
    auto faces = [](float at, float length) {
        return std::vector<AnimTrack>{SwitchAt(FACE_NORMAL, at, false, length),
                                      SwitchAt(FACE_SUPER, at, true, length),
                                      SwitchAt("popup/wheel/frameNormal", at, false, length),
                                      SwitchAt("popup/wheel/frameSuper", at, true, length),
                                      SwitchAt("popup/titleDaily", at, false, length),
                                      SwitchAt("popup/titleSuper", at, true, length),
                                      SwitchAt("popup/badge", at, true, length)};
    };
    // The same swap as SwitchToSuper but without the wait: with at 0 the new look is in place
    // after a millisecond, well within the 0.02 seconds.
    anim.AddState({"SwitchToSuperImmediate", 0.02, false, faces(0, 0.02), {}, ""});
    AnimState toSuper{"SwitchToSuper", 1.0, false, faces(0.5f, 1.0f), {}, ""};
    // The wheel shrinks to 0.8 x 0.92 = 0.736 just as the faces swap at 0.5, then grows back. The
    // keys are multiples of WHEEL_SCALE because a track sets the scale outright; plain 1 and 0.92
    // would make the wheel jump in size.
    toSuper.tracks.push_back(
        AnimTrack::Linear("popup/wheel", AnimProperty::Scale,
                          {{0, WHEEL_SCALE}, {0.5f, WHEEL_SCALE * 0.92f}, {1.0f, WHEEL_SCALE}}));
    anim.AddState(toSuper);
    const float stop = static_cast<float>(DailyWheelPopup::SPIN_SECONDS);
    // The highlight stays hidden while the wheel turns and shows for the last 0.8 seconds. Only
    // then does the event report the end, so the player sees the winning slice first.
    AnimState spin{"SpinNormal", stop + 0.8,
                   false,        {SwitchAt("popup/wheel/highlight", stop, true, stop + 0.8f)},
                   {},           ""};
    spin.events.push_back({stop + 0.8, [popup] { popup->OnNormalSpinEnded(); }});
    anim.AddState(spin);
    // The super spin is the normal one moved back by the lead-in, during which the wheel swells to
    // 0.848 and settles at 0.8 again. Highlight and end event must both include the lead, or they
    // would come before the board has stopped.
    const float lead = static_cast<float>(DailyWheelPopup::SUPER_LEAD_IN);
    AnimState super{"SpinSuper", lead + stop + 0.8, false, {}, {}, ""};
    super.tracks.push_back(AnimTrack::Linear(
        "popup/wheel", AnimProperty::Scale,
        {{0, WHEEL_SCALE}, {lead * 0.5f, WHEEL_SCALE * 1.06f}, {lead, WHEEL_SCALE}}));
    super.tracks.push_back(
        SwitchAt("popup/wheel/highlight", lead + stop, true, lead + stop + 0.8f));
    super.events.push_back({lead + stop + 0.8, [popup] { popup->OnSuperSpinEnded(); }});
    anim.AddState(super);
    // Scales the "popup" node rather than the root, so the veil, which hangs from the root, keeps
    // its size. Close is called only when the scale has reached 0.
    AnimState close{
        "Close", 0.25,
        false,   {AnimTrack::Linear("popup", AnimProperty::Scale, {{0, 1}, {0.25f, 0}})},
        {},      ""};
    close.events.push_back({0.25, [popup] { popup->Close(); }});
    anim.AddState(close);
}

void BuildDailyWheel(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<DailyWheelPopup>();
    parts::Veil(root, 0.6f);
    engine::Node* all = root.CreateChild("popup");
    Picture(*all, "stand", "art/wheel/stand", {0, -236});
    engine::Node* wheel = all->CreateChild("wheel");
    wheel->SetPosition({0, -4});
    wheel->SetScale(WHEEL_SCALE);
    Picture(*wheel, "frameNormal", "art/wheel/frame");
    Hidden(Picture(*wheel, "frameSuper", "art/wheel/frame_super"));
    // Both faces hang from the board, so turning it turns them together, while the frames, the
    // highlight and the pointer are its siblings and stay still.
    popup->rtBoard = wheel->CreateChild("board");
    popup->rtBoard->SetSize({520, 520});
    BuildFace(*popup->rtBoard, "faceNormal", "art/wheel/board", popup->txtNormalValues,
              popup->imgNormalIcons, engine::Color::White());
    BuildFace(*popup->rtBoard, "faceSuper", "art/wheel/board_super", popup->txtSuperValues,
              popup->imgSuperIcons, engine::Color::White());
    // BuildFace returns nothing to wrap in Hidden, so the super face is looked up by name to be
    // switched off.
    popup->rtBoard->Find("faceSuper")->SetActive(false);
    Hidden(Picture(*wheel, "highlight", "art/wheel/win_highlight"));
    Picture(*wheel, "pointer", "art/wheel/pointer", {0, 282});

    popup->normalSpin = wheel->CreateChild("normalSpin");
    popup->btnSpinNormal =
        &PictureButton(*popup->normalSpin, "btnSpinNormal", "art/wheel/btn_spin", {0, 0}, [popup] {
             popup->OnClickSpinNormal();
         })->GetNode();

    // Unlike normalSpin this node hangs beside the wheel, not in it, so it does not inherit the
    // wheel's scale. The hub therefore gets WHEEL_SCALE and the wheel's offset of -4 itself, to
    // sit on the wheel's middle, while the buy button keeps its full size. At scale 0 the whole
    // group starts out invisible.
    popup->superSpin = all->CreateChild("superSpin");
    popup->superSpin->SetScale(0.0f);
    Picture(*popup->superSpin, "hub", "art/wheel/btn_spin_super", {0, -4})->SetScale(WHEEL_SCALE);
    engine::Button* buy =
        PictureButton(*popup->superSpin, "btnSpinSuper", "art/wheel/btn_super_buy", {402, -226},
                      [popup] { popup->OnClickSpinSuper(); });
    popup->btnSpinSuper = &buy->GetNode();
    popup->txtPriceSuper = Outlined(Label(*popup->btnSpinSuper, "txtPriceSuper", "$0.99", {30, 2},
                                          32, engine::Color::White(), {200, 50}));

    // On the stand's gold foot, once the board has stopped.
    popup->txtWon = Hidden(Label(*all, "txtWon", "", {0, -286}, 22, parts::PLUM, {320, 34}));

    Picture(*all, "titleDaily", "art/wheel/title_daily", {0, 268});
    Hidden(Picture(*all, "titleSuper", "art/wheel/title_super", {0, 268}));
    Hidden(Picture(*all, "badge", "art/wheel/badge_x10", {268, 118}));
    popup->btnClose = &PictureButton(*all, "btnClose", "art/wheel/btn_close", {348, 193}, [popup] {
                           popup->OnClickClose();
                       })->GetNode();

    // Fast away, long slow stop: out-cubic as a designer's curve.
    popup->curveSpin = engine::Curve({{0, 0, 0, 3}, {1, 1, 0, 0}});
    // On the root, because every path in AddWheelStates begins with its child "popup".
    popup->anim = root.AddComponent<engine::Animator>();
    AddWheelStates(*popup->anim, popup);
}

// --- daily calendar ----------------------------------------------------------------

constexpr float TILE_STEP = 126;
// Three steps left of the middle, which centres the seven tiles: day 1 at -378, day 4 at 0, day 7
// at 378. A new TILE_STEP needs a new TILE_LEFT of -3 times the step.
constexpr float TILE_LEFT = -378;
constexpr float TILES_Y = 83;

// Days count from 1: day 3 gives "panel/tiles/tile3". The names must stay those BuildDailyCalendar
// gives its nodes.
std::string TilePath(int day) {
    return "panel/tiles/tile" + std::to_string(day);
}

// Adds four states for each of the seven days: open, collect, close and close with a gift. The day
// is part of the state's name, as in "Reward Daily Open 3", so whoever plays one must build the
// same string.
void AddCalendarStates(engine::Animator& anim, DailyCalendarPopup* popup) {
    for (int d = 1; d <= 7; ++d) {
        const std::string n = std::to_string(d);
        AnimState open{"Reward Daily Open " + n, 0.35, false, {}, {}, ""};
        open.tracks.push_back(AnimTrack::Linear("panel", AnimProperty::Scale,
                                                {{0, 0.6f}, {0.25f, 1.04f}, {0.35f, 1}}));
        // Sets the marks of all seven tiles, not just today's, so nothing is left over from an
        // earlier state. For d = 3, tiles 1 and 2 show collected, tile 3 shows today and tiles 4
        // to 7 show neither.
        for (int k = 1; k <= 7; ++k) {
            open.tracks.push_back(
                Hold(TilePath(k) + "/collected", AnimProperty::Active, k < d ? 1.f : 0.f, 0.35f));
            open.tracks.push_back(
                Hold(TilePath(k) + "/today", AnimProperty::Active, k == d ? 1.f : 0.f, 0.35f));
        }
        anim.AddState(open);

        AnimState collect{"Reward Daily " + n, 1.0, false, {}, {}, ""};
        // The mark lands like a stamp: hidden until 0.4 while its scale waits at 1.8, it appears
        // large and shrinks to 1 by 0.7. The tile's own bump to 1.1 is over at 0.4, just as the
        // mark shows.
        collect.tracks.push_back(SwitchAt(TilePath(d) + "/collected", 0.4f, true, 1.0f));
        collect.tracks.push_back(AnimTrack::Linear(TilePath(d) + "/collected", AnimProperty::Scale,
                                                   {{0, 1.8f}, {0.4f, 1.8f}, {0.7f, 1}, {1, 1}}));
        collect.tracks.push_back(AnimTrack::Linear(TilePath(d), AnimProperty::Scale,
                                                   {{0, 1}, {0.2f, 1.1f}, {0.4f, 1}, {1, 1}}));
        collect.events.push_back({1.0, [popup] { popup->OnCollectAnimationFinished(); }});
        anim.AddState(collect);

        // Holds the panel for 1.8 seconds so the collected day can be seen, then shrinks it in 0.4
        // and closes the popup.
        AnimState close{"Reward Daily Close " + n, 2.2, false, {}, {}, ""};
        close.tracks.push_back(
            AnimTrack::Linear("panel", AnimProperty::Scale, {{0, 1}, {1.8f, 1}, {2.2f, 0}}));
        close.events.push_back({2.2, [popup] { popup->Close(); }});
        anim.AddState(close);

        // A shorter hold than the plain close, and no event at the end: the panel shrinks away,
        // but this state does not call Close.
        AnimState gift{"Reward Daily Close " + n + " Gift", 1.6, false, {}, {}, ""};
        gift.tracks.push_back(
            AnimTrack::Linear("panel", AnimProperty::Scale, {{0, 1}, {1.2f, 1}, {1.6f, 0}}));
        anim.AddState(gift);
    }
}

void BuildDailyCalendar(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<DailyCalendarPopup>();
    // Starts fully transparent, and none of the calendar's states touches its alpha; the popup
    // holds the node.
    popup->imgBlack = Picture(root, "imgBlack", "art/calendar/backdrop");
    popup->imgBlack->SetSize({2400, 1400});
    popup->imgBlack->SetAlpha(0);
    engine::Node* panel = Picture(root, "panel", "art/calendar/panel", {0, -12});
    Picture(*panel, "title", "art/calendar/title", {0, 265});
    engine::Node* tiles = panel->CreateChild("tiles");
    // Days count from 1 and txtWeeklyValues from 0, hence d - 1. The children "today" and
    // "collected" start hidden and are switched by path in AddCalendarStates, so their names must
    // not change alone.
    for (int d = 1; d <= 7; ++d) {
        engine::Node* tile = Picture(*tiles, "tile" + std::to_string(d),
                                     d == 7 ? "art/calendar/tile_day7" : "art/calendar/tile_normal",
                                     {TILE_LEFT + TILE_STEP * (d - 1), TILES_Y});
        Hidden(Picture(*tile, "today", "art/calendar/tile_today"));
        Picture(*tile, "prize", "art/calendar/day_prize_" + std::to_string(d), {0, -14});
        popup->txtWeeklyValues[d - 1] = Hidden(Outlined(
            Label(*tile, "txtValue", "", {0, -50}, 22, engine::Color::White(), {112, 30})));
        Outlined(Label(*tile, "txtDay", "Day " + std::to_string(d), {0, 59}, 18,
                       engine::Color::White(), {110, 28}));
        Hidden(Picture(*tile, "collected", "art/calendar/tile_collected"));
    }
    engine::Node* month = Picture(*panel, "month", "art/calendar/month_frame", {0, -167});
    // The bar's span runs -249 ... 257 from this node.
    engine::Node* span = month->CreateChild("span");
    span->SetPosition({-4, 0});
    // The 4 cancels the span's own -4, which centres the fill on the month frame.
    popup->imgProgress = Picture(*span, "imgProgress", "art/calendar/month_fill", {4, 0});
    if (auto* fill = popup->imgProgress->GetComponent<engine::Image>())
        fill->fillMethod = engine::FillMethod::Horizontal;
    // In the order of CHEST_DAYS, since i picks from both: a changed day needs its picture here
    // and a plate of the same number.
    const char* chestArt[] = {"chest_day8_closed", "chest_day15_closed", "chest_day22_closed",
                              "chest_day30_closed"};
    for (int i = 0; i < 4; ++i) {
        const int day = DailyCalendarPopup::CHEST_DAYS[i];
        // The head moves inside span, but chests and plates hang from month, so the span's offset
        // of -4 is added by hand. A HeadX of 100 gives x = 96 in month, the same spot as 100 in
        // span.
        const float x = DailyCalendarPopup::HeadX(day - 1) - 4;
        popup->giftBoxes[i] = Picture(*month, "giftBox" + std::to_string(day),
                                      "art/calendar/" + std::string(chestArt[i]), {x, 60});
        popup->giftBoxes[i]->SetScale(0.7f);
        Picture(*month, "plate" + std::to_string(day),
                "art/calendar/day_plate_" + std::to_string(day), {x, -42});
    }
    // An empty node to be moved along the bar. The marker keeps its own 26 upwards and its scale
    // as a child, so moving the head needs only the bar position.
    popup->rtProgressHead = span->CreateChild("rtProgressHead");
    engine::Node* head =
        Picture(*popup->rtProgressHead, "marker", "art/calendar/month_head", {0, 26});
    head->SetScale(0.8f);
    // On the panel's lower rim, below the day labels of the month bar.
    PictureButton(*panel, "btnCollect", "art/calendar/btn_collect", {0, -270},
                  [popup] { popup->OnClickCollect(); })
        ->GetNode()
        .SetScale(0.72f);
    popup->anim = root.AddComponent<engine::Animator>();
    AddCalendarStates(*popup->anim, popup);
}

void BuildCalendarItem(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<DailyCalendarItemPopup>();
    parts::Veil(root, 0.5f);
    engine::Node* panel = Picture(root, "panel", "art/calendar/chest_popup_panel", {0, -5});
    Picture(*panel, "title", "art/calendar/chest_popup_title", {0, 215});
    // Three slots at x = -200, 0 and 200, all hidden at first. Index i means the same slot in
    // gifts, images and txtValues; the images have no art yet and the amounts are empty.
    for (int i = 0; i < 3; ++i) {
        engine::Node* gift = Hidden(Picture(*panel, "gift" + std::to_string(i),
                                            "art/calendar/gift_slot", {-200.f + 200 * i, 35}));
        popup->gifts[i] = gift;
        popup->images[i] = gift->CreateChild("image");
        popup->images[i]->AddComponent<engine::Image>();
        popup->images[i]->SetSize({128, 128});
        popup->images[i]->SetPosition({0, 15});
        popup->txtValues[i] =
            Outlined(Label(*gift, "txtValue", "", {0, -79}, 28, engine::Color::White(), {160, 40}));
    }
    PictureButton(*panel, "btnCollect", "art/calendar/btn_collect", {0, -170},
                  [popup] { popup->OnClickCollect(); });
    popup->anim = root.AddComponent<engine::Animator>();
    AnimState gone{"Gifts Disappear",
                   0.4,
                   false,
                   {AnimTrack::Linear("panel", AnimProperty::Scale, {{0, 1}, {0.4f, 0}})},
                   {},
                   ""};
    // Fires as the panel reaches scale 0, so the popup closes only once it can no longer be seen.
    gone.events.push_back({0.4, [popup] { popup->Close(); }});
    popup->anim->AddState(gone);
}

// A chest of the month bar bursting open where the popup sits.
void BuildChestEffect(engine::Node& root, int day) {
    root.SetSize(engine::REFERENCE_SIZE);
    engine::Node* chest =
        Picture(root, "chest", "art/calendar/chest_day" + std::to_string(day) + "_open", {0, 40});
    // Invisible until the state below plays; at full size the chest would show before its
    // animation.
    chest->SetScale(0.0f);
    auto* anim = root.AddComponent<engine::Animator>();
    // The name holds the day, as in "Day8 Open". The chest overshoots to 2.6 at 0.4, settles at
    // 2.2 by 0.6, stays until 2.8 and is gone at 3.2. No event is attached, so removing the effect
    // is left to whoever created it.
    anim->AddState(
        {"Day" + std::to_string(day) + " Open",
         3.2,
         false,
         {AnimTrack::Linear("chest", AnimProperty::Scale,
                            {{0, 0}, {0.4f, 2.6f}, {0.6f, 2.2f}, {2.8f, 2.2f}, {3.2f, 0}})},
         {},
         ""});
}

}  // namespace

// Ties each builder to its PrefabPool name. A builder takes only the root, so the chest effects go
// through small lambdas that fix the day; it picks both the art and the state's name.
void RegisterBonusTemplates(engine::Templates& t) {
    t.Register(PrefabPool::POPUP_DAILY_BONUS, BuildDailyBonus);
    t.Register(PrefabPool::POPUP_DAILY_WHEEL, BuildDailyWheel);
    t.Register(PrefabPool::POPUP_DAILY_CALENDAR, BuildDailyCalendar);
    t.Register(PrefabPool::POPUP_DAILY_CALENDAR_ITEM, BuildCalendarItem);
    t.Register(PrefabPool::DAILY_CALENDAR_DAY_8, [](engine::Node& r) { BuildChestEffect(r, 8); });
    t.Register(PrefabPool::DAILY_CALENDAR_DAY_15, [](engine::Node& r) { BuildChestEffect(r, 15); });
    t.Register(PrefabPool::DAILY_CALENDAR_DAY_22, [](engine::Node& r) { BuildChestEffect(r, 22); });
    t.Register(PrefabPool::DAILY_CALENDAR_DAY_30, [](engine::Node& r) { BuildChestEffect(r, 30); });
}

}  // namespace quill
