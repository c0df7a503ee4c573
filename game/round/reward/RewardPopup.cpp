/*
 * Runs the end of a round, from showing its totals to leaving for the next scene. Start fills the
 * labels, then the player either opens the chests or skips them, and both ways end in
 * ServerSendReward, whose answer arrives in OnReward and unlocks Continue. The round's counters in
 * GameData are the shared state: BuildReport reads them, so a change to them here is followed by
 * KeepRoundReport. Once ServerSendReward has filled _report, that report is fixed and later tries
 * send the same one.
 */
#include "game/round/reward/RewardPopup.h"

#include <array>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Animator.h"
#include "game/audio/SFXManager.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/TarnWWW.h"
#include "game/round/reward/RoundReportStore.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SpritePool.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/FlyToTopBar.h"
#include "game/ui/TarnAnimation.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

void Effect(const char* name, float delay = 0) {
    SFXManager::Instance().PlayEffect(name, delay);
}

}  // namespace

// The bound itself still counts as a classic room, since the comparison is strict. Callers without
// a current room pass 0.
bool RewardPopup::IsTournamentRoom(int themeId) {
    return themeId > Define::THEME_RANGE_TOURNAMENT;
}

void RewardPopup::Start() {
    TarnPopup::Start();
    GameData& data = GameData::Instance();
    EarnProperty& earn = data.earnProperty;
    // Raised to one before the report is kept and the label is set, so both show the same count: a
    // round with 0 chests is shown and reported with "x1".
    if (earn.Chest() <= 0) earn.SetChest(1);
    // Kept before the player decides anything, so an app closed on this popup still has the
    // round's totals to send.
    KeepRoundReport();
    SetLabel(txtXp, TarnMisc::ToNumberString(earn.Exp()));
    SetLabel(txtTicket, TarnMisc::ToNumberString(earn.Ticket()));
    SetLabel(txtCoin, TarnMisc::ToNumberString(earn.Coin()));
    SetLabel(txtKey, TarnMisc::ToNumberString(earn.Key()));
    SetLabel(txtChest, "x" + std::to_string(earn.Chest()));
    const int themeId = data.currentTheme ? data.currentTheme->id : 0;
    SetLabel(txtThemeName, Localization::Get("Theme_" + std::to_string(themeId)));
    RefreshOwnKey();
    // Stays hidden until OnReward has an accepted or refused answer, which is also when Continue
    // starts to work.
    Show(btnContinue, false);
    Show(collectionPopup, false);
    Show(objNewCollection, false);
    Effect("AppearChest", 0.5f);
}

// Reads the account's own count. During the opening, coOpenChest writes its countdown to the same
// label instead.
void RewardPopup::RefreshOwnKey() {
    SetLabel(txtOwnKey, TarnMisc::ToNumberString(GameData::Instance().user.key));
}

// Used by both opening and skipping. OnReward later shows txtOpenChest again to carry the refusal
// text.
void RewardPopup::HideOpenControls() {
    Show(btnOpen, false);
    Show(btnSkip, false);
    Show(txtOpenChest, false);
}

// Opens all the chests at once or none: with 3 chests and 2 keys nothing opens and the way to more
// keys is offered instead. Presses are ignored once an opening has begun or a report has been
// built.
void RewardPopup::OpenChest() {
    if (_opening || _report) return;
    GameData& data = GameData::Instance();
    const int chests = data.earnProperty.Chest();
    if (data.user.key >= chests) {
        _opening = true;
        // The spent keys go into usedProperty and are kept before the animation starts, so closing
        // the app halfway does not lose the decision. The account's user.key is not touched here;
        // coOpenChest only counts its label down.
        data.usedProperty.SetKey(data.usedProperty.Key() + chests);
        KeepRoundReport();
        HideOpenControls();
        StartRoutine(coOpenChest());
        return;
    }
    engine::Node* parent = GetNode().Parent();
    if (!parent) return;
    // keysChanged can run long after this call, so the handle is asked whether the popup's node
    // still exists before this is used.
    engine::NodeHandle self = GetNode().Handle();
    auto keysChanged = [self, this] {
        if (self.Get()) RefreshOwnKey();
    };
    if (keyShopOffer) {
        keyShopOffer(*parent, keysChanged);
    } else if (!MakeFromTemplate(POPUP_NO_KEY, *parent)) {
        engine::LogError("RewardPopup: no template ", POPUP_NO_KEY);
    }
}

// Sends the totals as they stand, with no chest reward and no key used. The filled _report then
// also blocks OpenChest.
void RewardPopup::OnClickSkip() {
    if (_opening || _report) return;
    HideOpenControls();
    ServerSendReward();
}

