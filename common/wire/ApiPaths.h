/*
 * Names the path of each request kind as a compile-time string, which the builders declared in
 * Requests.h put into ApiRequest::path. A path is a group such as Game or Shop followed by an
 * action, and it starts with a slash, so a base URL that also ends in one would give a double
 * slash. The constants have internal linkage, so several source files can include them without
 * link clashes.
 */
#pragma once
// The game server's endpoints, appended to the server base URL.

namespace quill::api {

constexpr const char* CHECK_UPDATE = "/User/checkUpdate";
constexpr const char* LOGIN = "/User/login";
constexpr const char* SET_NAME = "/User/setName";
constexpr const char* SET_AVATAR = "/User/setAvatar";
constexpr const char* DELETE_ACCOUNT = "/User/deleteAccount";
constexpr const char* REWARD_ADS_COMPLETE = "/User/rewardAdsComplete";
constexpr const char* COLLECT_DAILY_LEVEL_BONUS = "/User/collectDailyLevelBonus";
constexpr const char* COLLECT_CALENDAR_BONUS = "/User/collectCalendarBonus";
constexpr const char* COLLECT_WHEEL_BONUS = "/User/collectWheelBonus";
constexpr const char* START_GAME = "/Game/startGame";
constexpr const char* FINISH_GAME = "/Game/finishGame";
constexpr const char* FINISH_TUTORIAL = "/Game/finishTutorial";
// Six builders share this path, for coin and cash purchases alike; they differ only in the body's
// members, such as offerId, tournamentId, win or receipt.
constexpr const char* PROCESS_PURCHASE = "/Shop/processPurchase";
constexpr const char* GET_TOURNAMENT_DATA = "/Tournament/getTournamentData";
constexpr const char* START_TOURNAMENT = "/Tournament/startTournament";
constexpr const char* FINISH_TOURNAMENT = "/Tournament/finishTournament";
constexpr const char* GET_WORLD_RANK = "/Tournament/getWorldRank";
constexpr const char* GET_FRIENDS_RANK = "/Tournament/getFriendsRank";
constexpr const char* COLLECT_TOURNAMENT_REWARD = "/Tournament/collectTournamentReward";
constexpr const char* GET_INBOX = "/Social/getInbox";
constexpr const char* GET_INBOX_COUNT = "/Social/getInboxCount";
constexpr const char* SEND_GIFT = "/Social/sendGift";
constexpr const char* COLLECT_GIFT = "/Social/collectGift";
constexpr const char* ACCEPT_INVITE = "/Social/acceptInvite";
constexpr const char* GET_SHORT_LINK = "/Social/getShortLink";
constexpr const char* RESOLVE_SHORT_LINK = "/Social/resolveShortLink";

// Every request waits this long, in seconds.
constexpr int REQUEST_TIMEOUT = 15;

}  // namespace quill::api
