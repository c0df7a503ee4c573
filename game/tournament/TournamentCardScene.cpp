/*
 * Lets the player choose a number of cards for a tournament round, has the server start the round
 * and counts down to the game scene. OnCardSelect makes the local checks, StartGameServer blocks
 * the screen and sends the request, and a good answer starts coReadyForStart. The choice travels
 * to other scenes through GameData. Two flags guard the flow: _startRequested stops a second
 * request, and _leaving stops a second scene change.
 */
#include "game/tournament/TournamentCardScene.h"

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/audio/MusicManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/tournament/TournamentBoard.h"
#include "game/ui/TarnPopup.h"
#include "game/ui/Widgets.h"

namespace quill {

void TournamentCardScene::Awake() {
    GameData& data = GameData::Instance();
    // Clears the choices of an earlier round, which would otherwise still stand in the shared
    // data.
    data.cardCount = 0;
    data.autoDaubCount = 0;
}

void TournamentCardScene::Start() {
    Show(touchBlock, false);
    Show(imgCheckMark, false);
    Show(timeBg, false);
    GameData& data = GameData::Instance();
    const int price = data.currentTheme ? data.currentTheme->cardPrice : 0;
    // Label i holds the price of i + 1 cards: a card price of 5 gives 5, 10, 15. Without a theme
    // they all read 0.
    for (std::size_t i = 0; i < txtPrices.size(); ++i)
        SetLabel(txtPrices[i], std::to_string(price * static_cast<int>(i + 1)));
    MusicManager::Instance().Play(MusicManager::Type::Tournament);
}

void TournamentCardScene::OnCardSelect(int cardCount) {
    GameData& data = GameData::Instance();
    if (_startRequested || _leaving || !data.currentTheme || cardCount < 1) return;
    // The tournament can end while this screen is open, so the clock is checked at the moment of
    // the choice.
    if (!data.tournamentData || !tournament::IsRunning(*data.tournamentData, UtcNow())) {
        _leaving = true;
        SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
        return;
    }
    // Having exactly enough tickets passes: three cards at 5 need 15, and 14 opens the popup. No
    // flag has been set by then, so the player can choose again.
    if (data.user.ticket < cardCount * data.currentTheme->cardPrice) {
        if (uiPopup && !MakeFromTemplate(POPUP_NO_TICKET, *uiPopup))
            engine::LogError("TournamentCard: no template ", POPUP_NO_TICKET);
        return;
    }
    data.cardCount = cardCount;
    StartGameServer();
}

// Relies on OnCardSelect having checked that a theme is set and that cardCount is at least 1; both
// are used here without another test.
void TournamentCardScene::StartGameServer() {
    GameData& data = GameData::Instance();
    _startRequested = true;
    if (engine::App::Current())
        UserDisplay::Instance().RunTicketUseAnimation(data.cardCount *
                                                      data.currentTheme->cardPrice);
    Show(touchBlock, true);
    if (imgCheckMark && static_cast<std::size_t>(data.cardCount) <= rtCards.size()) {
        // Card counts start at 1 and the array at 0, so two cards mark rtCards[1]. The mark
        // appears at triple size and shrinks to normal in 0.3 seconds.
        imgCheckMark->SetParent(rtCards[data.cardCount - 1]);
        imgCheckMark->SetPosition({0, 40});
        imgCheckMark->SetActive(true);
        imgCheckMark->SetScale(3);
        engine::DoScale(*imgCheckMark, 1.0f, 0.3);
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(false);
    engine::NodeHandle self = GetNode().Handle();
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    TarnWWW::Instance().Send(
        api::StartTournament(ctx, data.currentTheme->id, data.cardCount),
        [self, this](const std::optional<std::string>& text) {
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            // The scene may have been left while the request was on its way; the handle shows this
            // before a member is used.
            if (!self.Get()) return;
            api::UserOutcome outcome =
                api::ApplyUserAnswer(api::ServerAnswer::Check(text), GameData::Instance());
            if (engine::App::Current()) UserDisplay::Instance().RefreshText(true);
            // Refused (the tournament ended, no round left): the screen stays
            // blocked and the player leaves with the back key.
            if (!outcome.ok) {
                engine::LogError("TournamentCard: the round could not be started");
                return;
            }
            StartRoutine(coReadyForStart());
        });
}

engine::Routine TournamentCardScene::coReadyForStart() {
    if (timeBg) {
        timeBg->SetActive(true);
        // Flat at first, so that the tween unfolds it vertically.
        timeBg->SetScale({1, 0});
        engine::DoScaleY(*timeBg, 1.0f, 0.3);
    }
    int s = Random::Range(COUNTDOWN_MIN, COUNTDOWN_MAX);
    _countdown = s;
    // Zero is shown for a second as well: starting from 3, the loop shows 3, 2, 1, 0 and takes
    // four seconds.
    for (; s >= 0; --s) {
        SetLabel(txtTime, Localization::Format(TERM_GAME_STARTS_IN, {std::to_string(s)}));
        co_await engine::WaitSeconds(1);
    }
    if (timeBg) engine::DoScaleY(*timeBg, 0.0f, 0.3);
    if (!_leaving) SceneFlow::FadeScene(Define::SCENE_GAME);
}

void TournamentCardScene::ShowSettingPopup() {
    if (uiPopup) TarnPopup::Create<SettingPopup>(POPUP_SETTING, *uiPopup);
}

void TournamentCardScene::GoLobby() {
    if (_leaving) return;
    _leaving = true;
    // Ends a countdown in progress, which would otherwise go on behind the fade to the lobby.
    StopAllRoutines();
    SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
}

}  // namespace quill