// Plays the opening as one timed sequence: the keys fly in, the chest opens, one roll decides on a
// piece, each chest gives its prize and the report goes out last. The chest and key counts are
// read once at the start, so both countdowns run from fixed numbers.
engine::Routine RewardPopup::coOpenChest() {
    GameData& data = GameData::Instance();
    const int n = data.earnProperty.Chest();
    const int ownKeys = data.user.key;
    engine::Node* chest = animChest ? &animChest->GetNode() : nullptr;

    for (int i = 0; i < n; ++i) {
        if (keyParent) {
            if (engine::Node* key = MakeFromTemplate(REWARD_MY_KEY, *keyParent); key && chest) {
                // Into the chest's lock.
                engine::DoMove(*key, keyParent->WorldToLocalPoint(chest->WorldPosition()), 0.9)
                    ->SetEase(engine::Ease::InOutSine);
            }
        }
        Effect("ChestKey", 0.93333334f);
        // With 5 keys and 3 chests the label shows 4, 3 and 2.
        SetLabel(txtOwnKey, TarnMisc::ToNumberString(ownKeys - i - 1));
        co_await engine::WaitSeconds(0.5);
    }

    if (animChest) animChest->Play(CHEST_OPEN);
    Effect("OpenChest", 1);
    co_await engine::WaitSeconds(1.5);

    const int themeId = data.currentTheme ? data.currentTheme->id : 0;
    const int chestCollection = data.currentTheme ? data.currentTheme->chestCollection : 0;
    bool findsPiece = false;
    // Rolled only when there is a piece to give, so a won roll never spends
    // the last chest on nothing.
    if (!IsTournamentRoom(themeId) &&
        data.userCollection.GetCollectionCount(themeId) <= PIECES - 1 &&
        !data.userCollection.GetNotExistIndexes(themeId).empty()) {
        // One roll stands for all the chests together: with chestCollection 5 and 3 chests, rolls
        // 0 to 14 find a piece and 15 to 99 do not.
        findsPiece = FindsPiece(Random::Range(0, 99), chestCollection, n);
    }

    // A found piece takes the place of the last chest's reward. With 3 chests and a piece, the
    // first two give rewards and the third leaves the loop, while the label goes x2, x1, x0.
    for (int i = 0; i < n; ++i) {
        SetLabel(txtChest, "x" + std::to_string(n - i - 1));
        if (findsPiece && i == n - 1) {
            // Gives the previous chest's reward time to finish flying; a single chest has none
            // before it.
            if (n >= 2) co_await engine::WaitSeconds(1.5);
            break;
        }
        std::array<RewardType, 4> kinds = {RewardType::Exp, RewardType::Ticket, RewardType::Coin,
                                           RewardType::Key};
        // The list is built anew for each chest, so two chests can give the same kind.
        TarnMisc::Shuffle(kinds);
        GiveReward(kinds[0]);
        co_await engine::WaitSeconds(0.5);
    }

    if (findsPiece) {
        // Read again after the waits above, hence the second check for an empty list before
        // missing[0] is taken.
        std::vector<int> missing = data.userCollection.GetNotExistIndexes(themeId);
        if (!missing.empty()) {
            // The board is drawn from userCollection, which this routine leaves unchanged, so the
            // new piece's slot still shows its shadow when the piece flies there.
            ShowPieceBoard(themeId, data.CurrentThemeIndex());
            TarnMisc::Shuffle(missing);
            const int piece = missing[0];
            data.earnProperty.SetCollection(piece);
            // Kept before the piece is shown, so the choice survives an app closed during the
            // flight.
            KeepRoundReport();
            const SpritePool& sprites = SpritePool::Instance();
            // The pictures lie room after room, PIECES to a room: room index 2 and piece 5 give 2
            // * 16 + 5 = 37. A negative room index is taken as 0.
            const std::size_t at =
                static_cast<std::size_t>(std::max(0, data.CurrentThemeIndex()) * PIECES + piece);
            if (at < sprites.spCollectionItems.size()) {
                sprites.spCollectionItems[at].ApplyTo(imgNewCollection1);
                sprites.spCollectionItems[at].ApplyTo(imgNewCollection2);
            }
            if (chest) engine::DoMoveX(*chest, chestAsideX, 0.3)->SetEase(engine::Ease::OutSine);
            if (rewardParent) engine::DoMoveX(*rewardParent, chestAsideX, 0.3);
            Show(collectionPopup, true);
            Show(objNewCollection, true);
            co_await engine::WaitSeconds(0.5);
            if (objNewCollection && static_cast<std::size_t>(piece) < imgNewCollections.size()) {
                // The slot's position is used without conversion, unlike the key's target above,
                // so objNewCollection and the slots must share one coordinate space.
                engine::DoMove(*objNewCollection, imgNewCollections[piece]->Position(), 1)
                    ->SetEase(engine::Ease::InExpo);
            }
            Effect("ChestCollection", 1);
            co_await engine::WaitSeconds(3);
        }
    }
    ServerSendReward();
}

