/*
 * Runs the lobby: a sideways carousel of rooms, a chain of popups shown on entry, countdown
 * labels, and the buttons. Start picks the current room, makes the cards, then starts the chain
 * and the one-second timer. Keys, arrows and swipes all end in SetThemeIndex, which settles the
 * cards. DrawUI tries one step at a time and goes on when a step has nothing to show or its popup
 * closes. Player data comes from the shared GameData. Server answers and popup callbacks can
 * arrive after the scene has gone, so they check a NodeHandle before touching members.
 */
#include "game/lobby/LobbyScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "common/util/DateTime.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/lobby/DailyWheelPopup.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/PlayerRequest.h"
#include "game/lobby/ThemeThumbnail.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/Access.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"
#include "game/ui/TarnPopup.h"

namespace quill {

namespace {

int Pref(const char* key) {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    return prefs ? prefs->GetInt(key, 0) : 0;
}

void SetPref(const char* key, int value) {
    if (engine::PreferenceStore* prefs = GameData::PreferenceStore()) prefs->SetInt(key, value);
}

std::optional<PromotionModel> Running(PromotionType type) {
    GameData& data = GameData::Instance();
    return type == PromotionType::Bundle ? data.BundlePromotion() : data.ComboPromotion();
}

}  // namespace

LobbyScene* LobbyScene::Live() {
    return Static::lobbyScene;
}

std::string LobbyScene::CountdownText(double seconds) {
    // Fractions are cut off and hours are not wrapped into days: 3725.9 gives 1:02:05 and 90061
    // gives 25:01:01. The calls in this file all pass a positive time.
    const long long total = static_cast<long long>(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, (total % 3600) / 60,
                  total % 60);
    return text;
}

void LobbyScene::Awake() {
    if (GameData::Instance().user.userId.empty()) {
        // Nobody signed in during this run: back to the start.
        _leaving = true;
        LobbyHost::Current().LoadScene(Define::SCENE_SPLASH);
        return;
    }
    auto* back = GetNode().AddComponent<BackKey>();
    back->onBackWithoutPopup = [this] {
        if (uiPopup) LobbyHost::Current().OpenPopup("QuitPopup", *uiPopup, nullptr);
    };
}

void LobbyScene::Start() {
    if (_leaving) return;
    GameData& data = GameData::Instance();
    LobbyHost& host = LobbyHost::Current();
    Static::lobbyScene = this;
    InitThemeContainer(ThemeMode::Classic);
    ++Static::lobbyCount;
    host.PlayLobbyMusic();
    if (auto bundle = data.BundlePromotion(); bundle && btnBundleShop)
        host.LoadPicture(*btnBundleShop, bundle->iconUrl);
    if (auto combo = data.ComboPromotion(); combo && btnComboShop)
        host.LoadPicture(*btnComboShop, combo->iconUrl);
    RefreshInboxCount();
    DrawUI(0);
    RequestTournamentTime();
    DrawTournamentButton();
    StartRoutine(coTimer());
    host.ReportLevel(data.user.level);
}

void LobbyScene::OnEnable() {
    if (_leaving) return;
    engine::NodeHandle self = GetNode().Handle();
    LobbyHost::Current().LobbyActive([self, this] {
        if (self.Get()) parts::Show(btnVideoAds, true);
    });
}

void LobbyScene::OnDisable() {
    if (!_leaving) LobbyHost::Current().LobbyInactive();
}

void LobbyScene::OnDestroy() {
    // Cleared only if it still points here, since a newer lobby may have registered itself before
    // this one goes. The destructor makes the same test, so no dangling pointer is left even if
    // OnDestroy did not run.
    if (Static::lobbyScene == this) Static::lobbyScene = nullptr;
}

LobbyScene::~LobbyScene() {
    if (Static::lobbyScene == this) Static::lobbyScene = nullptr;
}

// --- carousel ----------------------------------------------------------------

void LobbyScene::InitThemeContainer(ThemeMode) {
    GameData& data = GameData::Instance();
    const int level = data.user.level;
    // Coming back from a tournament can leave its room as the current one; such an id, like no
    // room at all, makes the loop choose again. There is no break, so the last open room in list
    // order wins: opening levels 1, 5 and 10 at level 7 give the second. If none is open,
    // currentTheme stays as it was.
    if (!data.currentTheme || data.currentTheme->id > Define::THEME_RANGE_TOURNAMENT) {
        for (const ThemeModel& theme : data.normalThemes) {
            if (theme.openLevel <= level) data.currentTheme = theme;
        }
    }
    _themeCount = static_cast<int>(data.normalThemes.size());
    themes.clear();
    _moves.assign(_themeCount, nullptr);
    engine::World* world = GetWorld();
    const SpritePool* sprites = world ? &SpritePool::Instance(*world) : nullptr;
    for (int i = 0; i < _themeCount && themesContainer && world; ++i) {
        const ThemeModel& theme = data.normalThemes[i];
        engine::Node* node = world->GetTemplates().Instantiate(THEME_THUMBNAIL, *themesContainer);
        ThemeThumbnail* card = node ? node->GetComponent<ThemeThumbnail>() : nullptr;
        if (!card) {
            if (node) node->Destroy();
            continue;
        }
        node->SetScale(1);
        node->SetRotation(0);
        node->SetPosition({0, 0});
        card->themeId = theme.id;
        // Thumbnails are matched by position in normalThemes, not by theme id; a room past the end
        // of the sprite list gets no picture here.
        if (sprites && i < static_cast<int>(sprites->spThemeThumbnails.size())) {
            sprites->spThemeThumbnails[i].ApplyTo(card->imgTheme);
        }
        parts::SetText(card->txtName, Localization::Get("Theme_" + std::to_string(theme.id)));
        parts::SetText(
            card->txtCollectionCount,
            Localization::FormatText(
                "{0}/16", {std::to_string(data.userCollection.GetCollectionCount(theme.id))}));
        card->SetThemeLock(level < theme.openLevel, theme.openLevel);
        themes.push_back(card);
    }
    // A card that could not be made leaves the list shorter than the rooms.
    _themeCount = static_cast<int>(themes.size());
    _moves.assign(_themeCount, nullptr);
    // A negative index falls back to the first card. With no cards SetThemeIndex returns at once,
    // because 0 is already out of range.
    SetThemeIndex(std::max(0, data.CurrentThemeIndex()), false);
}

bool LobbyScene::IsMoving(int index) const {
    return _moves[index] && _moves[index]->IsActive();
}

void LobbyScene::PlaceCard(int index, float x) {
    // A tween left running would keep pulling the card away from the place set here.
    if (_moves[index]) _moves[index]->Kill();
    _moves[index] = nullptr;
    themes[index]->GetNode().SetPositionX(x);
}

// Cards are sent to one of three places: 0 for the room in view, one CARD_SPACING to the left for
// rooms before it, one to the right for rooms after it. An index out of range changes nothing.
void LobbyScene::SetThemeIndex(int index, bool isAnimate) {
    if (index < 0 || index >= _themeCount) return;
    if (!isAnimate) {
        for (int i = 0; i < _themeCount; ++i) {
            PlaceCard(i, i < index ? -CARD_SPACING : i == index ? 0 : CARD_SPACING);
        }
    } else {
        // A jump of several rooms first lines the rooms between up as one
        // strip from the card in view, so the whole strip slides across.
        const int from = std::clamp(_themeIndex, 0, _themeCount - 1);
        const bool far = std::abs(index - from) > 1;
        if (far) {
            const float base = themes[from]->GetNode().Position().x;
            // Going from room 1 to room 4, rooms 0 to 5 are laid at -1 to +4 spacings from the
            // card in view. The range takes one extra card on each side, and the bounds test drops
            // those that do not exist.
            for (int i = std::min(from, index) - 1; i <= std::max(from, index) + 1; ++i) {
                if (i < 0 || i >= _themeCount) continue;
                PlaceCard(i, base + static_cast<float>(i - from) * CARD_SPACING);
            }
        }
        // The duration follows the distance the target card still has to go, so a card already
        // dragged halfway takes half the time. All moved cards share it and so arrive together; a
        // long jump is capped.
        double seconds = std::fabs(themes[index]->GetNode().Position().x) * SECONDS_PER_UNIT;
        if (far) seconds = std::min(seconds, FLING_MAX_SECONDS);
        auto move = [&](int i, float x) {
            if (_moves[i]) _moves[i]->Kill();
            _moves[i] = engine::DoMoveX(themes[i]->GetNode(), x, seconds);
        };
        // A move to the next room takes the target and its neighbours, which include the card
        // being left. A far jump takes the strip laid out above, rooms 0 to 5 in the example of 1
        // to 4.
        const int first = far ? std::max(0, std::min(from, index) - 1) : std::max(0, index - 1);
        const int last = far ? std::min(_themeCount - 1, std::max(from, index) + 1)
                             : std::min(_themeCount - 1, index + 1);
        for (int i = first; i <= last; ++i) {
            move(i, i < index ? -CARD_SPACING : i == index ? 0 : CARD_SPACING);
        }
    }
    for (int i = 0; i < _themeCount; ++i) {
        // A card still sliding stays active even when it is no longer a neighbour, or it would
        // vanish halfway. This loop therefore has to come after the tweens are started.
        const bool near = i >= index - 1 && i <= index + 1;
        themes[i]->GetNode().SetActive(near || IsMoving(i));
    }
    _themeIndex = index;
    // No arrow at an end the carousel cannot go past.
    parts::Show(rtButtonLeft, index > 0);
    parts::Show(rtButtonRight, index < _themeCount - 1);
    const ThemeModel& theme = GameData::Instance().normalThemes[index];
    parts::SetText(txtPayoutExp, TarnMisc::ToNumberString(theme.daubExp));
    parts::SetText(txtPayoutCoin, TarnMisc::ToNumberString(theme.bingoCoin));
    parts::SetText(txtPayoutTicket, TarnMisc::ToNumberString(theme.bingoTicket));
}

void LobbyScene::PreviousTheme() {
    if (_themeIndex <= 0) return;
    SetThemeIndex(_themeIndex - 1, true);
    LobbyHost::Current().PlayEffect("PaperFlip");
}

void LobbyScene::NextTheme() {
    if (_themeIndex >= _themeCount - 1) return;
    SetThemeIndex(_themeIndex + 1, true);
    LobbyHost::Current().PlayEffect("PaperFlip");
}

void LobbyScene::Update(double) {
    engine::App* app = engine::App::Current();
    if (_leaving || !app || TarnPopup::GetPopupCount() > 0) return;
    const engine::Input& input = app->GetInput();
    // In keyboard play the arrows move the focus; A and D still turn rooms.
    const bool arrows = !access::KeyboardPlay();
    if ((arrows && input.GetKeyDown(engine::Key::Left)) || input.GetKeyDown(engine::Key::A))
        PreviousTheme();
    if ((arrows && input.GetKeyDown(engine::Key::Right)) || input.GetKeyDown(engine::Key::D))
        NextTheme();
}

double LobbyScene::Now() {
    engine::World* world = GetWorld();
    // Real time rather than game time, so drag speeds do not change with the time scale. Without a
    // world it stands at 0, and ReleaseSpeed then returns 0.
    return world ? world->GetClock().RealTime() : 0;
}

float LobbyScene::ScreenToUnits() {
    float screenHeight = 640;
    if (engine::App* app = engine::App::Current())
        screenHeight = static_cast<float>(app->Options().height);
    // The layout is 640 units high: on a screen 1280 pixels high one pixel is half a unit. With no
    // app the factor is 1.
    return 640.0f / screenHeight;
}

float LobbyScene::ReleaseSpeed(float releaseX) {
    // Speed over the last moments of the drag; a finger that stopped before
    // lifting has none.
    const double now = Now();
    const DragSample* oldest = nullptr;
    for (const DragSample& s : _dragSamples) {
        if (now - s.at <= FLING_WINDOW) {
            oldest = &s;
            break;
        }
    }
    if (!oldest || now - oldest->at <= 0) return 0;
    // Positive means the finger moved left, towards the next room, the same sign as the distance
    // OnDragEnd passes on. From x 500 to 400 in 0.1 s at factor 1 gives 1000 units per second.
    return (oldest->x - releaseX) * ScreenToUnits() / static_cast<float>(now - oldest->at);
}

void LobbyScene::OnDrag(const engine::PointerEventData& e) {
    // A changed press position means a new drag even if the end of the last one never arrived.
    // Starting from the press point makes the first step cover the whole distance since the finger
    // went down.
    if (!_dragging || e.pressScreenPosition != _dragPress) {
        _dragging = true;
        _dragPress = e.pressScreenPosition;
        _dragLastX = e.pressScreenPosition.x;
        _dragSamples.clear();
    }
    const float pixels = e.screenPosition.x - _dragLastX;
    _dragLastX = e.screenPosition.x;
    const double now = Now();
    std::erase_if(_dragSamples, [&](const DragSample& s) { return now - s.at > FLING_WINDOW; });
    _dragSamples.push_back({now, e.screenPosition.x});
    DragBy(pixels * ScreenToUnits());
}

void LobbyScene::OnDragEnd(const engine::PointerEventData& e) {
    _dragging = false;
    const float speed = ReleaseSpeed(e.screenPosition.x);
    _dragSamples.clear();
    ReleaseDrag(e.pressScreenPosition.x - e.screenPosition.x, speed);
}

void LobbyScene::DragBy(float units) {
    if (_themeCount == 0) return;
    const float x = themes[_themeIndex]->GetNode().Position().x;
    // At the first or last room, once the card is more than RUBBER_BAND_UNITS past the centre,
    // movement is scaled by RUBBER_BAND_FACTOR. The test uses the position before this move, so
    // the step that crosses the limit still counts in full.
    if ((_themeIndex == 0 && x > RUBBER_BAND_UNITS) ||
        (_themeIndex == _themeCount - 1 && x < -RUBBER_BAND_UNITS)) {
        units *= RUBBER_BAND_FACTOR;
    }
    for (int i = std::max(0, _themeIndex - 1); i <= std::min(_themeCount - 1, _themeIndex + 1);
         ++i) {
        engine::Node& card = themes[i]->GetNode();
        card.SetPositionX(card.Position().x + units);
    }
}

void LobbyScene::ReleaseDrag(float pixels, float unitsPerSecond) {
    if (_themeCount == 0) return;
    int steps = pixels > SWIPE_PIXELS ? 1 : pixels < -SWIPE_PIXELS ? -1 : 0;
    // A fling carries a room per step of its speed, in its own direction
    // unless the swipe itself went the other way.
    const int carried = static_cast<int>(std::fabs(unitsPerSecond) / FLING_UNITS_PER_ROOM);
    const int direction = unitsPerSecond > 0 ? 1 : -1;
    // Zero steps pass the test too, so a quick flick shorter than SWIPE_PIXELS still turns the
    // room. A speed of 2.5 times FLING_UNITS_PER_ROOM carries two rooms; against a swipe of the
    // other sign it is ignored and the swipe's single step stands.
    if (carried > 0 && steps * direction >= 0) steps = direction * carried;
    const int target = std::clamp(_themeIndex + steps, 0, _themeCount - 1);
    if (target != _themeIndex) {
        SetThemeIndex(target, true);
        LobbyHost::Current().PlayEffect("PaperFlip");
    } else {
        // The room stays the same, but the drag has moved the cards: sliding to the same index
        // brings them back.
        SetThemeIndex(_themeIndex, true);
    }
}

// --- popup chain -----------------------------------------------------------

void LobbyScene::ContinueAfter(int step) {
    engine::NodeHandle self = GetNode().Handle();
    // Real time: the chain keeps its pace whatever the time scale.
    GetNode().CallLaterRealtime(CHAIN_DELAY, [self, this, step] {
        if (self.Get()) DrawUI(step + 1);
    });
}

void LobbyScene::OpenChained(int step, bool opened) {
    // An opened popup continues the chain through its close callback, so going on here as well
    // would run the later steps twice.
    if (!opened) DrawUI(step + 1);
}

void LobbyScene::DrawUI(int step) {
    if (step > LAST_STEP || !uiPopup) return;
    GameData& data = GameData::Instance();
    const UserModel& user = data.user;
    LobbyHost& host = LobbyHost::Current();
    // Read again at each step, so values fetched while a popup was open count for the steps after
    // it.
    const LobbyHost::RemoteValues remote = host.Remote();
    engine::NodeHandle self = GetNode().Handle();
    auto next = [self, this, step] {
        if (self.Get()) ContinueAfter(step);
    };
    auto open = [&](auto* popup) {
        if (popup) popup->onClose = next;
        return popup != nullptr;
    };
    bool opened = false;
    switch (step) {
        case 0:
            if (Pref(PrefKeys::TUTORIAL) == 0 && user.tutorial == 0) {
                opened = host.OpenPopup("TutorialPopup", *uiPopup, next);
            }
            break;
        case 1:
            if (data.bonusTime.LevelBonusTimeLeft() <= 0) {
                opened = open(
                    TarnPopup::Create<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS, *uiPopup));
            }
            break;
        case 2:
            if (data.bonusTime.CalendarBonusTimeLeft() <= 0) {
                opened = open(TarnPopup::Create<DailyCalendarPopup>(
                    PrefabPool::POPUP_DAILY_CALENDAR, *uiPopup));
            }
            break;
        case 3:
            if (data.bonusTime.WheelBonusTimeLeft() <= 0) {
                opened = open(
                    TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *uiPopup));
            }
            break;
        case 4:
            if (auto bundle = Running(PromotionType::Bundle); bundle && bundle->TimeLeft() > 0) {
                // Remembering the id is what lets ShowPromotionTime run the countdown. The button
                // appears even when the host cannot open the popup.
                _bundlePromotionId = bundle->promotionId;
                parts::Show(btnBundleShop, true);
                opened = host.OpenPopup("PackagePopup", *uiPopup, next);
            }
            break;
        case 5:
            // Only the last offer decides: the combo is shown while fewer of it are owned than are
            // available. The empty test has to come before back().
            if (auto combo = Running(PromotionType::Combo);
                combo && combo->TimeLeft() > 0 && !combo->offers.empty() &&
                combo->offers.back().own < combo->offers.back().available) {
                _comboPromotionId = combo->promotionId;
                parts::Show(btnComboShop, true);
                opened = host.OpenPopup("ComboShopPopup", *uiPopup, next);
            }
            break;
        case 6:
            if (host.IsMobile() && Pref(PrefKeys::LAUNCH_COUNT) >= 4 &&
                Pref(PrefKeys::LIKE_FB_POPUP_ID) != remote.likeFbPopupId) {
                // Saved before opening, so the prompt is spent even if this host has no such
                // popup. A stored 1 and a remote 2 ask once more, then not again until the remote
                // id changes.
                SetPref(PrefKeys::LIKE_FB_POPUP_ID, remote.likeFbPopupId);
                opened = host.OpenPopup("LikePopup", *uiPopup, next);
            }
            break;
        case 7:
            // Unlike the like prompt, only a higher id asks again. With the default values a
            // player is asked once, at level 2 or above: 0 < 1 holds, then 1 is stored.
            if (user.level >= remote.reviewPopupLevel &&
                Pref(PrefKeys::REVIEW_POPUP_ID) < remote.reviewPopupId) {
                SetPref(PrefKeys::REVIEW_POPUP_ID, remote.reviewPopupId);
                opened = host.OpenPopup("RatePopup", *uiPopup, next);
            }
            break;
        case 8:
            if (Pref(PrefKeys::LAUNCH_COUNT) > 0 && data.IsFB()) {
                opened = host.OpenPopup("InvitePopup", *uiPopup, next);
            }
            break;
        case 9:
            break;
        case 10:
            // Tests the count raised in Start before the chain began, so visits 3, 6 and 9
            // qualify.
            if (Static::lobbyCount % 3 == 0) {
                opened = host.OpenPopup("TournamentPromoPopup", *uiPopup, next);
            }
            break;
        case 11:
            if (host.IsRewardVideoLoaded() && remote.rewardAdsEnabled &&
                user.level >= remote.rewardAdsMinLevel) {
                parts::Show(btnVideoAds, true);
                if (user.ticket <= 9) opened = host.OpenPopup("AdsPopup", *uiPopup, next);
            }
            break;
    }
    OpenChained(step, opened);
}

