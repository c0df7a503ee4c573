/*
 * Builds the table that ties each request path to its session needs, its expected members and the
 * rule method that answers it. The constructor creates the rule objects from one context, fills
 * the table, adds the development endpoint if enabled, and only then indexes the paths. After that
 * the table is not changed, and Find hands out pointers into it. Authenticate and EndRequest frame
 * a request: the first checks the token against storage, the second releases what storage still
 * holds.
 */
#include "server/rules/GameService.h"

#include <limits>

#include "server/rules/PlayerName.h"
#include "server/rules/Sessions.h"

namespace quill::server {
namespace {

// Upper bound for integer members, which keeps a value within the int that rules read it into, as
// the calendar bonus does with day.
constexpr int64_t kI32 = std::numeric_limits<int32_t>::max();

MemberSpec AppVersion() {
    return TextMember("appVersion", 32);
}
MemberSpec UserId() {
    return DigitsMember("userId");
}
MemberSpec Platform() {
    return TextMember("platform", 32);
}

// Shared by checkUpdate and login, so a member added here is expected by both.
std::vector<MemberSpec> DeviceFacts() {
    return {TextMember("deviceModel", 128), Platform(),
            TextMember("osVersion", 128),   TextMember("language", 64),
            TextMember("country", 16),      TextMember("bundleId", 128)};
}

// Appends the lists in the order given and does not remove duplicates. Only the first list can be
// written as bare braces; the types of the others are deduced, so callers spell out
// std::vector<MemberSpec> for them.
template <class... Lists>
std::vector<MemberSpec> Join(std::vector<MemberSpec> first, const Lists&... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}

}  // namespace

// The handlers built below keep pointers to the rule members of this very object. A copied or
// moved service would hold handlers that still call into the old one, so it has to stay where it
// was constructed.
GameService::GameService(RulesContext ctx)
    : _ctx(ctx),
      _accounts(ctx),
      _bonuses(ctx),
      _rounds(ctx),
      _shop(ctx),
      _tournaments(ctx),
      _social(ctx) {
    // Turns a rule object and one of its methods into a handler. Both pointers are captured by
    // value, so the handler outlives this local lambda, but not the rule object.
    auto bind = [](auto* rules, auto method) {
        return [rules, method](const Call& call) { return (rules->*method)(call); };
    };
    // Added to nearly all endpoints that need a session; deleteAccount goes without it, and login
    // lists the same member itself.
    const std::vector<MemberSpec> social = {TextMember("facebookToken", 4096, false)};

    // The round report shared by finishGame and finishTournament, which adds tournamentId to it.
    // Changing a bound here changes both. earnCollection is the one member that may go below zero,
    // down to -1, while cardCount starts at 1.
    const std::vector<MemberSpec> report = {UserId(),
                                            IntMember("themeId", 0, kI32),
                                            IntMember("cardCount", 1, 1000),
                                            IntMember("bingoCount", 0, 1000),
                                            IntMember("daubCount", 0, kI32),
                                            IntMember("earnExp", 0, kI32),
                                            IntMember("earnCoin", 0, kI32),
                                            IntMember("earnTicket", 0, kI32),
                                            IntMember("earnKey", 0, kI32),
                                            IntMember("earnCollection", -1, 15),
                                            IntMember("usedTicket", 0, kI32),
                                            IntMember("usedKey", 0, kI32),
                                            IntMember("usedItemCoin", 0, kI32),
                                            IntMember("usedItemChest", 0, kI32),
                                            IntMember("usedItemSingleDaub", 0, kI32),
                                            IntMember("usedItemDoubleDaub", 0, kI32),
                                            IntMember("usedItemBomb", 0, kI32),
                                            IntMember("usedItemInstantBingo", 0, kI32),
                                            IntMember("autoDaubCount", 0, 1000),
                                            AppVersion()};
    // Shared by the two rank endpoints. The world rank takes no userId and no session, so userId
    // is added only for the friends rank.
    const std::vector<MemberSpec> rankPage = {IntMember("tournamentId", 0, kI32),
                                              IntMember("begin", 0, kI32)};

    // Each row is filled by position: path, needsSession, hasUserId, members, handler. The two
    // flags are both bool, so swapping them still compiles. A row with hasUserId set has to list
    // UserId() among its members, as the rows here do; deleteAccount needs a session but carries
    // no userId, hence true followed by false.
    _endpoints = {
        {"/User/checkUpdate", false, false,
         Join({TextMember("deviceId", 128), AppVersion()}, DeviceFacts()),
         bind(&_accounts, &AccountRules::CheckUpdate)},
        {"/User/login", false, false,
         Join({TextMember("deviceId", 128), TextMember("provider", 16),
               TextMember("appleId", 128, false), TextMember("facebookId", 64, false),
               TextMember("facebookToken", 4096, false), TextMember("facebookName", 200, false),
               AppVersion()},
              DeviceFacts()),
         bind(&_accounts, &AccountRules::Login)},
        {"/User/setName", true, true,
         Join({UserId(), NameMember("name", kPlayerNameMax), AppVersion()}, social),
         bind(&_accounts, &AccountRules::SetName)},
        {"/User/setAvatar", true, true,
         Join({UserId(), IntMember("avatar", 0, 1000), AppVersion()}, social),
         bind(&_accounts, &AccountRules::SetAvatar)},
        {"/User/deleteAccount",
         true,
         false,
         {TextMember("deviceId", 128), TextMember("facebookId", 64, true, 1)},
         bind(&_accounts, &AccountRules::DeleteAccount)},
        {"/User/rewardAdsComplete", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_bonuses, &BonusRules::RewardAdsComplete)},
        {"/User/collectDailyLevelBonus", true, true,
         Join({UserId(), Platform(), AppVersion()}, social),
         bind(&_bonuses, &BonusRules::CollectDailyLevelBonus)},
        {"/User/collectCalendarBonus", true, true,
         Join({UserId(), Platform(), IntMember("day", 0, kI32), AppVersion()}, social),
         bind(&_bonuses, &BonusRules::CollectCalendarBonus)},
        {"/User/collectWheelBonus", true, true,
         Join({UserId(), Platform(), IntMember("win", 0, 7), AppVersion()}, social),
         bind(&_bonuses, &BonusRules::CollectWheelBonus)},
        {"/Game/startGame", true, true,
         Join({UserId(), IntMember("themeId", 0, kI32), IntMember("cardCount", 1, 1000),
               IntMember("autoDaubCount", 0, 1000), AppVersion()},
              social),
         bind(&_rounds, &RoundRules::StartGame)},
        {"/Game/finishGame", true, true, Join(report, social),
         bind(&_rounds, &RoundRules::FinishGame)},
        {"/Game/finishTutorial", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_rounds, &RoundRules::FinishTutorial)},
        {"/Shop/processPurchase", true, true,
         Join({TextMember("productId", 100, true, 1),
               UserId(),
               TextMember("bundleId", 128),
               TextMember("deviceId", 128),
               AppVersion(),
               TextMember("offerId", 100, false),
               TextMember("platform", 32, false),
               {"receipt", MemberKind::Object, false, 0, 0},
               {"isSandbox", MemberKind::Bool, false, 0, 0},
               IntMember("tournamentId", 0, kI32, false),
               IntMember("win", 0, 7, false)},
              social),
         bind(&_shop, &ShopRules::ProcessPurchase)},
        {"/Tournament/getTournamentData", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_tournaments, &TournamentRules::GetTournamentData)},
        {"/Tournament/startTournament", true, true,
         Join({UserId(), IntMember("themeId", 0, kI32), IntMember("cardCount", 1, 1000),
               AppVersion()},
              social),
         bind(&_tournaments, &TournamentRules::StartTournament)},
        {"/Tournament/finishTournament", true, true,
         Join(report, std::vector<MemberSpec>{IntMember("tournamentId", 0, kI32)}, social),
         bind(&_tournaments, &TournamentRules::FinishTournament)},
        {"/Tournament/getWorldRank", false, false,
         Join(rankPage, std::vector<MemberSpec>{AppVersion()}),
         bind(&_tournaments, &TournamentRules::GetWorldRank)},
        {"/Tournament/getFriendsRank", true, true,
         Join(rankPage, std::vector<MemberSpec>{UserId(), AppVersion()}, social),
         bind(&_tournaments, &TournamentRules::GetFriendsRank)},
        {"/Tournament/collectTournamentReward", true, true,
         Join({UserId(), IntMember("rewardId", 0, kI32), AppVersion()}, social),
         bind(&_tournaments, &TournamentRules::CollectTournamentReward)},
        {"/Social/getInbox", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_social, &SocialRules::GetInbox)},
        {"/Social/sendGift", true, true,
         Join({UserId(), TextMember("targetId", 64, true, 1), AppVersion()}, social),
         bind(&_social, &SocialRules::SendGift)},
        {"/Social/collectGift", true, true,
         Join({UserId(), IntMember("inboxId", 1, kI32), AppVersion()}, social),
         bind(&_social, &SocialRules::CollectGift)},
        {"/Social/acceptInvite", true, true,
         Join({UserId(), IntMember("inviteUserId", 1, kI32), AppVersion()}, social),
         bind(&_social, &SocialRules::AcceptInvite)},
        {"/Social/getShortLink", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_social, &SocialRules::GetShortLink)},
        // Links reach a game before it has signed in: no session.
        {"/Social/resolveShortLink",
         false,
         false,
         {TextMember("code", SHORT_CODE_LENGTH, true, 1), AppVersion()},
         bind(&_social, &SocialRules::ResolveShortLink)},
        {"/Social/getInboxCount", true, true, Join({UserId(), AppVersion()}, social),
         bind(&_accounts, &AccountRules::GetInboxCount)},
    };
    // Has to come before the index is built, since Find sees only indexed paths. Without the dev
    // flag the path is unknown, and Find returns nullptr for it.
    if (ctx.dev)
        _endpoints.push_back({"/Dev/endTournament",
                              false,
                              false,
                              {IntMember("pause", 0, 1, false)},
                              bind(&_tournaments, &TournamentRules::EndTournament)});
    // Maps each path to its position, so "/User/checkUpdate" gives 0 and "/User/login" gives 1. If
    // a path were listed twice, the later row would win.
    for (size_t i = 0; i < _endpoints.size(); ++i) _byPath[_endpoints[i].path] = i;
}

// The match is exact, including case, so "/user/login" finds nothing. The pointer leads into
// _endpoints and stays good as long as the service does.
const Endpoint* GameService::Find(const std::string& path) const {
    auto it = _byPath.find(path);
    return it == _byPath.end() ? nullptr : &_endpoints[it->second];
}

// Reads the clock on each call, so a session is judged at the time of the request. A failure comes
// back to the caller as Sessions reports it. Whatever the result, EndRequest should follow,
// because the check can leave a transaction held open.
Result<int64_t> GameService::Authenticate(const std::string& token) const {
    return Sessions::Authenticate(_ctx.storage, token, _ctx.clock.Now());
}

// Belongs after refused requests as well as answered ones, since a refusal may come before any
// rule has taken over the transaction.
void GameService::EndRequest() const {
    _ctx.storage.Release();
}

}  // namespace quill::server