engine::Node* RewardPopup::TotalText(RewardType kind) const {
    switch (kind) {
        case RewardType::Exp:
            return txtXp;
        case RewardType::Ticket:
            return txtTicket;
        case RewardType::Coin:
            return txtCoin;
        case RewardType::Key:
            return txtKey;
        default:
            return nullptr;
    }
}

// Books the reward first and shows it afterwards. With 120 coins and a chestCoin of 50, before is
// 120 and after is 170, 50 is handed to the flight and the label counts from 120 to 170. Without a
// current room the amounts are those of a default ThemeModel.
void RewardPopup::GiveReward(RewardType kind) {
    GameData& data = GameData::Instance();
    EarnProperty& earn = data.earnProperty;
    const ThemeModel room = data.currentTheme.value_or(ThemeModel{});
    int before = 0, after = 0;
    const char* icon = nullptr;
    // The coin picture is the default, which is why the Coin case sets no flying picture.
    const char* flying = "art/round/topbar_coin";
    switch (kind) {
        case RewardType::Exp:
            before = earn.Exp();
            earn.SetExp(after = before + room.chestExp);
            icon = REWARD_EXP;
            flying = "art/round/level_star";
            break;
        case RewardType::Ticket:
            before = earn.Ticket();
            earn.SetTicket(after = before + room.chestTicket);
            icon = REWARD_TICKET;
            flying = "art/round/topbar_ticket";
            break;
        case RewardType::Coin:
            before = earn.Coin();
            earn.SetCoin(after = before + room.chestCoin);
            icon = REWARD_COIN;
            break;
        case RewardType::Key:
            before = earn.Key();
            earn.SetKey(after = before + room.chestKey);
            icon = REWARD_KEY;
            flying = "art/round/topbar_key";
            break;
        default:
            return;
    }
    _chestRewards.push_back(kind);
    // Done before anything is drawn, so the reward counts even when there is no world and the
    // method returns early.
    KeepRoundReport();
    Effect("EarnReward", 1.1f);
    if (rewardParent) MakeFromTemplate(icon, *rewardParent);
    engine::World* world = GetWorld();
    if (!world) return;
    // The prize flies from the chest into its total, which counts as it lands.
    engine::Node* total = TotalText(kind);
    // The count starts only when the pictures land, so the label is held by handle and looked up
    // again then.
    engine::NodeHandle label = total ? total->Handle() : engine::NodeHandle{};
    FlyPictures(*world, rewardParent, total, flying, after - before, [world, label, before, after] {
        if (engine::Node* n = label.Get())
            TarnAnimation::Instance(*world).AnimateNumberUGUI(n, before, after, 0.1f, 1.25f,
                                                              "#,##0");
    });
}

// Ownership is asked by themeId while the pictures are found by roomIndex, so both must describe
// the same room. A slot whose index lies past the end of the list keeps the picture it has.
void RewardPopup::ShowPieceBoard(int themeId, int roomIndex) {
    const SpritePool& sprites = SpritePool::Instance();
    const UserCollectionModel& owned = GameData::Instance().userCollection;
    for (std::size_t j = 0; j < imgNewCollections.size(); ++j) {
        const std::size_t at = static_cast<std::size_t>(std::max(0, roomIndex)) * PIECES + j;
        const bool has = owned.HasCollection(themeId, static_cast<int>(j));
        const std::vector<Sprite>& list =
            has ? sprites.spCollectionItems : sprites.spCollectionShadows;
        if (at < list.size()) list[at].ApplyTo(imgNewCollections[j]);
    }
}

// Takes everything from GameData and nothing from the popup, so it can be called at any point of
// the round. The room id in the counters decides between the two requests, and a tournament
// without tournamentData is reported with id 0.
api::ApiRequest RewardPopup::BuildReport() {
    GameData& data = GameData::Instance();
    api::RequestContext ctx = api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt);
    const api::RoundReport counters = api::RoundReportOf(data);
    if (IsTournamentRoom(counters.themeId)) {
        return api::FinishTournament(ctx, counters,
                                     data.tournamentData ? data.tournamentData->tournamentId : 0);
    }
    return api::FinishGame(ctx, counters);
}

