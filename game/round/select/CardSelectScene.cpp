/*
 * Takes the player from a chosen room to a started round. Start dresses the screen for the room,
 * OnCardSelect checks the tickets and stores the card count, and with three or more cards the
 * auto-daub panel comes in between before StartGameServer sends the request. The server's answer
 * updates the account and starts the countdown, which ends in the round scene. The final choice
 * travels in GameData, while _autoDaubCount holds the figure the player is still changing.
 * _startRequested is never cleared, so a screen asks for one round at most, and _leaving keeps a
 * late step from opening the round after the player has turned back.
 */
#include "game/round/select/CardSelectScene.h"

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SFXManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/Static.h"
#include "game/net/TarnWWW.h"
#include "game/round/RoundHost.h"
#include "game/round/reward/ReportGate.h"
#include "game/round/select/BuyCardLock.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SpritePool.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/TarnPopup.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

constexpr engine::Color PRICE_WHITE = engine::Color::White();
constexpr engine::Color PRICE_RED = engine::Color::Rgb(0xff4a4a);

// The top bar lives in the running app; a bare world has none.
bool HasUserDisplay() {
    // Callers test this before they touch UserDisplay, so the screen also runs without an app
    // around it.
    return engine::App::Current() != nullptr;
}

}  // namespace

// One card is left for the player to daub: 4 cards give "Max : 3 / 4".
std::string CardSelectScene::AutoMaxText(int cardCount) {
    return Localization::FormatText("Max : {0} / {1}",
                                    {std::to_string(cardCount - 1), std::to_string(cardCount)});
}

// The plural starts at two: 1 of 3 gives "1 / 3" over "Card", 2 of 3 gives "2 / 3" over "Cards".
std::string CardSelectScene::AutoCountText(int autoDaubCount, int cardCount) {
    return Localization::FormatText(
        "{0} / {1}\nCard{2}",
        {std::to_string(autoDaubCount), std::to_string(cardCount), autoDaubCount >= 2 ? "s" : ""});
}

// The counts are cleared before the room is checked, so a choice from an earlier round cannot
// remain even when Start gives up early.
void CardSelectScene::Start() {
    GameData& data = GameData::Instance();
    data.cardCount = 0;
    data.autoDaubCount = 0;
    Show(objSelectCards, true);
    Show(objSelectAutoDaub, false);
    Show(touchBlock, false);
    Show(imgCheckMark, false);
    Show(timeBg, false);
    // Without a room the card panel stays up, but OnCardSelect refuses each press for the same
    // reason.
    if (!data.currentTheme) {
        engine::LogError("CardSelect: no room chosen");
        return;
    }
    const ThemeModel& room = *data.currentTheme;

    const SpritePool& sprites = SpritePool::Instance();
    const int index = data.CurrentThemeIndex();
    // Rooms with ids above the tournament limit share one picture; the others take theirs by
    // index. An index that is negative or past the end leaves the background as it was built.
    if (room.id > Define::THEME_RANGE_TOURNAMENT) {
        sprites.spTournamentBackground.ApplyTo(background);
    } else if (index >= 0 && static_cast<std::size_t>(index) < sprites.spBackgrounds.size()) {
        sprites.spBackgrounds[index].ApplyTo(background);
    }

    // A room price of 3 labels the buttons 3, 6, 9 and so on, the same product that OnCardSelect
    // compares with the player's tickets.
    for (std::size_t i = 0; i < txtPrices.size(); ++i) {
        SetLabel(txtPrices[i], std::to_string(room.cardPrice * static_cast<int>(i + 1)));
    }
    // Index j buys j + 1 cards, so a maximum of 4 locks indexes 4 and 5, the buttons for 5 and 6
    // cards.
    for (std::size_t j = 0; j < cardLock.size(); ++j) {
        if (cardLock[j] && static_cast<int>(j) >= room.cardCountMax) cardLock[j]->SetLock(true);
    }

    // For a room without music of its own, nothing is started here.
    if (auto music = MusicManager::RoomMusic(room.id)) MusicManager::Instance().Play(*music);

    // The hook is tested before it is called, since calling an empty std::function throws. The
    // static flag outlives this screen, so later visits do not repeat the offer while it stays
    // set.
    if (!Static::didAdsTicketShow && data.user.ticket <= ADS_TICKET_LIMIT && rewardedVideoReady &&
        rewardedVideoReady()) {
        OpenPopup(POPUP_REWARD_ADS);
        Static::didAdsTicketShow = true;
    }
}

