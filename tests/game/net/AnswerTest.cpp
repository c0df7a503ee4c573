// The envelope check, the version comparison and what answers change in GameData.
#include <gtest/gtest.h>

#include "common/records/PrefKeys.h"
#include "common/wire/Version.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/net/Answers.h"

namespace quill::api {
namespace {

// The check goes from text to JSON object to result to status, and Stage names the first step that
// failed. The cases are in that order, and only a status of 0 gets through.
TEST(Envelope, StopsAtTheFirstFailingStep) {
    // No answer and an empty answer count as the same failure. An array is valid JSON but not an
    // object, so it stops at NotJson. A null result counts as missing, while a result of 7 is
    // present but has no status, so it gets one step further, to NotOk.
    const std::pair<std::optional<std::string>, AnswerStage> cases[] = {
        {std::nullopt, AnswerStage::NoText},
        {"", AnswerStage::NoText},
        {"<html>502</html>", AnswerStage::NotJson},
        {"[1,2]", AnswerStage::NotJson},
        {"{\"user\":{}}", AnswerStage::NoResult},
        {"{\"result\":null}", AnswerStage::NoResult},
        {"{\"result\":{}}", AnswerStage::NotOk},
        {"{\"result\":{\"status\":null}}", AnswerStage::NotOk},
        {"{\"result\":{\"status\":3,\"message\":\"no\"}}", AnswerStage::NotOk},
        {"{\"result\":7}", AnswerStage::NotOk},
        {"{\"result\":{\"status\":0}}", AnswerStage::Ok},
    };
    for (const auto& [text, stage] : cases) {
        EXPECT_EQ(ServerAnswer::Check(text).Stage(), stage) << text.value_or("(none)");
    }
}

// Has is true only for a member that can really be read, so a null member looks the same as a
// missing one.
TEST(Envelope, MembersOnlyWhenOkPresentAndNotNull) {
    auto ok = ServerAnswer::Check(R"({"result":{"status":0},"user":null,"inboxCount":4})");
    EXPECT_FALSE(ok.Has("user"));
    EXPECT_FALSE(ok.Has("missing"));
    EXPECT_EQ(ok.Read<int>("inboxCount"), 4);
    // The member is in the text, but a failed answer hides it. Code that asks Has first therefore
    // cannot take data from a refused request.
    auto failed = ServerAnswer::Check(R"({"result":{"status":1},"inboxCount":4})");
    EXPECT_FALSE(failed.Has("inboxCount"));
    EXPECT_EQ(DumpJson(MakeAnswer(0)), R"({"result":{"status":0,"message":""}})");
}

// Versions are compared part by part as numbers, so 1.2 is below 1.10. A part that is left out
// ranks below 0, which makes 1.0 lower than 1.0.0. Text that is not two to four plain numbers
// gives no result at all, not even "equal".
TEST(Version, MissingPartsAreLowerThanAnyNumber) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"1.0", "1.0.0", -1},
        {"1.0.0", "1.0", 1},
        {"1.0.0", "1.0.0.0", -1},
        {"1.2", "1.10", -1},
        {"2.0", "1.9.9.9", 1},
        {"1.0.3", "1.0.3", 0},
        {"0.9.1", "1.0", -1},
        {"1", "1.0", std::nullopt},
        {"1.0.0.0.0", "1.0", std::nullopt},
        {"1.a", "1.0", std::nullopt},
        {"1..0", "1.0", std::nullopt},
        {"", "1.0", std::nullopt},
        {"1.-1", "1.0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " " << c.b;
    EXPECT_TRUE(IsUpdateNeeded("1.0", "1.0.0"));
    EXPECT_FALSE(IsUpdateNeeded("1.0.0", "1.0.0"));
    // A single number cannot be compared, and no result means no update.
    EXPECT_FALSE(IsUpdateNeeded("1.0.0", "0"));  // the initial "0" is no version: no prompt
}

// Only room 10010 has a collection here although two normal rooms are listed. The collection tests
// below rely on that gap.
const char* LOGIN_ANSWER = R"({
  "result": {"status": 0, "message": ""},
  "config": {"updateVersion": "1.1.0", "isForceUpdate": true, "updateUrl": "https://store/x"},
  "user": {"userId": "1001", "name": "Ann", "level": 4, "coin": 900, "playSince": "2.01:00:00"},
  "collection": {"10010": [1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0]},
  "normalTheme": [{"id": 10010, "openLevel": 1}, {"id": 10020, "openLevel": 5}],
  "tournamentTheme": [{"id": 20010}],
  "shopProduct": [{"productId": "coin_1", "type": 1, "paymentMethod": 0, "price": 0.99}],
  "promotions": [{"promotionId": 3, "type": 1, "iconUrl": "i.png", "imageUrl": "m.png",
                  "bannerUrl": "b.png", "endTime": "2030-01-01T00:00:00Z"}],
  "bonusTime": {"calendarBonusDay": 6, "levelBonusTime": "2026-12-24T00:00:00Z"},
  "wheelBonus": [{"id": 1, "p": 500, "value": 10, "type": 2}, {"id": 2, "p": 1000, "value": 5, "type": 1}],
  "calendarBonus": {"weekly": [{"id": 7, "value": 3, "type": 5}], "monthly": []},
  "iapConsumable": ["coin_1", "coin_2"],
  "friends": [{"facebookId": "fb2", "name": "Bo", "level": 9, "canGift": true}],
  "sessionToken": "tok-123"
})";

