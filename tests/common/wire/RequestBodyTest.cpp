// The exact body of every request: its JSON text and the `params` value.
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "common/wire/PurchaseReceipt.h"
#include "common/wire/Requests.h"

namespace quill::api {
namespace {

// The context most rows are built from. Its values appear literally in EXPECTED, in the JSON and
// again inside the Base64, so changing one here means redoing both texts of the rows that carry
// it. No Facebook token is set, and no platform either: the "Google" in the expected bodies does
// not come from this function.
RequestContext Guest() {
    RequestContext ctx;
    // Normalizing drops the dash and lowers the letters, "3F2A-9C" to "3f2a9c", which is the form
    // the bodies must show.
    ctx.deviceId = NormalizeDeviceId("3F2A-9C");
    ctx.appVersion = "1.0.2";
    ctx.deviceModel = "Pixel 7";
    ctx.osVersion = "Android 14";
    ctx.language = "Korean";
    ctx.country = "KR";
    ctx.bundleId = "com.lumenfold.bingo";
    // The user id is text and goes out in quotes, unlike numeric members such as inviteUserId or
    // rewardId.
    ctx.userId = "1001";
    return ctx;
}

// The guest context plus a token, so a difference between the two inbox rows can come from the
// token alone. The token must appear in the login, getInbox, sendGift and collectGift bodies, but
// not in those of getInboxCount and deleteAccount, which are built from this same context.
RequestContext Facebook() {
    RequestContext ctx = Guest();
    ctx.facebookToken = "EAAB";
    return ctx;
}

// One report shared by FinishGame and FinishTournament. usedTicket is left unset on purpose of
// coverage: both bodies still carry "usedTicket":0, so a count that was not filled in is sent as
// zero and not left out.
RoundReport Report() {
    RoundReport r;
    r.themeId = 10020;
    r.cardCount = 4;
    r.bingoCount = 2;
    r.daubCount = 37;
    r.earnExp = 120;
    r.earnCoin = 300;
    r.earnTicket = 12;
    r.earnKey = 1;
    // A negative value has to reach the JSON as the number -1, without being clamped or dropped.
    r.earnCollection = -1;
    r.usedKey = 3;
    // The six item counts run from 1 to 6 without a repeat, so a builder that swapped two of them
    // would give a different body.
    r.usedItemCoin = 1;
    r.usedItemChest = 2;
    r.usedItemSingleDaub = 3;
    r.usedItemDoubleDaub = 4;
    r.usedItemBomb = 5;
    r.usedItemInstantBingo = 6;
    r.autoDaubCount = 2;
    return r;
}

// A receipt in the shape the cash purchases send: `json` is already an object here, not an escaped
// text. The product inside stays coin_1 even where the purchase names bundle_1 or another product,
// which shows that the builder passes the receipt on unchanged.
OrderedJson Receipt() {
    // Member order must survive parsing, because the bodies are compared as text and not as JSON
    // values.
    return OrderedJson::parse(
        R"({"json":{"orderId":"GPA.1","productId":"coin_1"},"signature":"c2ln"})");
}

// Maps a row name to a function that builds its request. Nothing is built until the test calls the
// function, so a failure there falls under the trace of its row. The map sorts by name, so the
// order written here does not matter, but the names must match those in EXPECTED exactly. A
// repeated name would be dropped by the map and show up as a size mismatch.
std::map<std::string, std::function<ApiRequest()>> Builders() {
    // Several arguments probe one rule. The id "ignored" must be absent from the guest login body.
    // The new name has quotes to be escaped and non-ASCII letters that stay as raw UTF-8. The
    // world rank asks for 88 - 1 = 87 and sends no userId, while the friends rank sends 88
    // together with the userId.
    return {
        {"CheckUpdate", [] { return CheckUpdate(Guest()); }},
        {"LoginGuest", [] { return Login(Guest(), LoginProvider::Guest, "ignored"); }},
        {"LoginFacebook", [] { return Login(Facebook(), LoginProvider::Facebook, "fb77"); }},
        {"LoginFacebookNamed",
         [] { return Login(Facebook(), LoginProvider::Facebook, "fb77", "Ann Lee"); }},
        {"SetName", [] { return SetName(Guest(), "Quíll \"名\""); }},
        {"SetAvatar", [] { return SetAvatar(Guest(), 5); }},
        {"DeleteAccount", [] { return DeleteAccount(Facebook(), "fb77"); }},
        {"RewardAdsComplete", [] { return RewardAdsComplete(Guest()); }},
        {"CollectDailyLevelBonus", [] { return CollectDailyLevelBonus(Guest()); }},
        {"CollectCalendarBonus", [] { return CollectCalendarBonus(Guest(), 6); }},
        {"CollectWheelBonus", [] { return CollectWheelBonus(Guest(), 3); }},
        {"StartGame", [] { return StartGame(Guest(), 10020, 4, 2); }},
        {"FinishGame", [] { return FinishGame(Guest(), Report()); }},
        {"FinishTutorial", [] { return FinishTutorial(Guest()); }},
        {"CoinPurchase", [] { return CoinPurchase(Guest(), "coin_1"); }},
        {"ComboCoinPurchase", [] { return ComboCoinPurchase(Guest(), "combo_1", "off_2"); }},
        {"CashPurchase", [] { return CashPurchase(Guest(), "coin_1", Receipt()); }},
        {"OfferCashPurchase",
         [] { return OfferCashPurchase(Guest(), "bundle_1", "off_9", Receipt()); }},
        {"TournamentCashPurchase",
         [] {
             // The 88 becomes tournamentId, placed after appVersion and before platform. The
             // receipt follows the platform, and isSandbox closes the body as false although no
             // argument sets it.
             return TournamentCashPurchase(Guest(), "com.lumenfold.bingo.iap.tournament", 88,
                                           Receipt());
         }},
        {"SuperWheelCashPurchase",
         [] {
             // The 7 becomes "win", placed after platform and before the receipt, a different spot
             // from the tournament purchase's extra member.
             return SuperWheelCashPurchase(Guest(), "com.lumenfold.bingo.iap.superwheel", 7,
                                           Receipt());
         }},
        {"GetTournamentData", [] { return GetTournamentData(Guest()); }},
        {"StartTournament", [] { return StartTournament(Guest(), 20010, 3); }},
        {"FinishTournament", [] { return FinishTournament(Guest(), Report(), 88); }},
        {"GetWorldRank", [] { return GetWorldRank(Guest(), 88 - 1, 0); }},
        {"GetFriendsRank", [] { return GetFriendsRank(Guest(), 88, 20); }},
        {"CollectTournamentReward", [] { return CollectTournamentReward(Guest(), 14); }},
        {"GetInboxGuest", [] { return GetInbox(Guest()); }},
        {"GetInboxFacebook", [] { return GetInbox(Facebook()); }},
        {"GetInboxCount", [] { return GetInboxCount(Facebook()); }},
        {"SendGift", [] { return SendGift(Facebook(), "fb55"); }},
        {"CollectGift", [] { return CollectGift(Facebook(), 31); }},
        {"AcceptInvite", [] { return AcceptInvite(Guest(), 1200); }},
    };
}

// One row of the table: plain pointers to string literals, which live as long as the program, so
// nothing is owned or freed.
struct Expected {
    // Key into Builders() and label of the failure trace. It names a case, not an endpoint: the
    // three login rows share one path.
    const char* name;
    const char* path;
    // The exact text, with member order, spacing and escapes all significant.
    const char* json;
    // Standard Base64, with padding, of the UTF-8 bytes of `json`. Three bytes give four
    // characters, so the opening {"u becomes eyJ1. The DeleteAccount text has 41 bytes, thus 14
    // groups, 56 characters and one "=" at the end.
    const char* params;
};

// Adjacent literals join into one string, so the line breaks inside a row mean nothing, but a
// space before a break does, as in "Pixel " followed by "7". The six shop rows share
// /Shop/processPurchase and differ just in their members: offerId comes straight after productId
// where there is one, and CoinPurchase alone sends no platform. FinishTournament is the FinishGame
// body with tournamentId added after appVersion. DeleteAccount sends neither userId nor
// appVersion.
const Expected EXPECTED[] = {
    {"CheckUpdate", "/User/checkUpdate",
     "{\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"deviceModel\":\"Pixel "
     "7\",\"platform\":\"Google\",\"osVersion\":\"Android "
     "14\",\"language\":\"Korean\",\"country\":\"KR\",\"bundleId\":\"com.lumenfold.bingo\"}",
     "eyJkZXZpY2VJZCI6IjNmMmE5YyIsImFwcFZlcnNpb24iOiIxLjAuMiIsImRldmljZU1vZGVsIjoiUGl4ZWwgNyIsInBsY"
     "XRmb3JtIjoiR29vZ2xlIiwib3NWZXJzaW9uIjoiQW5kcm9pZCAxNCIsImxhbmd1YWdlIjoiS29yZWFuIiwiY291bnRyeS"
     "I6IktSIiwiYnVuZGxlSWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvIn0="},
    {"LoginGuest", "/User/login",
     "{\"deviceId\":\"3f2a9c\",\"provider\":\"Guest\",\"appVersion\":\"1.0.2\",\"deviceModel\":"
     "\"Pixel 7\",\"platform\":\"Google\",\"osVersion\":\"Android "
     "14\",\"language\":\"Korean\",\"country\":\"KR\",\"bundleId\":\"com.lumenfold.bingo\"}",
     "eyJkZXZpY2VJZCI6IjNmMmE5YyIsInByb3ZpZGVyIjoiR3Vlc3QiLCJhcHBWZXJzaW9uIjoiMS4wLjIiLCJkZXZpY2VNb"
     "2RlbCI6IlBpeGVsIDciLCJwbGF0Zm9ybSI6Ikdvb2dsZSIsIm9zVmVyc2lvbiI6IkFuZHJvaWQgMTQiLCJsYW5ndWFnZS"
     "I6IktvcmVhbiIsImNvdW50cnkiOiJLUiIsImJ1bmRsZUlkIjoiY29tLmx1bWVuZm9sZC5iaW5nbyJ9"},
    {"LoginFacebook", "/User/login",
     "{\"deviceId\":\"3f2a9c\",\"provider\":\"Facebook\",\"facebookId\":\"fb77\",\"facebookToken\":"
     "\"EAAB\",\"appVersion\":\"1.0.2\",\"deviceModel\":\"Pixel "
     "7\",\"platform\":\"Google\",\"osVersion\":\"Android "
     "14\",\"language\":\"Korean\",\"country\":\"KR\",\"bundleId\":\"com.lumenfold.bingo\"}",
     "eyJkZXZpY2VJZCI6IjNmMmE5YyIsInByb3ZpZGVyIjoiRmFjZWJvb2siLCJmYWNlYm9va0lkIjoiZmI3NyIsImZhY2Vib"
     "29rVG9rZW4iOiJFQUFCIiwiYXBwVmVyc2lvbiI6IjEuMC4yIiwiZGV2aWNlTW9kZWwiOiJQaXhlbCA3IiwicGxhdGZvcm"
     "0iOiJHb29nbGUiLCJvc1ZlcnNpb24iOiJBbmRyb2lkIDE0IiwibGFuZ3VhZ2UiOiJLb3JlYW4iLCJjb3VudHJ5IjoiS1I"
     "iLCJidW5kbGVJZCI6ImNvbS5sdW1lbmZvbGQuYmluZ28ifQ=="},
    {"LoginFacebookNamed", "/User/login",
     "{\"deviceId\":\"3f2a9c\",\"provider\":\"Facebook\",\"facebookId\":\"fb77\",\"facebookToken\":"
     "\"EAAB\",\"facebookName\":\"Ann Lee\",\"appVersion\":\"1.0.2\",\"deviceModel\":\"Pixel "
     "7\",\"platform\":\"Google\",\"osVersion\":\"Android "
     "14\",\"language\":\"Korean\",\"country\":\"KR\",\"bundleId\":\"com.lumenfold.bingo\"}",
     "eyJkZXZpY2VJZCI6IjNmMmE5YyIsInByb3ZpZGVyIjoiRmFjZWJvb2siLCJmYWNlYm9va0lkIjoiZmI3NyIsImZhY2Vib"
     "29rVG9rZW4iOiJFQUFCIiwiZmFjZWJvb2tOYW1lIjoiQW5uIExlZSIsImFwcFZlcnNpb24iOiIxLjAuMiIsImRldmljZU"
     "1vZGVsIjoiUGl4ZWwgNyIsInBsYXRmb3JtIjoiR29vZ2xlIiwib3NWZXJzaW9uIjoiQW5kcm9pZCAxNCIsImxhbmd1YWd"
     "lIjoiS29yZWFuIiwiY291bnRyeSI6IktSIiwiYnVuZGxlSWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvIn0="},
    {"SetName", "/User/setName",
     "{\"userId\":\"1001\",\"name\":\"Quíll \\\"名\\\"\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwibmFtZSI6IlF1w61sbCBcIuWQjVwiIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"SetAvatar", "/User/setAvatar", "{\"userId\":\"1001\",\"avatar\":5,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXZhdGFyIjo1LCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"DeleteAccount", "/User/deleteAccount", "{\"deviceId\":\"3f2a9c\",\"facebookId\":\"fb77\"}",
     "eyJkZXZpY2VJZCI6IjNmMmE5YyIsImZhY2Vib29rSWQiOiJmYjc3In0="},
    {"RewardAdsComplete", "/User/rewardAdsComplete",
     "{\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"CollectDailyLevelBonus", "/User/collectDailyLevelBonus",
     "{\"userId\":\"1001\",\"platform\":\"Google\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwicGxhdGZvcm0iOiJHb29nbGUiLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"CollectCalendarBonus", "/User/collectCalendarBonus",
     "{\"userId\":\"1001\",\"platform\":\"Google\",\"day\":6,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwicGxhdGZvcm0iOiJHb29nbGUiLCJkYXkiOjYsImFwcFZlcnNpb24iOiIxLjAuMiJ9"},
    {"CollectWheelBonus", "/User/collectWheelBonus",
     "{\"userId\":\"1001\",\"platform\":\"Google\",\"win\":3,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwicGxhdGZvcm0iOiJHb29nbGUiLCJ3aW4iOjMsImFwcFZlcnNpb24iOiIxLjAuMiJ9"},
    {"StartGame", "/Game/startGame",
     "{\"userId\":\"1001\",\"themeId\":10020,\"cardCount\":4,\"autoDaubCount\":2,\"appVersion\":"
     "\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwidGhlbWVJZCI6MTAwMjAsImNhcmRDb3VudCI6NCwiYXV0b0RhdWJDb3VudCI6MiwiYXBwV"
     "mVyc2lvbiI6IjEuMC4yIn0="},
    {"FinishGame", "/Game/finishGame",
     "{\"userId\":\"1001\",\"themeId\":10020,\"cardCount\":4,\"bingoCount\":2,\"daubCount\":37,"
     "\"earnExp\":120,\"earnCoin\":300,\"earnTicket\":12,\"earnKey\":1,\"earnCollection\":-1,"
     "\"usedTicket\":0,\"usedKey\":3,\"usedItemCoin\":1,\"usedItemChest\":2,\"usedItemSingleDaub\":"
     "3,\"usedItemDoubleDaub\":4,\"usedItemBomb\":5,\"usedItemInstantBingo\":6,\"autoDaubCount\":2,"
     "\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwidGhlbWVJZCI6MTAwMjAsImNhcmRDb3VudCI6NCwiYmluZ29Db3VudCI6MiwiZGF1YkNvd"
     "W50IjozNywiZWFybkV4cCI6MTIwLCJlYXJuQ29pbiI6MzAwLCJlYXJuVGlja2V0IjoxMiwiZWFybktleSI6MSwiZWFybk"
     "NvbGxlY3Rpb24iOi0xLCJ1c2VkVGlja2V0IjowLCJ1c2VkS2V5IjozLCJ1c2VkSXRlbUNvaW4iOjEsInVzZWRJdGVtQ2h"
     "lc3QiOjIsInVzZWRJdGVtU2luZ2xlRGF1YiI6MywidXNlZEl0ZW1Eb3VibGVEYXViIjo0LCJ1c2VkSXRlbUJvbWIiOjUs"
     "InVzZWRJdGVtSW5zdGFudEJpbmdvIjo2LCJhdXRvRGF1YkNvdW50IjoyLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"FinishTutorial", "/Game/finishTutorial", "{\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"CoinPurchase", "/Shop/processPurchase",
     "{\"productId\":\"coin_1\",\"userId\":\"1001\",\"bundleId\":\"com.lumenfold.bingo\","
     "\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\"}",
     "eyJwcm9kdWN0SWQiOiJjb2luXzEiLCJ1c2VySWQiOiIxMDAxIiwiYnVuZGxlSWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvI"
     "iwiZGV2aWNlSWQiOiIzZjJhOWMiLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"ComboCoinPurchase", "/Shop/processPurchase",
     "{\"productId\":\"combo_1\",\"offerId\":\"off_2\",\"userId\":\"1001\",\"bundleId\":\"com."
     "lumenfold.bingo\",\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"platform\":\"Google\"}",
     "eyJwcm9kdWN0SWQiOiJjb21ib18xIiwib2ZmZXJJZCI6Im9mZl8yIiwidXNlcklkIjoiMTAwMSIsImJ1bmRsZUlkIjoiY"
     "29tLmx1bWVuZm9sZC5iaW5nbyIsImRldmljZUlkIjoiM2YyYTljIiwiYXBwVmVyc2lvbiI6IjEuMC4yIiwicGxhdGZvcm"
     "0iOiJHb29nbGUifQ=="},
    {"CashPurchase", "/Shop/processPurchase",
     "{\"productId\":\"coin_1\",\"userId\":\"1001\",\"bundleId\":\"com.lumenfold.bingo\","
     "\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"platform\":\"Google\",\"receipt\":{"
     "\"json\":{\"orderId\":\"GPA.1\",\"productId\":\"coin_1\"},\"signature\":\"c2ln\"},"
     "\"isSandbox\":false}",
     "eyJwcm9kdWN0SWQiOiJjb2luXzEiLCJ1c2VySWQiOiIxMDAxIiwiYnVuZGxlSWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvI"
     "iwiZGV2aWNlSWQiOiIzZjJhOWMiLCJhcHBWZXJzaW9uIjoiMS4wLjIiLCJwbGF0Zm9ybSI6Ikdvb2dsZSIsInJlY2VpcH"
     "QiOnsianNvbiI6eyJvcmRlcklkIjoiR1BBLjEiLCJwcm9kdWN0SWQiOiJjb2luXzEifSwic2lnbmF0dXJlIjoiYzJsbiJ"
     "9LCJpc1NhbmRib3giOmZhbHNlfQ=="},
    {"OfferCashPurchase", "/Shop/processPurchase",
     "{\"productId\":\"bundle_1\",\"offerId\":\"off_9\",\"userId\":\"1001\",\"bundleId\":\"com."
     "lumenfold.bingo\",\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"platform\":\"Google\","
     "\"receipt\":{\"json\":{\"orderId\":\"GPA.1\",\"productId\":\"coin_1\"},\"signature\":"
     "\"c2ln\"},\"isSandbox\":false}",
     "eyJwcm9kdWN0SWQiOiJidW5kbGVfMSIsIm9mZmVySWQiOiJvZmZfOSIsInVzZXJJZCI6IjEwMDEiLCJidW5kbGVJZCI6I"
     "mNvbS5sdW1lbmZvbGQuYmluZ28iLCJkZXZpY2VJZCI6IjNmMmE5YyIsImFwcFZlcnNpb24iOiIxLjAuMiIsInBsYXRmb3"
     "JtIjoiR29vZ2xlIiwicmVjZWlwdCI6eyJqc29uIjp7Im9yZGVySWQiOiJHUEEuMSIsInByb2R1Y3RJZCI6ImNvaW5fMSJ"
     "9LCJzaWduYXR1cmUiOiJjMmxuIn0sImlzU2FuZGJveCI6ZmFsc2V9"},
    {"TournamentCashPurchase", "/Shop/processPurchase",
     "{\"productId\":\"com.lumenfold.bingo.iap.tournament\",\"userId\":\"1001\",\"bundleId\":\"com."
     "lumenfold.bingo\",\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"tournamentId\":88,"
     "\"platform\":\"Google\",\"receipt\":{\"json\":{\"orderId\":\"GPA.1\",\"productId\":\"coin_"
     "1\"},\"signature\":\"c2ln\"},\"isSandbox\":false}",
     "eyJwcm9kdWN0SWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvLmlhcC50b3VybmFtZW50IiwidXNlcklkIjoiMTAwMSIsImJ1b"
     "mRsZUlkIjoiY29tLmx1bWVuZm9sZC5iaW5nbyIsImRldmljZUlkIjoiM2YyYTljIiwiYXBwVmVyc2lvbiI6IjEuMC4yIi"
     "widG91cm5hbWVudElkIjo4OCwicGxhdGZvcm0iOiJHb29nbGUiLCJyZWNlaXB0Ijp7Impzb24iOnsib3JkZXJJZCI6Ikd"
     "QQS4xIiwicHJvZHVjdElkIjoiY29pbl8xIn0sInNpZ25hdHVyZSI6ImMybG4ifSwiaXNTYW5kYm94IjpmYWxzZX0="},
    {"SuperWheelCashPurchase", "/Shop/processPurchase",
     "{\"productId\":\"com.lumenfold.bingo.iap.superwheel\",\"userId\":\"1001\",\"bundleId\":\"com."
     "lumenfold.bingo\",\"deviceId\":\"3f2a9c\",\"appVersion\":\"1.0.2\",\"platform\":\"Google\","
     "\"win\":7,\"receipt\":{\"json\":{\"orderId\":\"GPA.1\",\"productId\":\"coin_1\"},"
     "\"signature\":\"c2ln\"},\"isSandbox\":false}",
     "eyJwcm9kdWN0SWQiOiJjb20ubHVtZW5mb2xkLmJpbmdvLmlhcC5zdXBlcndoZWVsIiwidXNlcklkIjoiMTAwMSIsImJ1b"
     "mRsZUlkIjoiY29tLmx1bWVuZm9sZC5iaW5nbyIsImRldmljZUlkIjoiM2YyYTljIiwiYXBwVmVyc2lvbiI6IjEuMC4yIi"
     "wicGxhdGZvcm0iOiJHb29nbGUiLCJ3aW4iOjcsInJlY2VpcHQiOnsianNvbiI6eyJvcmRlcklkIjoiR1BBLjEiLCJwcm9"
     "kdWN0SWQiOiJjb2luXzEifSwic2lnbmF0dXJlIjoiYzJsbiJ9LCJpc1NhbmRib3giOmZhbHNlfQ=="},
    {"GetTournamentData", "/Tournament/getTournamentData",
     "{\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"StartTournament", "/Tournament/startTournament",
     "{\"userId\":\"1001\",\"themeId\":20010,\"cardCount\":3,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwidGhlbWVJZCI6MjAwMTAsImNhcmRDb3VudCI6MywiYXBwVmVyc2lvbiI6IjEuMC4yIn0"
     "="},
    {"FinishTournament", "/Tournament/finishTournament",
     "{\"userId\":\"1001\",\"themeId\":10020,\"cardCount\":4,\"bingoCount\":2,\"daubCount\":37,"
     "\"earnExp\":120,\"earnCoin\":300,\"earnTicket\":12,\"earnKey\":1,\"earnCollection\":-1,"
     "\"usedTicket\":0,\"usedKey\":3,\"usedItemCoin\":1,\"usedItemChest\":2,\"usedItemSingleDaub\":"
     "3,\"usedItemDoubleDaub\":4,\"usedItemBomb\":5,\"usedItemInstantBingo\":6,\"autoDaubCount\":2,"
     "\"appVersion\":\"1.0.2\",\"tournamentId\":88}",
     "eyJ1c2VySWQiOiIxMDAxIiwidGhlbWVJZCI6MTAwMjAsImNhcmRDb3VudCI6NCwiYmluZ29Db3VudCI6MiwiZGF1YkNvd"
     "W50IjozNywiZWFybkV4cCI6MTIwLCJlYXJuQ29pbiI6MzAwLCJlYXJuVGlja2V0IjoxMiwiZWFybktleSI6MSwiZWFybk"
     "NvbGxlY3Rpb24iOi0xLCJ1c2VkVGlja2V0IjowLCJ1c2VkS2V5IjozLCJ1c2VkSXRlbUNvaW4iOjEsInVzZWRJdGVtQ2h"
     "lc3QiOjIsInVzZWRJdGVtU2luZ2xlRGF1YiI6MywidXNlZEl0ZW1Eb3VibGVEYXViIjo0LCJ1c2VkSXRlbUJvbWIiOjUs"
     "InVzZWRJdGVtSW5zdGFudEJpbmdvIjo2LCJhdXRvRGF1YkNvdW50IjoyLCJhcHBWZXJzaW9uIjoiMS4wLjIiLCJ0b3Vyb"
     "mFtZW50SWQiOjg4fQ=="},
    {"GetWorldRank", "/Tournament/getWorldRank",
     "{\"tournamentId\":87,\"begin\":0,\"appVersion\":\"1.0.2\"}",
     "eyJ0b3VybmFtZW50SWQiOjg3LCJiZWdpbiI6MCwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"GetFriendsRank", "/Tournament/getFriendsRank",
     "{\"tournamentId\":88,\"begin\":20,\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ0b3VybmFtZW50SWQiOjg4LCJiZWdpbiI6MjAsInVzZXJJZCI6IjEwMDEiLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ="
     "="},
    {"CollectTournamentReward", "/Tournament/collectTournamentReward",
     "{\"userId\":\"1001\",\"rewardId\":14,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwicmV3YXJkSWQiOjE0LCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"GetInboxGuest", "/Social/getInbox", "{\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"GetInboxFacebook", "/Social/getInbox",
     "{\"userId\":\"1001\",\"facebookToken\":\"EAAB\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiZmFjZWJvb2tUb2tlbiI6IkVBQUIiLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
    {"GetInboxCount", "/Social/getInboxCount", "{\"userId\":\"1001\",\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiYXBwVmVyc2lvbiI6IjEuMC4yIn0="},
    {"SendGift", "/Social/sendGift",
     "{\"userId\":\"1001\",\"facebookToken\":\"EAAB\",\"targetId\":\"fb55\",\"appVersion\":\"1.0."
     "2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiZmFjZWJvb2tUb2tlbiI6IkVBQUIiLCJ0YXJnZXRJZCI6ImZiNTUiLCJhcHBWZXJzaW9uI"
     "joiMS4wLjIifQ=="},
    {"CollectGift", "/Social/collectGift",
     "{\"userId\":\"1001\",\"facebookToken\":\"EAAB\",\"inboxId\":31,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiZmFjZWJvb2tUb2tlbiI6IkVBQUIiLCJpbmJveElkIjozMSwiYXBwVmVyc2lvbiI6IjEuM"
     "C4yIn0="},
    {"AcceptInvite", "/Social/acceptInvite",
     "{\"userId\":\"1001\",\"inviteUserId\":1200,\"appVersion\":\"1.0.2\"}",
     "eyJ1c2VySWQiOiIxMDAxIiwiaW52aXRlVXNlcklkIjoxMjAwLCJhcHBWZXJzaW9uIjoiMS4wLjIifQ=="},
};

// Walks the expected rows, builds the request of the same name and compares path, JSON text and
// encoded value separately, so a failure tells whether the address, the members or the encoding is
// off. A new endpoint needs an entry in both tables.
TEST(RequestBodies, EveryEndpointSendsItsMembersInOrder) {
    auto builders = Builders();
    // The loop starts from EXPECTED, so a builder without a row would be passed over in silence.
    // Equal sizes, together with the lookup of each row, close that gap.
    EXPECT_EQ(builders.size(), std::size(EXPECTED));
    for (const auto& e : EXPECTED) {
        // Adds the row name to failures below, which would otherwise all point at the same few
        // lines.
        SCOPED_TRACE(e.name);
        auto it = builders.find(e.name);
        // Stops the test here because calling through end() would be undefined. The comparisons
        // further down use EXPECT, so one wrong row does not hide the others.
        ASSERT_NE(it, builders.end());
        ApiRequest request = it->second();
        EXPECT_EQ(request.path, e.path);
        // Compared as text and not parsed first: two bodies with equal members in another order
        // count as different.
        EXPECT_EQ(request.JsonText(), e.json);
        // Checked against its own stored text and not against an encoding of JsonText(), so an
        // error in the encoder cannot cancel itself out.
        EXPECT_EQ(request.Params(), e.params);
    }
}

// Follows a receipt through its three layers: the outer text holds Payload as text, and that holds
// `json` as text again. The result must have the inner purchase opened into a real object, ready
// to be sent as the receipt of a cash purchase.
TEST(PurchaseReceipt, StoreTextBecomesThePayloadObject) {
    // The store's text: the payload and its json member are escaped JSON texts.
    const std::string purchase = R"({"orderId":"GPA.1","productId":"coin_1","purchaseTime":17})";
    // `purchase` is a string, so it is stored as a JSON string value and not as a nested object.
    // The signature contains "/", "+" and "=", which must come through untouched.
    OrderedJson payload = {{"json", purchase}, {"signature", "c2ln/+=="}};
    // Dumping the payload into a member escapes it a second time: a quote in the purchase is \" in
    // the payload text and \\\" in the receipt text. The converter therefore has to parse once per
    // layer.
    OrderedJson receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", "GPA.1"}, {"Payload", payload.dump()}};
    // Store and TransactionID are dropped on the way; the result keeps just `json` and
    // `signature`.
    auto result = ReceiptFromStoreText(receipt.dump());
    ASSERT_TRUE(result) << result.Error();
    // Member order is preserved and purchaseTime stays the number 17. The comparison is again on
    // the dumped text, so a reordered object would fail.
    EXPECT_EQ(result.Value().dump(),
              R"({"json":{"orderId":"GPA.1","productId":"coin_1","purchaseTime":17},)"
              R"("signature":"c2ln/+=="})");

    // Text that is not JSON comes back as a failed result, which the caller can test, and not as
    // an exception.
    EXPECT_FALSE(ReceiptFromStoreText("not a receipt"));
    // Valid JSON is not enough: without a Payload member there is nothing to unwrap, and that is a
    // failure too, not an empty receipt.
    EXPECT_FALSE(ReceiptFromStoreText(R"({"Store":"GooglePlay"})"));
}

}  // namespace
}  // namespace quill::api
