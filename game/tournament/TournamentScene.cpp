/*
 * Runs the tournament lobby from opening curtain to closing curtain. Start sends a request, the
 * answer is applied to GameData, and SetTournamentUI draws the screen from there, so a redraw
 * needs no arguments. A one-second routine keeps the clock and, when the end passes, moves the
 * screen into rest time, which lasts until a new answer is drawn. Buying a round goes from the
 * store to the server and back into a fresh request. Callbacks can outlive the scene, so they
 * check a node handle before touching members.
 */
#include "game/tournament/TournamentScene.h"

#include <algorithm>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/audio/MusicManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SpritePool.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/tournament/TournamentBoard.h"
#include "game/tournament/TournamentPopups.h"
#include "game/ui/PopupParts.h"
#include "game/ui/TarnAnimation.h"
#include "game/ui/TarnPopup.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

TournamentScene* s_live = nullptr;

api::RequestContext PlayerContext() {
    return api::ForPlayer(AppInfo::DeviceContext(), GameData::Instance(), std::nullopt);
}

// An index outside the sprite list leaves the picture as it is: with 5 avatars, 0 to 4 are drawn,
// while -1 and 5 change nothing.
void ShowAvatar(engine::Node* picture, int avatar) {
    const auto& avatars = SpritePool::Instance().spAvatars;
    if (avatar >= 0 && static_cast<std::size_t>(avatar) < avatars.size())
        avatars[avatar].ApplyTo(picture);
}

}  // namespace

// Exactly one of result, play mark and padlock is shown, and isPlayed wins over next. The labels
// are written for a played box only, so callers may pass zeros for the others.
void TournamentRoundBox::SetData(bool isPlayed, int cardCount, int score, bool next) {
    Show(objResult, isPlayed);
    Show(objRoundPlay, !isPlayed && next);
    Show(objLocked, !isPlayed && !next);
    parts::SetPicture(imgRoundBox,
                      isPlayed ? "art/tournament/round_box_gold" : "art/tournament/round_box_blue");
    if (isPlayed) {
        SetLabel(txtCardCount, std::to_string(cardCount));
        SetLabel(txtScore, std::to_string(score));
    }
}

void TournamentTop::SetData(const TournamentUserModel& user) {
    ShowAvatar(picture, user.avatar);
    // An empty name keeps whatever text the plate already has.
    if (!user.name.empty()) SetLabel(txtName, user.name);
    SetLabel(txtScore, TarnMisc::ToNumberString(user.bestScore));
}

TournamentScene* TournamentScene::Live() {
    return s_live;
}

void TournamentScene::OnApplicationFocus(bool focused) {
    TournamentScene* scene = s_live;
    // Losing focus needs no work, and a scene already on its way to the lobby is not worth
    // refreshing.
    if (!focused || !scene || scene->isGoingLobby) return;
    // A purchase under way asks again once the server has credited it.
    if (scene->_buying || scene->_loading) return;
    scene->RequestTournamentData();
}

void TournamentScene::Awake() {
    Show(animCurtain, true);
    s_live = this;
}

void TournamentScene::OnDestroy() {
    // Another scene may have registered itself in Awake before this one is destroyed; clearing
    // without the check would drop that newer pointer.
    if (s_live == this) s_live = nullptr;
}

void TournamentScene::Start() {
    // The stage opens: the curtains start shut and draw aside.
    if (curtainLeft && curtainRight) {
        // Only x changes, so each half keeps its height on stage. The left half slides from -284
        // to -836, the right one mirrors it.
        curtainLeft->SetPosition({-CURTAIN_SHUT_X, curtainLeft->Position().y});
        curtainRight->SetPosition({CURTAIN_SHUT_X, curtainRight->Position().y});
        engine::DoMoveX(*curtainLeft, -CURTAIN_OPEN_X, CURTAIN_MOVE_SECONDS);
        engine::DoMoveX(*curtainRight, CURTAIN_OPEN_X, CURTAIN_MOVE_SECONDS);
    }
    Show(calculating, false);
    RequestTournamentData();
    ShowAvatar(myPicture, GameData::Instance().user.avatar);
    StartRoutine(coTournamentTimer());
    // A guest still under the server's "GUEST…" name is asked once for the
    // name the rankings show.
    GameData& data = GameData::Instance();
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    if (!data.IsFB() && data.user.name.find(UserDisplay::GUEST) != std::string::npos && prefs &&
        prefs->GetInt(PrefKeys::NICK_NAME_POPUP_SHOWN, 0) == 0) {
        ShowNickNamePopup();
        // Stored as soon as the popup is asked for, so a guest who closes it without choosing a
        // name is not asked again on the next visit.
        prefs->SetInt(PrefKeys::NICK_NAME_POPUP_SHOWN, 1);
    }
    if (extraRoundPrice) {
        const std::string price = extraRoundPrice(Define::IAP_Tournament);
        // An empty price leaves the label's own text standing.
        if (!price.empty()) SetLabel(txtRoundPrice, price);
    }
    MusicManager::Instance().Play(MusicManager::Type::Tournament);
}