// One answer fills the game data, while what the caller must still act on comes back in the
// outcome: the update prompt, the pictures to load and the consumable products.
TEST(LoginAnswer, FillsEveryRecordItCarries) {
    GameData data;
    auto out =
        ApplyLogin(ServerAnswer::Check(LOGIN_ANSWER), data, LoginProvider::Facebook, "1.0.9");
    ASSERT_TRUE(out.IsOk());
    // The app's 1.0.9 is below the server's 1.1.0, decided by the second part, 0 against 1.
    EXPECT_TRUE(out.update.updateNeeded);
    EXPECT_TRUE(out.update.isForceUpdate);
    EXPECT_EQ(out.update.updateUrl, "https://store/x");
    // The config in the answer has no such member, so the default of 30 stays.
    EXPECT_EQ(data.serverConfig.dailyBonusDefault, 30);
    EXPECT_EQ(data.user.name, "Ann");
    // The text "2.01:00:00" means 2 days and 1 hour: 2 * 24 + 1 = 49 hours.
    EXPECT_EQ(data.user.playSince, std::chrono::hours{49});
    // Counts the ones among the 16 places, here the first two.
    EXPECT_EQ(data.userCollection.GetCollectionCount(10010), 2);
    ASSERT_EQ(data.normalThemes.size(), 2u);
    EXPECT_EQ(data.normalThemes[1].openLevel, 5);
    EXPECT_EQ(data.tournamentThemes.at(0).id, 20010);
    EXPECT_FLOAT_EQ(data.shopProducts.at(0).price, 0.99f);
    ASSERT_TRUE(data.promotions);
    EXPECT_EQ(data.ComboPromotion()->promotionId, 3);
    // The pictures of a promotion are listed as icon, image, banner.
    EXPECT_EQ(out.picturesToPreload, (std::vector<std::string>{"i.png", "m.png", "b.png"}));
    EXPECT_EQ(data.bonusTime.calendarBonusDay, 6);
    // Index 1 is the second wheel entry, whose type 1 is Coin.
    EXPECT_EQ(data.dailyWheelData.at(1).type, ShopProductType::Coin);
    ASSERT_TRUE(data.dailyCalendarData);
    EXPECT_EQ(data.dailyCalendarData->weekly.at(0).type, ShopProductType::Power);
    EXPECT_EQ(out.iapConsumable, (std::vector<std::string>{"coin_1", "coin_2"}));
    EXPECT_EQ(data.friends.at(0).name, "Bo");
    EXPECT_EQ(data.sessionToken, "tok-123");
    EXPECT_EQ(data.loginProvider, LoginProvider::Facebook);
}