// --- countdowns and inbox ------------------------------------------------------

engine::Routine LobbyScene::coTimer() {
    while (true) {
        const double wheelLeft = GameData::Instance().bonusTime.WheelBonusTimeLeft();
        if (wheelLeft > 0) parts::SetText(txtWheelTime, CountdownText(wheelLeft));
        ShowPromotionTime(PromotionType::Bundle, btnBundleShop, txtBundlePromotionTime);
        ShowPromotionTime(PromotionType::Combo, btnComboShop, txtComboPromotionTime);
        DrawTournamentButton();
        co_await engine::WaitSeconds(1);
    }
}

void LobbyScene::ShowPromotionTime(PromotionType type, engine::Node* button, engine::Node* label) {
    // A reference, so the reset at the end clears the member itself. An empty id means DrawUI has
    // not shown a promotion of this type.
    std::optional<int>& shownId =
        type == PromotionType::Bundle ? _bundlePromotionId : _comboPromotionId;
    if (!shownId || !button || !button->ActiveSelf()) return;
    auto& list = GameData::Instance().promotions;
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const PromotionModel& p) {
        return p.promotionId == *shownId && p.type == type;
    });
    if (it == list->end()) return;
    const double left = it->TimeLeft();
    if (left > 0) {
        parts::SetText(label, CountdownText(left));
        return;
    }
    // Time is up: the button goes and the promotion is removed from GameData too. Erasing makes
    // the iterator invalid, so nothing may read it afterwards.
    parts::Show(button, false);
    list->erase(it);
    shownId.reset();
}

