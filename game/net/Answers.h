#pragma once
// What each endpoint's OK answer changes in GameData. Every applier starts
// with the envelope check (ServerAnswer), replaces a record whole only when
// its member is present and not null, and reports what it did so the feature
// can run its animations and failure paths.
#include <optional>
#include <string>
#include <vector>

#include "common/wire/ServerAnswer.h"
#include "game/net/GameData.h"

namespace quill::api {

struct UpdateCheck {
    bool updateNeeded = false;  // the app's version is lower than the server's
    bool isForceUpdate = false;
    std::string updateUrl;
};

// /User/checkUpdate: replaces serverConfig; failures mean no update.
UpdateCheck ApplyCheckUpdate(const ServerAnswer& answer, GameData& data,
                             const std::string& appVersion);

struct LoginOutcome {
    AnswerStage stage = AnswerStage::NoText;  // NoText: retry through the connection popup
    UpdateCheck update;                       // from `config`, when present
    std::optional<std::vector<std::string>> iapConsumable;  // for the store set-up
    // Promotion pictures to preload: icon, image and banner of each, in order.
    std::vector<std::string> picturesToPreload;
    bool IsOk() const { return stage == AnswerStage::Ok; }
};

// /User/login: fills every record the answer carries (config, user,
// collection, normalTheme, tournamentTheme, shopProduct, promotions,
// bonusTime, wheelBonus, calendarBonus, friends), keeps the session token and
// sets loginProvider. A failed envelope's message goes to the log.
LoginOutcome ApplyLogin(const ServerAnswer& answer, GameData& data, LoginProvider provider,
                        const std::string& appVersion);

// /User/setName, /User/setAvatar: on OK the account takes the new value.
bool ApplySetName(const ServerAnswer& answer, GameData& data, const std::string& name);
bool ApplySetAvatar(const ServerAnswer& answer, GameData& data, int avatar);
// /User/deleteAccount: whatever the answer, the player is a guest again.
void ApplyDeleteAccount(GameData& data);

struct UserOutcome {
    bool ok = false;
    bool userReplaced = false;
};

// Answers whose only record of interest is `user` (and `bonusTime`,
// `calendarBonus` where the endpoint sends them): rewardAdsComplete,
// collectDailyLevelBonus, collectCalendarBonus, collectWheelBonus, startGame,
// finishTutorial, startTournament, collectGift.
UserOutcome ApplyUserAnswer(const ServerAnswer& answer, GameData& data);

// A bonus collect the server refused (already collected elsewhere, not due
// yet, another calendar day): the `bonusTime` and `calendarBonus` it carries
// replace the client's copies. True when the answer was such a refusal.
bool ApplyBonusRefusal(const ServerAnswer& answer, GameData& data);

struct RoundReportOutcome {
    bool ok = false;  // false: open the connection popup and send the same report again
    bool levelUp = false;
};

// /Game/finishGame and /Tournament/finishTournament: user, collection and
// tournamentSummary; levelUp when user.level rose.
RoundReportOutcome ApplyRoundReport(const ServerAnswer& answer, GameData& data);

struct PurchaseOutcome {
    bool ok = false;
    bool userReplaced = false;
    std::optional<ShopResultModel> shopResult;
    bool promotionsReplaced = false;
};

// /Shop/processPurchase: user, shopResult and promotions.
PurchaseOutcome ApplyPurchase(const ServerAnswer& answer, GameData& data);

// /Tournament/getTournamentData: tournament and tournamentUserReward.
bool ApplyTournamentData(const ServerAnswer& answer, GameData& data);

// /Tournament/getWorldRank: the page as sent.
std::optional<TournamentLeaderboardModel> ReadWorldRank(const ServerAnswer& answer);
// /Tournament/getFriendsRank: rankUsers ordered by bestScore, highest first
// (ties keep the server's order), rank rewritten 1, 2, 3 ...
std::optional<TournamentLeaderboardModel> ReadFriendsRank(const ServerAnswer& answer);
// The friends ranking order on its own.
void OrderFriendsRanking(std::vector<TournamentUserModel>& users);

struct TournamentRewardOutcome {
    bool ok = false;
    bool userReplaced = false;
    std::optional<ChestItemModel> chestItem;
};

// /Tournament/collectTournamentReward: user replaced, the waiting reward cleared.
TournamentRewardOutcome ApplyTournamentReward(const ServerAnswer& answer, GameData& data);

// /Social/getInbox and /Social/getInboxCount.
std::optional<std::vector<InboxModel>> ReadInbox(const ServerAnswer& answer);
std::optional<int> ReadInboxCount(const ServerAnswer& answer);

// /Social/sendGift: on OK the friend with that Facebook id can take no
// further gift for now.
bool ApplySendGift(const ServerAnswer& answer, GameData& data, const std::string& targetId);

// /Social/acceptInvite: on OK the preference "INVITE_ACCEPTED" becomes 1.
bool ApplyAcceptInvite(const ServerAnswer& answer);

}  // namespace quill::api