TEST(LoginAnswer, OkWithoutMembersKeepsEverythingButSetsTheProvider) {
    GameData data;
    data.user.name = "Kept";
    // Set to an empty list rather than left unset, so the check below can tell a kept value from a
    // cleared one.
    data.promotions = std::vector<PromotionModel>{};
    auto out = ApplyLogin(ServerAnswer::Check(R"({"result":{"status":0}})"), data,
                          LoginProvider::Guest, "1.0");
    EXPECT_TRUE(out.IsOk());
    // A list that was not sent stays unset, which differs from a list that was sent empty.
    EXPECT_FALSE(out.iapConsumable);
    EXPECT_FALSE(out.update.updateNeeded);
    EXPECT_EQ(data.user.name, "Kept");
    EXPECT_TRUE(data.promotions);

    // The login above left Guest here. With Facebook set first, the check below can see whether
    // the refused Guest login changes it.
    data.loginProvider = LoginProvider::Facebook;
    // The answer carries a user, but its status is 2, so neither the name nor the provider may
    // change.
    auto failed = ApplyLogin(ServerAnswer::Check(R"({"result":{"status":2,"message":"banned"},
                                                    "user":{"name":"X"}})"),
                             data, LoginProvider::Guest, "1.0");
    EXPECT_EQ(failed.stage, AnswerStage::NotOk);
    EXPECT_EQ(data.user.name, "Kept");
    EXPECT_EQ(data.loginProvider, LoginProvider::Facebook);
    EXPECT_EQ(ApplyLogin(ServerAnswer::Check(std::nullopt), data, LoginProvider::Guest, "1").stage,
              AnswerStage::NoText);
}

// A server that leaves out the rooms without pieces must not leave them
// uncollectable: they read as 16 missing pieces.
TEST(CollectionAnswers, RoomsLeftOutHoldNothing) {
    GameData data;
    ASSERT_TRUE(
        ApplyLogin(ServerAnswer::Check(LOGIN_ANSWER), data, LoginProvider::Guest, "1.0").IsOk());
    // Room 10020 is in the theme list but not in the sent collection, so login adds it with all 16
    // pieces missing.
    EXPECT_TRUE(data.userCollection.HasTheme(10020));
    EXPECT_EQ(data.userCollection.GetCollectionCount(10020), 0);
    EXPECT_EQ(data.userCollection.GetNotExistIndexes(10020).size(), 16u);
    // Two of the 16 pieces are held, so 14 are missing.
    EXPECT_EQ(data.userCollection.GetNotExistIndexes(10010).size(), 14u)
        << "what the server sent stays";
    EXPECT_FALSE(data.userCollection.HasTheme(20010)) << "the tournament room has no collection";

    // A round report replaces the whole collection instead of merging into it. Room 10010 is left
    // out this time, so it goes from 14 missing pieces back to 16, while 10020 has one piece and
    // misses 15.
    ASSERT_TRUE(ApplyRoundReport(ServerAnswer::Check(R"({"result":{"status":0},
        "collection":{"10020":[0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0]}})"),
                                 data)
                    .ok);
    EXPECT_EQ(data.userCollection.GetNotExistIndexes(10010).size(), 16u);
    EXPECT_EQ(data.userCollection.GetNotExistIndexes(10020).size(), 15u);
    EXPECT_EQ(data.userCollection.GetCompleteCount(), 0);
}

// The app's own version is passed in and compared with the one in the answer, which is also
// stored. 1.0 is below 1.0.0, so only the shorter version needs the update.
TEST(CheckUpdateAnswer, ComparesTheAppWithTheServersVersion) {
    GameData data;
    auto answer =
        ServerAnswer::Check(R"({"result":{"status":0},"config":{"updateVersion":"1.0.0"}})");
    EXPECT_TRUE(ApplyCheckUpdate(answer, data, "1.0").updateNeeded);
    EXPECT_FALSE(ApplyCheckUpdate(answer, data, "1.0.0").updateNeeded);
    EXPECT_EQ(data.serverConfig.updateVersion, "1.0.0");
    GameData untouched;
    // Without a config the stored version keeps its initial value, which cannot be compared, so
    // even an app at 0.1 gets no prompt.
    EXPECT_FALSE(
        ApplyCheckUpdate(ServerAnswer::Check("{\"result\":{\"status\":0}}"), untouched, "0.1")
            .updateNeeded);
}