void LobbyScene::RefreshInboxCount() {
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(api::GetInboxCount(PlayerRequestContext()),
                             [self, this](const std::optional<std::string>& text) {
                                 if (!self.Get()) return;
                                 // A failed or unreadable answer leaves the badge as it was; only
                                 // a real 0 hides it.
                                 std::optional<int> count =
                                     api::ReadInboxCount(api::ServerAnswer::Check(text));
                                 if (!count) return;
                                 parts::Show(objInboxCountBg, *count > 0);
                                 if (*count > 0)
                                     parts::SetText(txtInboxCount, std::to_string(*count));
                             });
}

// --- buttons ---------------------------------------------------------------------

void LobbyScene::OnClickMe() {
    if (uiPopup) LobbyHost::Current().OpenPopup("UserSummaryPopup", *uiPopup, nullptr);
}

void LobbyScene::ShowShopPopup(int tab) {
    if (uiPopup) LobbyHost::Current().OpenPopup("ShopPopup", *uiPopup, nullptr, tab);
}

void LobbyScene::DrawTournamentButton() {
    const GameData& data = GameData::Instance();
    // Only the first tournament room sets the level. With no room the button cannot be pressed but
    // shows no lock. locked implies that room is not null, which is what allows openLevel to be
    // read for the unlock text.
    const ThemeModel* room =
        data.tournamentThemes.empty() ? nullptr : &data.tournamentThemes.front();
    const bool locked = room && data.user.level < room->openLevel;
    if (btnTournament) {
        if (auto* button = btnTournament->GetComponent<engine::Button>())
            button->SetInteractable(room && !locked);
        if (auto* img = btnTournament->GetComponent<engine::Image>()) img->grayscale = locked;
    }
    parts::Show(tournamentLocker, locked);
    if (locked)
        parts::SetText(txtTournamentUnlock,
                       Localization::Format("UnlockLv", {std::to_string(room->openLevel)}));
    // A shut room or missing tournament data gives 0, which hides the plate. coTimer calls this
    // method on each pass, so the plate also goes by itself when the end time is reached.
    const double left =
        data.tournamentData && !locked ? SecondsUntil(data.tournamentData->endTime, UtcNow()) : 0;
    parts::Show(tournamentTimePlate, left > 0);
    if (left > 0) parts::SetText(txtTournamentTime, CountdownText(left));
}

