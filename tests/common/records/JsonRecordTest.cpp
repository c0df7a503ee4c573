// Reading rules and write -> read round trips of the server records.
#include <gtest/gtest.h>

#include "common/records/BonusTimeModel.h"
#include "common/records/ConfigModel.h"
#include "common/records/DailyRewardModels.h"
#include "common/records/JsonRecord.h"
#include "common/records/PromotionModels.h"
#include "common/records/ShopModels.h"
#include "common/records/SocialModels.h"
#include "common/records/ThemeModel.h"
#include "common/records/TournamentModels.h"
#include "common/records/UserCollectionModel.h"
#include "common/records/UserModel.h"

namespace quill {
namespace {

// For text known to be valid JSON: the result is dereferenced unchecked. Tests of broken text call
// ParseJson themselves.
Json Parse(const char* text) {
    return *ParseJson(text);
}

TEST(JsonReading, NullAndAbsentKeepInitialValuesAndUnknownKeysAreIgnored) {
    auto config = FromJson<ConfigModel>(
        Parse(R"({"dailyBonusDefault":null,"collectionBonusMultiplier":12,"noSuchKey":[1,2],
                  "updateVersion":"1.2.3"})"));
    ASSERT_TRUE(config);
    // The null leaves the initial 30 in place, just as the absent videoAdsTicketCount keeps its 3.
    EXPECT_EQ(config->dailyBonusDefault, 30);
    EXPECT_EQ(config->videoAdsTicketCount, 3);
    EXPECT_EQ(config->collectionBonusMultiplier, 12);
    EXPECT_EQ(config->updateVersion, "1.2.3");
}

// A value that doesn't fit its field costs only that field, not the record. For whole-number
// fields the value decides, not the spelling: 7.0 is read as 7, while 5.5 is skipped rather than
// cut to 5.
TEST(JsonReading, ValuesOfTheWrongTypeAreSkipped) {
    auto user = FromJson<UserModel>(
        Parse(R"({"level":"high","coin":5.5,"ticket":7.0,"name":false,"key":4294967296,
                  "userId":1234})"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->level, 0);
    EXPECT_EQ(user->coin, 0);
    EXPECT_EQ(user->ticket, 7);
    EXPECT_EQ(user->name, "");
    EXPECT_EQ(user->key, 0);          // past 32 bits
    EXPECT_EQ(user->userId, "1234");  // a bare number is the id's text
}

TEST(JsonReading, ListsAreReplacedNotAppended) {
    ThemeModel theme;
    // The lists start non-empty because ReadJsonInto reads over an existing record. Appending
    // would leave three patterns, the old one first, instead of two.
    theme.winPatterns = {{0, 1, 2, 3, 4}};
    theme.winMultiplier = {9.f};
    ASSERT_TRUE(ReadJsonInto(Parse(R"({"winPatterns":[[0,6,12,18,24],[4,8,12,16,20]],
                                        "winMultiplier":[3,2,1.5]})"),
                             theme));
    ASSERT_EQ(theme.winPatterns.size(), 2u);
    EXPECT_EQ(theme.winPatterns[1], (std::vector<int>{4, 8, 12, 16, 20}));
    EXPECT_EQ(theme.winMultiplier, (std::vector<float>{3.f, 2.f, 1.5f}));
}

// The first two texts are valid JSON of the wrong kind, so it is FromJson that turns them down.
// The third is cut short and already fails in ParseJson.
TEST(JsonReading, NotAnObjectGivesNoRecord) {
    EXPECT_FALSE(FromJson<UserModel>(Parse("[1,2]")));
    EXPECT_FALSE(FromJson<UserModel>(Parse("null")));
    EXPECT_FALSE(ParseJson("{\"result\":"));
}

TEST(JsonReading, DateTimesAndTimeSpans) {
    auto bonus = FromJson<BonusTimeModel>(
        Parse(R"({"levelBonusTime":"2026-12-23T10:00:00Z","wheelBonusTime":"2026-12-23T10:00:00",
                  "calendarBonusTime":"2026-12-23T19:00:00+09:00"})"));
    ASSERT_TRUE(bonus);
    // One instant in three spellings: with Z, with no zone (read as UTC), and as 19:00 at +09:00,
    // which is 10:00 UTC.
    EXPECT_EQ(bonus->levelBonusTime, bonus->wheelBonusTime);
    EXPECT_EQ(bonus->levelBonusTime, bonus->calendarBonusTime);
    EXPECT_EQ(FormatDateTime(bonus->levelBonusTime), "2026-12-23T10:00:00Z");

    // Never sent: measured from 0001-01-01, so due long ago.
    EXPECT_LT(BonusTimeModel{}.LevelBonusTimeLeft(), -6e10);

    auto user = FromJson<UserModel>(Parse(R"({"playSince":"3.04:05:06"})"));
    ASSERT_TRUE(user);
    using namespace std::chrono;
    // The number before the dot is days, so 3.04:05:06 is three days and a little over four hours.
    EXPECT_EQ(user->playSince, days{3} + hours{4} + minutes{5} + seconds{6});
    user = FromJson<UserModel>(Parse(R"({"playSince":"04:05:06.5"})"));
    EXPECT_EQ(user->playSince, hours{4} + minutes{5} + seconds{6} + milliseconds{500});
}

TEST(JsonReading, PromotionTimeLeftCountsFromNow) {
    // TimeLeft is given a fixed now, so the result doesn't depend on the clock: 10:01:30 less
    // 10:00:00 is 90 seconds.
    DateTime now = *ParseDateTime("2026-12-23T10:00:00Z");
    auto promo = FromJson<PromotionModel>(Parse(R"({"endTime":"2026-12-23T10:01:30Z"})"));
    ASSERT_TRUE(promo);
    EXPECT_DOUBLE_EQ(promo->TimeLeft(now), 90.0);
}

TEST(JsonReading, CollectionSkipsKeysThatAreNotRoomIds) {
    auto c = FromJson<UserCollectionModel>(
        Parse(R"({"10010":[1,0,1],"abc":[1],"10020":null,"10030":"x"})"));
    ASSERT_TRUE(c);
    // The keys of this object are themselves the room ids. Of the four entries only 10010 has both
    // a numeric key and a list as its value; the others are dropped without failing the record.
    EXPECT_EQ(c->themes.size(), 1u);
    EXPECT_EQ(c->themes.at(10010), (std::vector<int>{1, 0, 1}));
}

// Writes a record, reads the text back, and writes again: both texts match.
template <typename T>
void ExpectRoundTrip(const T& record) {
    // Comparing texts means the records need no equality operator. A value lost or altered in
    // reading makes the second text differ from the first.
    std::string first = DumpJson(ToJson(record));
    auto back = FromJson<T>(*ParseJson(first));
    ASSERT_TRUE(back) << first;
    EXPECT_EQ(DumpJson(ToJson(*back)), first);
}

TEST(JsonRoundTrip, EveryRecordReadsBackWhatItWrites) {
    UserModel user;
    user.userId = "42";
    // Letters outside ASCII and embedded quotes have to survive UTF-8 output and JSON escaping.
    user.name = "Ünïcødé \"Q\"";
    user.level = 7;
    user.itemBomb = 3;
    // Fifty hours is two days and two hours, so the span's day part and its fraction of a second
    // are both used.
    user.playSince = std::chrono::hours{50} + std::chrono::milliseconds{250};
    ExpectRoundTrip(user);

    ThemeModel theme;
    theme.id = 10010;
    theme.winPatterns = {{0, 1, 2, 3, 4}, {12}};
    theme.winMultiplier = {3.f, 1.1f, 1.f};
    theme.playerMiss = 15;
    ExpectRoundTrip(theme);
    // Floats must be written in their shortest form: 1.1f widened to a double would otherwise
    // print as 1.10000002 and more digits. Whole values keep their .0.
    EXPECT_NE(DumpJson(ToJson(theme)).find("[3.0,1.1,1.0]"), std::string::npos);

    ConfigModel config;
    config.isForceUpdate = true;
    config.updateVersion = "1.0.3";
    ExpectRoundTrip(config);

    BonusTimeModel bonus;
    // The fraction of a second must survive as well.
    bonus.levelBonusTime = *ParseDateTime("2026-12-23T10:00:00.125Z");
    bonus.calendarBonusDay = 4;
    ExpectRoundTrip(bonus);

    DailyCalendarModel calendar;
    calendar.weekly = {{1, 300, 50, ShopProductType::Coin}};
    calendar.monthly = {{2, 1000, 5, ShopProductType::Power}};
    ExpectRoundTrip(calendar);
    ExpectRoundTrip(DailyWheelDataModel{3, 999, 10, ShopProductType::Ticket});

    ExpectRoundTrip(ChestItemModel{1, 2, 3, 4, 5, 6});
    ExpectRoundTrip(ShopResultModel{1, 2, 3, 4, 5, 6, 7, 8, 9});
    ShopProductModel product;
    product.productId = "coin_1";
    product.paymentMethod = PaymentMethod::Coin;
    product.price = 0.99f;
    ExpectRoundTrip(product);

    ExpectRoundTrip(FriendModel{"fb1", "Ann", 3, true});
    InboxModel inbox;
    inbox.id = 9;
    inbox.type = InboxType::Special;
    inbox.createTime = *ParseDateTime("2026-01-02T03:04:05Z");
    ExpectRoundTrip(inbox);

    PromotionModel promo;
    promo.type = PromotionType::Combo;
    promo.endTime = *ParseDateTime("2027-01-01T00:00:00Z");
    PromotionOfferModel offer;
    offer.offerId = "o1";
    offer.price = 4.99f;
    offer.buttonX = 12.5f;
    promo.offers = {offer, offer};
    ExpectRoundTrip(promo);

    TournamentModel tournament;
    tournament.tournamentId = 5;
    tournament.record = {{100, 2}};
    TournamentUserModel leader;
    leader.name = "Bo";
    leader.bestRecord = {{300, 4}};
    tournament.topRank = {leader};
    ExpectRoundTrip(tournament);
    ExpectRoundTrip(TournamentRewardModel{1, 2, 3, 4, 5});
    ExpectRoundTrip(TournamentSummaryModel{1, 2, 3, 4, 10});
    ExpectRoundTrip(TournamentLeaderboardModel{40, {leader, leader}});

    UserCollectionModel collection;
    collection.themes[10010] = std::vector<int>(16, 1);
    collection.themes[10020] = {0, 1};
    ExpectRoundTrip(collection);
    // Map keys become JSON strings, and the smaller room id comes first. The ten characters
    // compared run up to and including the opening bracket of its list.
    EXPECT_EQ(DumpJson(ToJson(collection)).substr(0, 10), "{\"10010\":[");
}

// Gives every field of a record a distinct, non-initial value, nested records
// and lists included, so a round trip exercises every field's form.
struct Filler {
    // One counter runs through the whole record, nested ones included, so numbers, strings and
    // times in different fields differ and a mix-up between two fields shows.
    int next = 1;
    // Called by a record's Fields once for each field it lists; the field's name is not needed
    // here.
    template <typename T>
    void operator()(const char*, T& field) {
        Fill(field);
    }
    // The order of the branches matters: bool is an integral type too and must be caught before
    // the number branch. A type that matches none of them is taken for a nested record and must
    // have a static Fields.
    template <typename T>
    void Fill(T& field) {
        // Every call uses up a number, even for a bool, an enum or a list. A list reached at 4
        // takes 4 itself and, if it holds ints, fills them with 5007 and 6007.
        int n = next++;
        if constexpr (std::is_same_v<T, bool>) {
            field = true;
        } else if constexpr (std::is_enum_v<T>) {
            field = static_cast<T>(1);
        } else if constexpr (std::is_integral_v<T>) {
            field = n * 1000 + 7;
        } else if constexpr (std::is_floating_point_v<T>) {
            // Never whole, so the decimals have to survive: 3 gives about 3.3.
            field = static_cast<T>(n) + 0.3f;
        } else if constexpr (std::is_same_v<T, std::string>) {
            field = "v" + std::to_string(n) + " é\"";
        } else if constexpr (std::is_same_v<T, DateTime>) {
            // Adds n seconds and n milliseconds: 2 gives 10:00:02.002.
            field = *ParseDateTime("2026-12-23T10:00:00Z") + std::chrono::milliseconds(n * 1001);
        } else if constexpr (std::is_same_v<T, TimeSpan>) {
            // Past a day from the first number on: 1 gives one day, six hours and a millisecond.
            field = std::chrono::hours(n * 30) + std::chrono::milliseconds(n);
        } else if constexpr (json_detail::IsVector<T>::value) {
            // Two items, so that a list cut to its first one is noticed.
            field.resize(2);
            for (auto& item : field) Fill(item);
        } else {
            // Passing this same filler on keeps the count running inside the nested record.
            T::Fields(field, *this);
        }
    }
};

template <typename T>
T Filled() {
    T record;
    Filler filler;
    // Fields hands out references into the record, so the filler writes straight into it.
    T::Fields(record, filler);
    return record;
}

// Records are listed by hand: a new one is covered only once it has its own line here.
TEST(JsonRoundTrip, EveryFieldOfEveryRecordSurvives) {
    ExpectRoundTrip(Filled<UserModel>());
    ExpectRoundTrip(Filled<ThemeModel>());
    ExpectRoundTrip(Filled<ConfigModel>());
    ExpectRoundTrip(Filled<BonusTimeModel>());
    ExpectRoundTrip(Filled<DailyWheelDataModel>());
    ExpectRoundTrip(Filled<DailyCalendarModel>());
    ExpectRoundTrip(Filled<ChestItemModel>());
    ExpectRoundTrip(Filled<FriendModel>());
    ExpectRoundTrip(Filled<InboxModel>());
    ExpectRoundTrip(Filled<PromotionModel>());
    ExpectRoundTrip(Filled<PromotionOfferModel>());
    ExpectRoundTrip(Filled<ShopProductModel>());
    ExpectRoundTrip(Filled<ShopResultModel>());
    ExpectRoundTrip(Filled<TournamentModel>());
    ExpectRoundTrip(Filled<TournamentRecordModel>());
    ExpectRoundTrip(Filled<TournamentRewardModel>());
    ExpectRoundTrip(Filled<TournamentSummaryModel>());
    ExpectRoundTrip(Filled<TournamentUserModel>());
    ExpectRoundTrip(Filled<TournamentLeaderboardModel>());
    // And the values really are not the initial ones.
    EXPECT_NE(DumpJson(ToJson(Filled<UserModel>())), DumpJson(ToJson(UserModel{})));
}

TEST(JsonWriting, InvalidUtf8IsReplacedNotThrown) {
    UserModel user;
    // The byte 0xff occurs nowhere in valid UTF-8. Writing must still finish, and the raw byte
    // must not reach the text.
    user.name = "bad\xff";
    EXPECT_EQ(DumpJson(ToJson(user)).find("\xff"), std::string::npos);
}

}  // namespace
}  // namespace quill