// Level-up means the user's level in the answer is higher than the one held before, so the old
// level has to be read before the user is replaced.
TEST(RoundReportAnswer, LevelUpOnlyWhenTheLevelRose) {
    GameData data;
    data.user.level = 4;
    auto same = ApplyRoundReport(
        ServerAnswer::Check(R"({"result":{"status":0},"user":{"level":4}})"), data);
    EXPECT_TRUE(same.ok);
    EXPECT_FALSE(same.levelUp);
    // The level goes from 4 to 5. The same answer also brings a collection with a single entry
    // instead of 16, and it is still counted.
    auto rose = ApplyRoundReport(ServerAnswer::Check(R"({"result":{"status":0},"user":{"level":5},
        "collection":{"10010":[1]},"tournamentSummary":{"totalScore":900}})"),
                                 data);
    EXPECT_TRUE(rose.levelUp);
    EXPECT_EQ(data.userCollection.GetCollectionCount(10010), 1);
    EXPECT_EQ(data.tournamentSummary->totalScore, 900);
    // status 1 is a failure like no answer at all: the report is sent again.
    EXPECT_FALSE(ApplyRoundReport(ServerAnswer::Check(R"({"result":{"status":1}})"), data).ok);
    EXPECT_FALSE(ApplyRoundReport(ServerAnswer::Check(std::nullopt), data).ok);
    // The failed reports above changed nothing, so the level is still 5.
    EXPECT_EQ(data.user.level, 5);
}

// A purchase answer holds two different coin values: the user's is the new balance, and the one in
// shopResult is what was bought.
TEST(PurchaseAnswer, UserShopResultAndPromotions) {
    GameData data;
    auto out = ApplyPurchase(ServerAnswer::Check(R"({"result":{"status":0},"user":{"coin":5},
        "shopResult":{"coin":100,"itemBomb":2,"itemChest":1},"promotions":[{"promotionId":8}]})"),
                             data);
    EXPECT_TRUE(out.userReplaced);
    ASSERT_TRUE(out.shopResult);
    // Only items are counted, 2 bombs + 1 chest = 3. The 100 coins are left out.
    EXPECT_EQ(out.shopResult->ItemTotalCount(), 3);
    EXPECT_TRUE(out.promotionsReplaced);
    EXPECT_EQ(data.promotions->at(0).promotionId, 8);
    EXPECT_EQ(data.user.coin, 5);
}

// Follows a reward from the tournament data to its collection, then reads one ranking page in two
// ways.
TEST(TournamentAnswers, DataRewardAndRankings) {
    GameData data;
    EXPECT_TRUE(ApplyTournamentData(ServerAnswer::Check(R"({"result":{"status":0},
        "tournament":{"tournamentId":88,"record":[{"score":10,"card":2}]},
        "tournamentUserReward":{"id":14,"coin":50}})"),
                                    data));
    EXPECT_EQ(data.tournamentData->tournamentId, 88);
    EXPECT_EQ(data.tournamentUserReward->id, 14);

    auto reward = ApplyTournamentReward(ServerAnswer::Check(R"({"result":{"status":0},
        "user":{"coin":50},"chestItem":{"itemBomb":1}})"),
                                        data);
    EXPECT_TRUE(reward.userReplaced);
    EXPECT_EQ(reward.chestItem->itemBomb, 1);
    // Collecting the reward clears the waiting one, so it is not offered a second time.
    EXPECT_FALSE(data.tournamentUserReward);

    // Scores are out of order and tied on purpose, because the world list keeps the server's order
    // and the friends list is sorted again.
    const char* page = R"({"result":{"status":0},"leaderboard":{"rankMax":40,"rankUsers":[
        {"name":"a","bestScore":10,"rank":1},{"name":"b","bestScore":30,"rank":2},
        {"name":"c","bestScore":10,"rank":3},{"name":"d","bestScore":20,"rank":4}]}})";
    auto world = ReadWorldRank(ServerAnswer::Check(page));
    EXPECT_EQ(world->rankMax, 40);
    EXPECT_EQ(world->rankUsers[0].name, "a");
    auto friends = ReadFriendsRank(ServerAnswer::Check(page));
    std::string order;
    for (const auto& u : friends->rankUsers) order += u.name + std::to_string(u.rank);
    // Sorted by best score from high to low: b 30, d 20, then a and c with 10 each. The ranks are
    // numbered anew, so b goes from 2 to 1 and d from 4 to 2.
    EXPECT_EQ(order, "b1d2a3c4");  // ties keep the server's order
}

