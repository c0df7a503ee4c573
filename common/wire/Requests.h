#pragma once
// Builders of every request the game sends: each adds its members in the
// order the server reads them. Features call these; none builds JSON by hand.
#include <string>

#include "common/records/Enums.h"
#include "common/wire/ApiRequest.h"

namespace quill::api {

// What a round report carries, in the order it is sent.
struct RoundReport {
    int themeId = 0;
    int cardCount = 0;
    int bingoCount = 0;
    int daubCount = 0;
    int earnExp = 0;
    int earnCoin = 0;
    int earnTicket = 0;
    int earnKey = 0;
    int earnCollection = -1;  // -1: no piece won
    int usedTicket = 0;
    int usedKey = 0;
    int usedItemCoin = 0;
    int usedItemChest = 0;
    int usedItemSingleDaub = 0;
    int usedItemDoubleDaub = 0;
    int usedItemBomb = 0;
    int usedItemInstantBingo = 0;
    int autoDaubCount = 0;
};

// Account
ApiRequest CheckUpdate(const RequestContext& ctx);
// socialId: the Facebook user id for Facebook, the Apple user id for Apple,
// unused for Guest. A Facebook login also carries ctx.facebookToken, the
// access token the server verifies, and socialName, the social profile's
// display name, when there is one.
ApiRequest Login(const RequestContext& ctx, LoginProvider provider, const std::string& socialId,
                 const std::string& socialName = "");
ApiRequest SetName(const RequestContext& ctx, const std::string& name);
ApiRequest SetAvatar(const RequestContext& ctx, int avatar);
ApiRequest DeleteAccount(const RequestContext& ctx, const std::string& facebookId);
ApiRequest RewardAdsComplete(const RequestContext& ctx);
ApiRequest CollectDailyLevelBonus(const RequestContext& ctx);
ApiRequest CollectCalendarBonus(const RequestContext& ctx, int day);
ApiRequest CollectWheelBonus(const RequestContext& ctx, int win);

// Rounds
ApiRequest StartGame(const RequestContext& ctx, int themeId, int cardCount, int autoDaubCount);
ApiRequest FinishGame(const RequestContext& ctx, const RoundReport& report);
ApiRequest FinishTutorial(const RequestContext& ctx);

// Purchases (/Shop/processPurchase). `receipt` is the store payload object
// made by ReceiptFromStoreText; isSandbox is always false.
ApiRequest CoinPurchase(const RequestContext& ctx, const std::string& productId);
ApiRequest ComboCoinPurchase(const RequestContext& ctx, const std::string& productId,
                             const std::string& offerId);
ApiRequest CashPurchase(const RequestContext& ctx, const std::string& productId,
                        const OrderedJson& receipt);
// A combo offer or a bundle package paid in cash: the same members.
ApiRequest OfferCashPurchase(const RequestContext& ctx, const std::string& productId,
                             const std::string& offerId, const OrderedJson& receipt);
ApiRequest TournamentCashPurchase(const RequestContext& ctx, const std::string& productId,
                                  int tournamentId, const OrderedJson& receipt);
ApiRequest SuperWheelCashPurchase(const RequestContext& ctx, const std::string& productId, int win,
                                  const OrderedJson& receipt);

// Tournaments
ApiRequest GetTournamentData(const RequestContext& ctx);
ApiRequest StartTournament(const RequestContext& ctx, int themeId, int cardCount);
ApiRequest FinishTournament(const RequestContext& ctx, const RoundReport& report, int tournamentId);
ApiRequest GetWorldRank(const RequestContext& ctx, int tournamentId, int begin);
ApiRequest GetFriendsRank(const RequestContext& ctx, int tournamentId, int begin);
ApiRequest CollectTournamentReward(const RequestContext& ctx, int rewardId);

// Friends and inbox
ApiRequest GetInbox(const RequestContext& ctx);
ApiRequest GetInboxCount(const RequestContext& ctx);
ApiRequest SendGift(const RequestContext& ctx, const std::string& targetId);
ApiRequest CollectGift(const RequestContext& ctx, int inboxId);
ApiRequest AcceptInvite(const RequestContext& ctx, int inviteUserId);
// The player's short invite code ("/s/<code>" on the server).
ApiRequest GetShortLink(const RequestContext& ctx);
// The inviter behind a short invite code; asked before any sign-in, so it
// carries no user.
ApiRequest ResolveShortLink(const RequestContext& ctx, const std::string& code);

}  // namespace quill::api