void CardSelectScene::OnCardSelect(int cardCount) {
    GameData& data = GameData::Instance();
    if (_startRequested || !data.currentTheme || cardCount < 1) return;
    const ThemeModel& room = *data.currentTheme;
    // A locked button takes no presses; the key or a test must not buy past the maximum either.
    if (cardCount > room.cardCountMax) return;
    engine::LogInfo("Card count : ", cardCount);
    // Exactly enough is enough: at 3 tickets a card, 12 tickets buy 4 cards and 11 open the popup.
    // The popup path returns before the count is stored.
    if (data.user.ticket < cardCount * room.cardPrice) {
        OpenPopup(POPUP_NO_TICKET);
        return;
    }
    data.cardCount = cardCount;
    // One or two cards skip the auto-daub panel and go straight to the server with no paid daubs.
    if (cardCount > 2) {
        StartRoutine(coOpenAutoDaubPanel());
    } else {
        data.autoDaubCount = 0;
        StartGameServer();
    }
}

// The panels change places one frame after the press, so the card button is not hidden while its
// own press is still being handled.
engine::Routine CardSelectScene::coOpenAutoDaubPanel() {
    co_await engine::NextFrame();
    OpenAutoDaubPanel();
}

// Reads the count that OnCardSelect stored and proposes the highest number of automatic cards: 5
// cards open the panel at 4.
void CardSelectScene::OpenAutoDaubPanel() {
    const int cardCount = GameData::Instance().cardCount;
    _autoDaubCount = cardCount - 1;
    Show(objSelectCards, false);
    Show(objSelectAutoDaub, true);
    SetLabel(txtCardCount, std::to_string(cardCount));
    SetLabel(txtAutoMax, AutoMaxText(cardCount));
    SetAutoCountText();
}

// Redraws the count, its price and the price colour together, so it has to follow each change of
// _autoDaubCount. Without a room the price falls back to 0.
void CardSelectScene::SetAutoCountText() {
    GameData& data = GameData::Instance();
    const int price = _autoDaubCount * (data.currentTheme ? data.currentTheme->autoPrice : 0);
    SetLabel(txtAutoCount, AutoCountText(_autoDaubCount, data.cardCount));
    SetLabel(txtAutoPrice, TarnMisc::ToNumberString(price));
    // White when the coins just cover the price; OnClickAutoDaub refuses under the same condition
    // that turns it red.
    SetTextColor(txtAutoPrice, data.user.coin >= price ? PRICE_WHITE : PRICE_RED);
}

void CardSelectScene::OnClickAutoCountDown() {
    // The buttons stop at 1. Zero is reached by Skip, not by counting down.
    if (_autoDaubCount > 1) --_autoDaubCount;
    SetAutoCountText();
}

void CardSelectScene::OnClickAutoCountUp() {
    // The upper end is one below the card count, matching the "Max" label.
    if (_autoDaubCount < GameData::Instance().cardCount - 1) ++_autoDaubCount;
    SetAutoCountText();
}

// Costs no coins, so there is no balance to check before the start.
void CardSelectScene::OnClickAutoDaubSkip() {
    if (_startRequested) return;
    _autoDaubCount = 0;
    GameData::Instance().autoDaubCount = 0;
    StartGameServer();
}

void CardSelectScene::OnClickAutoDaub() {
    GameData& data = GameData::Instance();
    if (_startRequested || !data.currentTheme) return;
    // On a shortage nothing is stored and no start is requested, so the player can still lower the
    // count or skip.
    if (data.user.coin < _autoDaubCount * data.currentTheme->autoPrice) {
        OpenPopup(POPUP_NO_COIN);
        return;
    }
    data.autoDaubCount = _autoDaubCount;
    StartGameServer();
    SFXManager::Instance().PlayEffect("Shop");
}