TEST(SimpleAnswers, NameAvatarInboxAndDelete) {
    GameData data;
    // One answer serves several calls below, as each takes only the members it needs.
    const auto ok = ServerAnswer::Check(R"({"result":{"status":0},"inboxCount":3,
        "inbox":[{"id":31,"type":2,"coin":5}],"user":{"ticket":7},"bonusTime":{"calendarBonusDay":2}})");
    // The new name comes from the argument, since the user in this answer has none.
    EXPECT_TRUE(ApplySetName(ok, data, "Zed"));
    EXPECT_EQ(data.user.name, "Zed");
    // Without an answer the avatar keeps its old value, so a failed request shows no change that
    // the server did not accept.
    EXPECT_FALSE(ApplySetAvatar(ServerAnswer::Check(std::nullopt), data, 3));
    EXPECT_EQ(data.user.avatar, 0);
    EXPECT_EQ(ReadInboxCount(ok), 3);
    EXPECT_EQ(ReadInbox(ok)->at(0).type, InboxType::Special);
    auto user = ApplyUserAnswer(ok, data);
    EXPECT_TRUE(user.userReplaced);
    EXPECT_EQ(data.user.ticket, 7);
    EXPECT_EQ(data.bonusTime.calendarBonusDay, 2);
    // Both friends can get a gift at first. The failed request leaves that as it is, and the
    // accepted one clears the flag of fb2 alone.
    data.friends = {{"fb1", "A", 1, true}, {"fb2", "B", 2, true}};
    EXPECT_FALSE(ApplySendGift(ServerAnswer::Check(std::nullopt), data, "fb2"));
    EXPECT_TRUE(data.friends[1].canGift);
    EXPECT_TRUE(ApplySendGift(ok, data, "fb2"));
    EXPECT_TRUE(data.friends[0].canGift);
    EXPECT_FALSE(data.friends[1].canGift);
    data.loginProvider = LoginProvider::Facebook;
    // Takes no answer to check, so it is for the caller to call it only once the deletion went
    // through.
    ApplyDeleteAccount(data);
    EXPECT_EQ(data.loginProvider, LoginProvider::Guest);
}

TEST(SimpleAnswers, AcceptedInviteIsRememberedOnlyOnOk) {
    engine::MemoryPreferenceStore prefs;
    // The store is shared through a static pointer to a local object, so it must be unset before
    // the test ends.
    GameData::SetPreferenceStore(&prefs);
    EXPECT_FALSE(ApplyAcceptInvite(ServerAnswer::Check(R"({"result":{"status":4}})")));
    // Asks for the key itself, because reading a number could not tell an unwritten value from a
    // stored 0.
    EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITE_ACCEPTED));
    EXPECT_TRUE(ApplyAcceptInvite(ServerAnswer::Check(R"({"result":{"status":0}})")));
    EXPECT_EQ(prefs.GetInt(PrefKeys::INVITE_ACCEPTED), 1);
    GameData::SetPreferenceStore(nullptr);
}

}  // namespace
}  // namespace quill::api
