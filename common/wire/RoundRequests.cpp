/*
 * Builds the requests for rounds, the tutorial and tournaments. Each builder picks its path, then
 * assigns the body's members one by one; OrderedJson keeps insertion order, so the order of the
 * statements is the order on the wire and moving a line changes the message. The two finishing
 * requests share AddReport for their long common part.
 */
#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"

namespace quill::api {
namespace {

// Used by both FinishGame and FinishTournament, so a member added or moved here changes both
// messages. Values go out as they stand: zeros are sent, and so is an earnCollection of -1 when no
// piece was won.
void AddReport(OrderedJson& b, const RequestContext& ctx, const RoundReport& rr) {
    b["userId"] = ctx.userId;
    b["themeId"] = rr.themeId;
    b["cardCount"] = rr.cardCount;
    b["bingoCount"] = rr.bingoCount;
    b["daubCount"] = rr.daubCount;
    b["earnExp"] = rr.earnExp;
    b["earnCoin"] = rr.earnCoin;
    b["earnTicket"] = rr.earnTicket;
    b["earnKey"] = rr.earnKey;
    b["earnCollection"] = rr.earnCollection;
    b["usedTicket"] = rr.usedTicket;
    b["usedKey"] = rr.usedKey;
    b["usedItemCoin"] = rr.usedItemCoin;
    b["usedItemChest"] = rr.usedItemChest;
    b["usedItemSingleDaub"] = rr.usedItemSingleDaub;
    b["usedItemDoubleDaub"] = rr.usedItemDoubleDaub;
    b["usedItemBomb"] = rr.usedItemBomb;
    b["usedItemInstantBingo"] = rr.usedItemInstantBingo;
    b["autoDaubCount"] = rr.autoDaubCount;
    b["appVersion"] = ctx.appVersion;
}

}  // namespace

ApiRequest StartGame(const RequestContext& ctx, int themeId, int cardCount, int autoDaubCount) {
    ApiRequest r{START_GAME};
    r.body["userId"] = ctx.userId;
    r.body["themeId"] = themeId;
    r.body["cardCount"] = cardCount;
    r.body["autoDaubCount"] = autoDaubCount;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest FinishGame(const RequestContext& ctx, const RoundReport& report) {
    ApiRequest r{FINISH_GAME};
    AddReport(r.body, ctx, report);
    return r;
}

// Carries the same body as GetTournamentData; only the path tells the two apart.
ApiRequest FinishTutorial(const RequestContext& ctx) {
    ApiRequest r{FINISH_TUTORIAL};
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest GetTournamentData(const RequestContext& ctx) {
    ApiRequest r{GET_TOURNAMENT_DATA};
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

// Unlike StartGame, this sends no autoDaubCount.
ApiRequest StartTournament(const RequestContext& ctx, int themeId, int cardCount) {
    ApiRequest r{START_TOURNAMENT};
    r.body["userId"] = ctx.userId;
    r.body["themeId"] = themeId;
    r.body["cardCount"] = cardCount;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest FinishTournament(const RequestContext& ctx, const RoundReport& report,
                            int tournamentId) {
    ApiRequest r{FINISH_TOURNAMENT};
    AddReport(r.body, ctx, report);
    // AddReport has already written appVersion, so tournamentId comes last here, whereas the other
    // builders in this group end with appVersion.
    r.body["tournamentId"] = tournamentId;
    return r;
}

ApiRequest GetWorldRank(const RequestContext& ctx, int tournamentId, int begin) {
    ApiRequest r{GET_WORLD_RANK};
    // No userId is sent for the world ranking, while GetFriendsRank adds one after begin.
    r.body["tournamentId"] = tournamentId;
    r.body["begin"] = begin;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest GetFriendsRank(const RequestContext& ctx, int tournamentId, int begin) {
    ApiRequest r{GET_FRIENDS_RANK};
    r.body["tournamentId"] = tournamentId;
    r.body["begin"] = begin;
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest CollectTournamentReward(const RequestContext& ctx, int rewardId) {
    ApiRequest r{COLLECT_TOURNAMENT_REWARD};
    r.body["userId"] = ctx.userId;
    r.body["rewardId"] = rewardId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

}  // namespace quill::api