void TournamentScene::RequestTournamentData() {
    if (Indicator* busy = Indicator::Instance()) busy->Show(false);
    _loading = true;
    // The answer may arrive after the scene is gone, so the handle is captured beside the raw this
    // and tested before any member is used.
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::GetTournamentData(PlayerContext()),
        [self, this](const std::optional<std::string>& text) {
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            if (!self.Get()) return;
            // Cleared before the answer is judged: after a refused one the screen keeps its old
            // content, and the next return to the foreground can ask again.
            _loading = false;
            if (!api::ApplyTournamentData(api::ServerAnswer::Check(text), GameData::Instance()))
                return;
            SetTournamentUI();
            // Fills in the clock at once instead of leaving it until the routine's next tick.
            TickTimer();
        });
}

void TournamentScene::SetTournamentUI() {
    GameData& data = GameData::Instance();
    if (!data.tournamentData) return;
    const TournamentModel& t = *data.tournamentData;
    const DateTime now = UtcNow();

    // The count-up starts from the figure on the label. Only digits are read, so "1,250" gives
    // 1250 and an empty label gives 0.
    int shown = 0;
    for (char c : GetLabel(txtMyScore))
        if (c >= '0' && c <= '9') shown = shown * 10 + (c - '0');
    TarnAnimation::Instance(*GetNode().GetWorld())
        .AnimateNumberUGUI(txtMyScore, shown, t.bestScore, 1.0f, 0, "N0");
    SetLabel(txtMyRank, TarnMisc::ToOrdinal(t.rank));

    tournament::LobbyButtons b = tournament::Buttons(t, now);
    // Every redraw sets this afresh, which is how a new tournament lifts the rest time that
    // TickTimer began.
    isRestTime = b.calculating;
    Show(calculating, b.calculating);
    Show(btnLeaderBoard, b.leaderBoard);
    Show(btnPlay, b.play);
    Show(btnBuyRound, b.buyRound);
    if (b.play)
        SetLabel(txtRoundLeft,
                 Localization::Format(TERM_ROUNDS_LEFT, {std::to_string(b.roundsLeft)}));
    Show(txtRoundLeft, b.play);
    if (isRestTime) SetLabel(txtTime, "00:00:00");

    auto boxes = tournament::RoundBoxes(t, now);
    // Stops at the shorter list, so extra boxes on either side are ignored.
    for (std::size_t i = 0; i < myRounds.size() && i < boxes.size(); ++i) {
        if (!myRounds[i]) continue;
        const auto& box = boxes[i];
        myRounds[i]->SetData(box.state == tournament::RoundBoxState::Played, box.cardCount,
                             box.score, box.state == tournament::RoundBoxState::Open);
    }
    for (std::size_t i = 0; i < topRankers.size(); ++i) {
        // Plates without a ranker are hidden: with three plates and one ranker, only the first
        // stays.
        const bool filled = i < t.topRank.size();
        Show(&topRankers[i]->GetNode(), filled);
        if (filled) topRankers[i]->SetData(t.topRank[i]);
    }

    if (data.isTournamentPlayed) {
        if (data.tournamentSummary) OpenPopup(POPUP_TOURNAMENT_SUMMARY);
        // Cleared even when there is no summary, so a later redraw does not open the popup a
        // second time.
        data.isTournamentPlayed = false;
    }
    // Drawn again while the reward is on screen (the app came back): one popup.
    const bool rewardShown = std::any_of(
        TarnPopup::listPopup.begin(), TarnPopup::listPopup.end(),
        [](TarnPopup* p) { return dynamic_cast<TournamentRewardPopup*>(p) != nullptr; });
    if (data.tournamentUserReward && !rewardShown) OpenPopup(POPUP_TOURNAMENT_REWARD);
}

// Does nothing before the first data or during rest time. An empty time text means the end has
// passed; the switch to rest time then happens once, because isRestTime stops the following ticks.
void TournamentScene::TickTimer() {
    GameData& data = GameData::Instance();
    if (!data.tournamentData || isRestTime) return;
    std::string left = tournament::TimeLeftText(data.tournamentData->endTime, UtcNow());
    if (!left.empty()) {
        SetLabel(txtTime, left);
        return;
    }
    // The end came while the player looks: the results are being worked out.
    isRestTime = true;
    SetLabel(txtTime, "00:00:00");
    Show(calculating, true);
    Show(btnLeaderBoard, false);
    Show(btnPlay, false);
    Show(btnBuyRound, false);
    Show(txtRoundLeft, false);
    // Only the box offering play turns into a locked one. Played boxes keep their cards and score.
    for (TournamentRoundBox* box : myRounds)
        if (box && box->objRoundPlay && box->objRoundPlay->ActiveSelf())
            box->SetData(false, 0, 0, false);
}