void LobbyScene::RequestTournamentTime() {
    const GameData& data = GameData::Instance();
    if (data.tournamentThemes.empty() || data.user.level < data.tournamentThemes.front().openLevel)
        return;
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::GetTournamentData(PlayerRequestContext()),
        [self, this](const std::optional<std::string>& text) {
            // A waiting reward is kept for the tournament lobby.
            if (!api::ApplyTournamentData(api::ServerAnswer::Check(text), GameData::Instance()))
                return;
            // The reply is applied to GameData before the handle is tested, so it is kept even
            // when the player has left the lobby; only the redraw needs the node.
            if (self.Get()) DrawTournamentButton();
        });
}

void LobbyScene::OnClickTournament() {
    LobbyHost::Current().FadeScene(Define::SCENE_TOURNAMENT);
}

void LobbyScene::ShowSettingPopup() {
    if (uiPopup) LobbyHost::Current().OpenPopup("SettingPopup", *uiPopup, nullptr);
}

void LobbyScene::ShowSocialPopup() {
    if (!uiPopup) return;
    engine::NodeHandle self = GetNode().Handle();
    LobbyHost::Current().OpenPopup("SocialPopup", *uiPopup, [self, this] {
        if (self.Get()) RefreshInboxCount();
    });
}

void LobbyScene::ShowSocialInvitePopup() {
    if (uiPopup) LobbyHost::Current().OpenPopup("InvitePopup", *uiPopup, nullptr);
}

void LobbyScene::OnClickDailyWheel() {
    // Opened by hand, so no onClose is set and the popup chain is not touched. The bonus time is
    // not tested here, so the popup can open while the wheel is still counting down.
    if (uiPopup) TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *uiPopup);
}

void LobbyScene::OnClickBundlePromotion() {
    if (uiPopup) LobbyHost::Current().OpenPopup("PackagePopup", *uiPopup, nullptr);
}

void LobbyScene::OnClickComboPromotion() {
    if (uiPopup) LobbyHost::Current().OpenPopup("ComboShopPopup", *uiPopup, nullptr);
}

void LobbyScene::OnClickVideoAds() {
    if (uiPopup) LobbyHost::Current().OpenPopup("AdsPopup", *uiPopup, nullptr);
}

}  // namespace quill