void RewardPopup::KeepRoundReport() {
    RoundReportStore::Default().Keep(BuildReport());
}

// Builds and keeps the report on the first call only. The retries from OnReward come back here and
// send the stored _report unchanged, whatever has happened to the counters since.
void RewardPopup::ServerSendReward() {
    GameData& data = GameData::Instance();
    if (!_report) {
        _report = BuildReport();
        if (IsTournamentRoom(data.currentTheme ? data.currentTheme->id : 0))
            data.isTournamentPlayed = true;
        RoundReportStore::Default().Keep(*_report);
    }
    _sending = true;
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(*_report, [self, this](const std::optional<std::string>& text) {
        // If the popup is gone by now the answer is not applied and the kept file stays, to be
        // settled by a later resend.
        if (!self.Get()) return;
        OnReward(text);
    });
}

// An accepted or refused report sets _reported and shows the continue button; with no answer the
// method arranges another ServerSendReward instead.
void RewardPopup::OnReward(const std::optional<std::string>& text) {
    _sending = false;
    const api::ServerAnswer answer = api::ServerAnswer::Check(text);
    const RoundReportStore::Verdict verdict = RoundReportStore::Judge(answer);
    if (verdict == RoundReportStore::Verdict::Accepted) {
        // Must be read before ApplyRoundReport, which is handed GameData to update; Continue
        // passes it to the level-up popup as the starting level.
        _levelBefore = GameData::Instance().user.level;
        api::RoundReportOutcome outcome = api::ApplyRoundReport(answer, GameData::Instance());
        RoundReportStore::Default().Clear();
        _reported = true;
        isLevelUp = outcome.levelUp;
        Show(btnContinue, true);
        return;
    }
    if (verdict != RoundReportStore::Verdict::NoAnswer) {
        // The server has read the report and said no: asking again would only
        // loop. Kept for a new login when the session ran out, else dropped.
        engine::LogError("RewardPopup: the server refused the round report (status ",
                         answer.Result().status, ": ", answer.Result().message, ")",
                         verdict == RoundReportStore::Verdict::NotSignedIn
                             ? "; kept for the next login"
                             : "; dropped");
        // A NotSignedIn verdict skips this, so the file is still there for the next login.
        if (verdict == RoundReportStore::Verdict::Refused) RoundReportStore::Default().Clear();
        _reported = true;
        _refused = true;
        const auto& room = GameData::Instance().currentTheme;
        SetLabel(txtOpenChest,
                 room && IsTournamentRoom(room->id) ? TEXT_TOURNAMENT_REFUSED : TEXT_REFUSED);
        Show(txtOpenChest, true);
        Show(btnContinue, true);
        return;
    }
    engine::Node* parent = GetNode().Parent();
    auto* popup = parent ? TarnPopup::Create<InternetPopup>(POPUP_INTERNET, *parent) : nullptr;
    if (!popup) {
        // Without the popup the report still goes again, a little later.
        engine::LogError("RewardPopup: no connection popup; trying again");
        CallLater(1.0, [this] { ServerSendReward(); });
        return;
    }
    engine::NodeHandle self = GetNode().Handle();
    // The next try waits for the player to close the connection popup, so each closing leads to
    // one send.
    popup->onClose = [self, this] {
        if (self.Get()) ServerSendReward();
    };
}

// Works only after OnReward has settled the report. The _continued flag lets a second press do
// nothing, so the level-up popup or the scene change is started once.
void RewardPopup::Continue() {
    if (!_reported || _continued) return;
    _continued = true;
    GameData& data = GameData::Instance();
    if (isLevelUp) {
        // The reward stays under the level-up popup, but its own continue
        // would show through beside the new one.
        Show(btnContinue, false);
        if (engine::Node* parent = GetNode().Parent()) {
            if (auto* levelUp = TarnPopup::Create<LevelUpPopup>(POPUP_LEVEL_UP, *parent))
                levelUp->fromLevel = _levelBefore;
        }
        // No scene is chosen here after a level-up; the level-up popup has the screen from now on.
        return;
    }
    const ThemeModel room = data.currentTheme.value_or(ThemeModel{});
    if (IsTournamentRoom(room.id)) {
        SceneFlow::FadeScene(Define::SCENE_TOURNAMENT);
    } else if (data.user.ticket < 2 * room.cardPrice) {
        // Reached when the tickets do not cover two cards: with a cardPrice of 30, 59 tickets lead
        // to the lobby and 60 to card selection.
        SceneFlow::FadeScene(Define::SCENE_LOBBY);
    } else {
        SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
    }
}

}  // namespace quill