// Keeps looping through rest time, when a tick returns at once, so the clock goes on by itself
// after new data clears isRestTime.
engine::Routine TournamentScene::coTournamentTimer() {
    while (true) {
        TickTimer();
        co_await engine::WaitSeconds(1);
    }
}

void TournamentScene::OnClickJoin() {
    GameData& data = GameData::Instance();
    if (isGoingLobby || data.tournamentThemes.empty()) return;
    // The theme must be in GameData before the card scene is loaded.
    data.currentTheme = data.tournamentThemes.front();
    SceneFlow::FadeScene(Define::SCENE_TOURNAMENT_CARD);
}

void TournamentScene::OnClickBuyRound() {
    if (Indicator* busy = Indicator::Instance()) busy->Show(false);
    if (!buyExtraRound) {
        engine::LogError("Tournament: no store to buy the extra round");
        if (Indicator* busy = Indicator::Instance()) busy->Hide();
        return;
    }
    // Paying can take the app out of focus and back. This flag keeps OnApplicationFocus from
    // asking for data before the purchase is settled.
    _buying = true;
    engine::NodeHandle self = GetNode().Handle();
    buyExtraRound(Define::IAP_Tournament, [self, this](bool success, const OrderedJson& receipt) {
        if (!self.Get()) return;
        OnPurchasePerformed(success, receipt);
    });
}

// Second half of the purchase: the receipt goes to the server with the tournament's id. The busy
// indicator shown in OnClickBuyRound stays up until this method fails early or the server answers.
void TournamentScene::OnPurchasePerformed(bool success, const OrderedJson& receipt) {
    GameData& data = GameData::Instance();
    if (!success || !data.tournamentData) {
        _buying = false;
        if (Indicator* busy = Indicator::Instance()) busy->Hide();
        return;
    }
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::TournamentCashPurchase(PlayerContext(), Define::IAP_Tournament,
                                    data.tournamentData->tournamentId, receipt),
        [self, this](const std::optional<std::string>& text) {
            if (Indicator* busy = Indicator::Instance()) busy->Hide();
            if (!self.Get()) return;
            _buying = false;
            api::PurchaseOutcome outcome =
                api::ApplyPurchase(api::ServerAnswer::Check(text), GameData::Instance());
            // A refused report leaves the purchase pending at the store.
            if (!outcome.ok) return;
            // Consuming comes only after the server accepted the receipt; the request that follows
            // brings the new round onto the buttons and boxes.
            if (consumeExtraRound) consumeExtraRound(Define::IAP_Tournament);
            RequestTournamentData();
        });
}

void TournamentScene::OnClickPastResult() {
    OpenPopup(POPUP_TOURNAMENT_RANK);
}

void TournamentScene::ShowPrize() {
    OpenPopup(POPUP_TOURNAMENT_PRIZE);
}

void TournamentScene::ShowSettingPopup() {
    if (uiPopup) TarnPopup::Create<SettingPopup>(POPUP_SETTING, *uiPopup);
}

void TournamentScene::ShowNickNamePopup() {
    if (uiPopup) TarnPopup::Create<NickNamePopup>(PrefabPool::POPUP_TOURNAMENT_NICKNAME, *uiPopup);
}

void TournamentScene::GoLobby() {
    if (isGoingLobby) return;
    // Besides stopping a second tap, this blocks OnClickJoin and refreshes on focus while the
    // curtain closes.
    isGoingLobby = true;
    StartRoutine(coCurtainClose());
}

engine::Routine TournamentScene::coCurtainClose() {
    Show(animCurtain, true);
    if (curtainLeft) engine::DoMoveX(*curtainLeft, -CURTAIN_SHUT_X, CURTAIN_MOVE_SECONDS);
    if (curtainRight) engine::DoMoveX(*curtainRight, CURTAIN_SHUT_X, CURTAIN_MOVE_SECONDS);
    // The halves need 0.6 of these 1.5 seconds, so the stage stays shut for about 0.9 before the
    // lobby loads.
    co_await engine::WaitRealtime(CURTAIN_SECONDS);
    SceneFlow::LoadScene(Define::SCENE_LOBBY);
}

engine::Node* TournamentScene::OpenPopup(const char* templateName) {
    if (!uiPopup) return nullptr;
    engine::Node* popup = MakeFromTemplate(templateName, *uiPopup);
    if (!popup) engine::LogError("Tournament: no template ", templateName);
    return popup;
}

}  // namespace quill