// Expects a chosen room and both counts already in GameData, as the three callers leave them. It
// locks the screen first, then plays the spending, and sends the request last.
void CardSelectScene::StartGameServer() {
    GameData& data = GameData::Instance();
    const ThemeModel& room = *data.currentTheme;
    // Set before anything else, so another press on a card, Skip or Play returns at its first
    // test.
    _startRequested = true;
    SetInteractable(btnAutoDaubPlay, false);
    SetInteractable(btnAutoDaubSkip, false);

    if (HasUserDisplay()) {
        UserDisplay& bar = UserDisplay::Instance();
        // Display only: 4 cards at 3 tickets play a spending of 12, and the account itself waits
        // for the server's answer.
        bar.RunTicketUseAnimation(data.cardCount * room.cardPrice);
        if (data.autoDaubCount > 0) bar.RunCoinUseAnimation(data.autoDaubCount * room.autoPrice);
    }

    Show(touchBlock, true);
    // The count is checked against rtCards because it is used as index count - 1; a count outside
    // 1 to the number of buttons just shows no mark.
    if (imgCheckMark && data.cardCount >= 1 &&
        static_cast<std::size_t>(data.cardCount) <= rtCards.size()) {
        // The new parent comes before the position, which is relative to the card. Starting at
        // three times its size, the mark then shrinks onto the card like a stamp.
        imgCheckMark->SetParent(rtCards[data.cardCount - 1]);
        imgCheckMark->SetPosition({0, 40});
        imgCheckMark->SetActive(true);
        imgCheckMark->SetScale(3);
        engine::DoScale(*imgCheckMark, 1.0f, 0.3);
    }

    if (Indicator* busy = Indicator::Instance()) busy->Show(false);
    // The callbacks may run after the screen is gone; the handle lets them find that out before
    // they touch this.
    engine::NodeHandle self = GetNode().Handle();
    // A kept report of an earlier round goes first, or the server would
    // credit it as this one.
    ReportGate::ThenStart(uiPopup ? *uiPopup : GetNode(), self, [self, this, themeId = room.id] {
        // The player may have gone back while the kept report was being sent. Returning here means
        // that no start request goes out and no round is paid for.
        if (_leaving) {
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            return;
        }
        GameData& data = GameData::Instance();
        api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
        TarnWWW::Instance().Send(api::StartGame(ctx, themeId, data.cardCount, data.autoDaubCount),
                                 [self, this](const std::optional<std::string>& text) {
                                     // Hidden before the handle is tested, so an answer that
                                     // arrives after the screen is gone still clears the
                                     // indicator.
                                     if (Indicator* busy = Indicator::Instance()) busy->Hide();
                                     if (!self.Get()) return;
                                     OnStartGame(text);
                                 });
    });
}

void CardSelectScene::OnStartGame(const std::optional<std::string>& text) {
    api::UserOutcome outcome =
        api::ApplyUserAnswer(api::ServerAnswer::Check(text), GameData::Instance());
    // A failed start charged nothing: the figures go back to the account's,
    // and the screen stays blocked until the player leaves with the back key.
    if (HasUserDisplay()) UserDisplay::Instance().RefreshText(true);
    // An accepted answer is not enough; it must also have replaced the user data, or the round
    // would open with the old balances.
    if (!outcome.ok || !outcome.userReplaced) {
        engine::LogError("CardSelect: the round could not be started");
        return;
    }
    ReadyForStart();
}

void CardSelectScene::ReadyForStart() {
    StartRoutine(coReadyForStart());
}

// Opens the strip, counts down once a second and fades to the round. Zero is shown for a full
// second too, so a drawn 8 takes 9 seconds and a drawn 12 takes 13.
engine::Routine CardSelectScene::coReadyForStart() {
    if (timeBg) {
        timeBg->SetActive(true);
        timeBg->SetScale({1, 0});
        engine::DoScaleY(*timeBg, 1.0f, 0.3);
    }
    int s = Random::Range(COUNTDOWN_MIN, COUNTDOWN_MAX);
    // Keeps the drawn value for CountdownSeconds while s itself runs down.
    _countdown = s;
    while (s >= 0) {
        SetLabel(txtTime, Localization::Format(TERM_GAME_STARTS_IN, {std::to_string(s)}));
        co_await engine::WaitSeconds(1);
        --s;
    }
    if (timeBg) engine::DoScaleY(*timeBg, 0.0f, 0.3);
    if (!_leaving) SceneFlow::FadeScene(Define::SCENE_GAME);
}

// Works once. Stopping the routines ends a running countdown, which would otherwise fade to the
// round over the lobby. An answer that lands during the fade can still start a new countdown; the
// _leaving test at its end then holds it back.
void CardSelectScene::GoLobby() {
    if (_leaving) return;
    _leaving = true;
    StopAllRoutines();
    SceneFlow::FadeScene(Define::SCENE_LOBBY);
}

void CardSelectScene::ShowShopPopup(int tab) {
    if (uiPopup) RoundHost::Current().OpenShop(tab, *uiPopup, nullptr);
}

void CardSelectScene::ShowSettingPopup() {
    if (uiPopup) TarnPopup::Create<SettingPopup>(POPUP_SETTING, *uiPopup);
}

// Returns null when the popup parent or the template is missing; the second case is logged.
engine::Node* CardSelectScene::OpenPopup(const char* templateName) {
    if (!uiPopup) return nullptr;
    engine::Node* popup = MakeFromTemplate(templateName, *uiPopup);
    if (!popup) engine::LogError("CardSelect: no template ", templateName);
    return popup;
}

}  // namespace quill
