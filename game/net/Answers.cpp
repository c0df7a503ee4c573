/*
 * Turns server answers into changes of GameData and into outcome values that tell the caller what
 * changed. An applier that needs an OK envelope returns before touching the data otherwise, so a
 * failed request leaves the client's records as they were; ApplyBonusRefusal works the other way
 * round, on a refusal. Members that an OK answer lacks leave their records alone. The Read
 * functions hand their value back and store nothing. When a new collection arrives,
 * AddEmptyCollections has to follow, because it fills the gaps from normalThemes.
 */
#include "game/net/Answers.h"

#include <algorithm>

#include "common/records/PrefKeys.h"
#include "common/util/LogSink.h"
#include "common/wire/Version.h"
#include "engine/prefs/PreferenceStore.h"

namespace quill::api {
namespace {

// Reads the config from data, so the answer's config must already be stored there.
UpdateCheck CheckConfig(const GameData& data, const std::string& appVersion) {
    UpdateCheck check;
    check.updateNeeded = IsUpdateNeeded(appVersion, data.serverConfig.updateVersion);
    check.isForceUpdate = data.serverConfig.isForceUpdate;
    check.updateUrl = data.serverConfig.updateUrl;
    return check;
}

// A server may leave out the rooms the player has no piece of; they are
// still collections to complete.
void AddEmptyCollections(GameData& data) {
    // Works from normalThemes, so at login it runs after both the collection and the room list
    // have been replaced; any earlier and it would use the old rooms.
    std::vector<int> ids;
    for (const ThemeModel& t : data.normalThemes) ids.push_back(t.id);
    data.userCollection.AddEmptyRooms(ids);
}

}  // namespace

UpdateCheck ApplyCheckUpdate(const ServerAnswer& answer, GameData& data,
                             const std::string& appVersion) {
    if (!answer.ReplaceIfPresent("config", data.serverConfig)) return {};
    return CheckConfig(data, appVersion);
}

LoginOutcome ApplyLogin(const ServerAnswer& answer, GameData& data, LoginProvider provider,
                        const std::string& appVersion) {
    LoginOutcome out;
    out.stage = answer.Stage();
    if (out.stage == AnswerStage::NotOk) {
        LogSink::Error("Login failed: " + answer.Result().message);
    }
    // Up to here neither the records nor loginProvider have changed, so after a failure the login
    // can be tried again from the same state.
    if (!answer.IsOk()) return out;

    if (answer.ReplaceIfPresent("config", data.serverConfig))
        out.update = CheckConfig(data, appVersion);
    answer.ReplaceIfPresent("user", data.user);
    answer.ReplaceIfPresent("collection", data.userCollection);
    answer.ReplaceIfPresent("normalTheme", data.normalThemes);
    answer.ReplaceIfPresent("tournamentTheme", data.tournamentThemes);
    AddEmptyCollections(data);
    answer.ReplaceIfPresent("shopProduct", data.shopProducts);
    if (auto promotions = answer.Read<std::vector<PromotionModel>>("promotions")) {
        data.promotions = std::move(*promotions);
        // Addresses are passed on as sent, repeats and empty ones included; two promotions give
        // six entries.
        for (const auto& p : *data.promotions) {
            out.picturesToPreload.push_back(p.iconUrl);
            out.picturesToPreload.push_back(p.imageUrl);
            out.picturesToPreload.push_back(p.bannerUrl);
        }
    }
    answer.ReplaceIfPresent("bonusTime", data.bonusTime);
    answer.ReplaceIfPresent("wheelBonus", data.dailyWheelData);
    if (auto calendar = answer.Read<DailyCalendarModel>("calendarBonus")) {
        data.dailyCalendarData = std::move(*calendar);
    }
    answer.ReplaceIfPresent("friends", data.friends);
    answer.ReplaceIfPresent("pictureUrl", data.pictureUrl);
    answer.ReplaceIfPresent("sessionToken", data.sessionToken);
    // Handed to the caller and not kept in GameData; stays empty when the member is absent.
    out.iapConsumable = answer.Read<std::vector<std::string>>("iapConsumable");
    data.loginProvider = provider;
    return out;
}

bool ApplySetName(const ServerAnswer& answer, GameData& data, const std::string& name) {
    if (!answer.IsOk()) return false;
    // The value comes from the request, not from the answer, so the caller must pass the name it
    // sent. ApplySetAvatar works the same way.
    data.user.name = name;
    return true;
}

bool ApplySetAvatar(const ServerAnswer& answer, GameData& data, int avatar) {
    if (!answer.IsOk()) return false;
    data.user.avatar = avatar;
    return true;
}

void ApplyDeleteAccount(GameData& data) {
    data.loginProvider = LoginProvider::Guest;
}

UserOutcome ApplyUserAnswer(const ServerAnswer& answer, GameData& data) {
    UserOutcome out;
    out.ok = answer.IsOk();
    if (!out.ok) return out;
    out.userReplaced = answer.ReplaceIfPresent("user", data.user);
    answer.ReplaceIfPresent("bonusTime", data.bonusTime);
    if (auto calendar = answer.Read<DailyCalendarModel>("calendarBonus")) {
        data.dailyCalendarData = std::move(*calendar);
    }
    return out;
}

bool ApplyBonusRefusal(const ServerAnswer& answer, GameData& data) {
    // Any other stage, OK included, gives false, so the caller can tell a refusal from other
    // failures.
    if (answer.Stage() != AnswerStage::NotOk) return false;
    if (const Json* j = answer.RefusalMember("bonusTime")) {
        // A member that does not parse leaves the client's copy as it is, and the result is still
        // true.
        if (auto times = FromJson<BonusTimeModel>(*j)) data.bonusTime = std::move(*times);
    }
    if (const Json* j = answer.RefusalMember("calendarBonus")) {
        if (auto calendar = FromJson<DailyCalendarModel>(*j))
            data.dailyCalendarData = std::move(*calendar);
    }
    return true;
}

RoundReportOutcome ApplyRoundReport(const ServerAnswer& answer, GameData& data) {
    RoundReportOutcome out;
    out.ok = answer.IsOk();
    if (!out.ok) return out;
    // Taken before the user record is replaced, as the old level is lost afterwards: 7 before and
    // 8 after is a level-up, while an answer without user leaves levelUp false.
    int levelBefore = data.user.level;
    if (answer.ReplaceIfPresent("user", data.user)) out.levelUp = data.user.level > levelBefore;
    // A fresh collection may again lack the rooms without a piece, so they are added again from
    // the rooms already held.
    if (answer.ReplaceIfPresent("collection", data.userCollection)) AddEmptyCollections(data);
    if (auto summary = answer.Read<TournamentSummaryModel>("tournamentSummary")) {
        data.tournamentSummary = std::move(*summary);
    }
    return out;
}

PurchaseOutcome ApplyPurchase(const ServerAnswer& answer, GameData& data) {
    PurchaseOutcome out;
    out.ok = answer.IsOk();
    if (!out.ok) return out;
    out.userReplaced = answer.ReplaceIfPresent("user", data.user);
    out.shopResult = answer.Read<ShopResultModel>("shopResult");
    if (auto promotions = answer.Read<std::vector<PromotionModel>>("promotions")) {
        data.promotions = std::move(*promotions);
        out.promotionsReplaced = true;
    }
    return out;
}

bool ApplyTournamentData(const ServerAnswer& answer, GameData& data) {
    if (!answer.IsOk()) return false;
    if (auto t = answer.Read<TournamentModel>("tournament")) data.tournamentData = std::move(*t);
    if (auto r = answer.Read<TournamentRewardModel>("tournamentUserReward")) {
        data.tournamentUserReward = std::move(*r);
    }
    return true;
}

std::optional<TournamentLeaderboardModel> ReadWorldRank(const ServerAnswer& answer) {
    return answer.Read<TournamentLeaderboardModel>("leaderboard");
}

void OrderFriendsRanking(std::vector<TournamentUserModel>& users) {
    std::stable_sort(users.begin(), users.end(),
                     [](const auto& a, const auto& b) { return a.bestScore > b.bestScore; });
    // Ranks follow position, so ties get different ranks: of scores 50, 80, 80 the two 80s get 1
    // and 2 and the 50 gets 3.
    for (size_t i = 0; i < users.size(); ++i) users[i].rank = static_cast<int>(i) + 1;
}

std::optional<TournamentLeaderboardModel> ReadFriendsRank(const ServerAnswer& answer) {
    auto board = answer.Read<TournamentLeaderboardModel>("leaderboard");
    if (board) OrderFriendsRanking(board->rankUsers);
    return board;
}

TournamentRewardOutcome ApplyTournamentReward(const ServerAnswer& answer, GameData& data) {
    TournamentRewardOutcome out;
    out.ok = answer.IsOk();
    if (!out.ok) return out;
    out.userReplaced = answer.ReplaceIfPresent("user", data.user);
    out.chestItem = answer.Read<ChestItemModel>("chestItem");
    // Cleared on an OK answer even if no chestItem came with it, so the reward no longer counts as
    // waiting.
    data.tournamentUserReward.reset();
    return out;
}

std::optional<std::vector<InboxModel>> ReadInbox(const ServerAnswer& answer) {
    return answer.Read<std::vector<InboxModel>>("inbox");
}

std::optional<int> ReadInboxCount(const ServerAnswer& answer) {
    return answer.Read<int>("inboxCount");
}

bool ApplySendGift(const ServerAnswer& answer, GameData& data, const std::string& targetId) {
    if (!answer.IsOk()) return false;
    // Goes through the whole list; an id that matches nobody changes nothing and still gives true.
    for (auto& f : data.friends) {
        if (f.facebookId == targetId) f.canGift = false;
    }
    return true;
}

bool ApplyAcceptInvite(const ServerAnswer& answer) {
    if (!answer.IsOk()) return false;
    // Without a preference store nothing is recorded, yet the result is true, since it reports the
    // server's answer.
    if (auto* prefs = GameData::PreferenceStore()) {
        prefs->SetInt(PrefKeys::INVITE_ACCEPTED, 1);
        prefs->Save();
    }
    return true;
}

}  // namespace quill::api
