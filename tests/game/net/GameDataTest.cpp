// GameData's derived values, its preference-backed settings and the counters.
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/net/GameData.h"

namespace quill {
namespace {

// An in-memory store, enough for the settings.
class MapPreferences : public engine::PreferenceStore {
  public:
    std::map<std::string, int> ints;
    std::map<std::string, std::string> texts;
    bool HasKey(const std::string& k) const override { return ints.count(k) || texts.count(k); }
    // The two maps are separate, so a key stored as text gives the fallback here.
    int GetInt(const std::string& k, int fallback) const override {
        auto it = ints.find(k);
        return it == ints.end() ? fallback : it->second;
    }
    std::string GetString(const std::string& k, const std::string& fallback) const override {
        auto it = texts.find(k);
        return it == texts.end() ? fallback : it->second;
    }
    void SetInt(const std::string& k, int v) override { ints[k] = v; }
    void SetString(const std::string& k, const std::string& v) override { texts[k] = v; }
    void DeleteKey(const std::string& k) override {
        ints.erase(k);
        texts.erase(k);
    }
    void DeleteAll() override {
        ints.clear();
        texts.clear();
    }
    bool Save() override {
        ++saves;
        return true;
    }
    // Counts Save() calls, so a test can tell that a setter saved and did not merely change the
    // map.
    int saves = 0;
};

class GameDataPrefs : public ::testing::Test {
  protected:
    // The store is set on the class, not on data, so it reaches every GameData in the process.
    // TearDown takes it back before prefs, a member of this fixture, is destroyed.
    void SetUp() override { GameData::SetPreferenceStore(&prefs); }
    void TearDown() override { GameData::SetPreferenceStore(nullptr); }
    MapPreferences prefs;
    GameData data;
};

TEST_F(GameDataPrefs, FreshInstallReadsTheAbsentValues) {
    // Both maps are empty, so these are the values the getters choose for a missing key: music and
    // effects on, both voices, six cards off.
    EXPECT_TRUE(data.IsBgmOn());
    EXPECT_TRUE(data.IsSoundFxOn());
    EXPECT_EQ(data.Voice(), VoiceType::Both);
    EXPECT_FALSE(data.Is6CardsOn());
}

TEST_F(GameDataPrefs, SettingsGoStraightToTheStore) {
    data.SetIsBgmOn(false);
    data.SetIsSoundFxOn(false);
    data.SetVoice(VoiceType::Female);
    data.SetIs6CardsOn(true);
    EXPECT_EQ(prefs.ints.at("isBgmOn"), 0);
    EXPECT_EQ(prefs.ints.at("isSoundFxOn"), 0);
    // The number is the stored form of the setting. Renumbering VoiceType would change the meaning
    // of settings already saved, so 3 for Female and 4 for Mute are pinned here.
    EXPECT_EQ(prefs.ints.at("VoiceType"), 3);
    EXPECT_EQ(prefs.ints.at("is6CardsOn"), 1);
    EXPECT_EQ(prefs.saves, 4);  // each change is on disk at once
    // Nothing cached: a change behind GameData's back shows at once.
    prefs.ints["isBgmOn"] = 1;
    prefs.ints["VoiceType"] = 4;
    EXPECT_TRUE(data.IsBgmOn());
    EXPECT_EQ(data.Voice(), VoiceType::Mute);
    // Any other number than 1 is off.
    prefs.ints["isSoundFxOn"] = 2;
    EXPECT_FALSE(data.IsSoundFxOn());
}

TEST(GameData, InstanceLivesUntilDestroyed) {
    GameData::Instance().cardCount = 5;
    EXPECT_EQ(GameData::Instance().cardCount, 5);
    // Destroy() discards the shared object and the next Instance() builds a new one, which is why
    // the 5 is gone and the count is back at 0.
    GameData::Destroy();
    EXPECT_EQ(GameData::Instance().cardCount, 0);
    EXPECT_EQ(GameData::Instance().earnProperty.Coin(), 0);
    EXPECT_EQ(GameData::Platform(), "Google");
}

TEST(GameData, CurrentThemeIndexFindsTheRoomById) {
    GameData data;
    // With no rooms listed and no current theme chosen, the answer is -1 and not 0, which would be
    // a valid index.
    EXPECT_EQ(data.CurrentThemeIndex(), -1);
    for (int id : {10010, 10020, 10030}) {
        ThemeModel t;
        t.id = id;
        data.normalThemes.push_back(t);
    }
    data.currentTheme = data.normalThemes[1];
    EXPECT_EQ(data.CurrentThemeIndex(), 1);
    ThemeModel tournament;
    tournament.id = 20010;
    data.currentTheme = tournament;
    // Only normalThemes is searched. Room 20010 is current but not in that list, so it has no
    // index.
    EXPECT_EQ(data.CurrentThemeIndex(), -1);
    data.loginProvider = LoginProvider::Facebook;
    EXPECT_TRUE(data.IsFB());
}

TEST(GameData, PromotionsPickTheFirstRunningOfEachKind) {
    DateTime now = *ParseDateTime("2026-12-23T10:00:00Z");
    GameData data;
    EXPECT_FALSE(data.BundlePromotion(now));
    // Times are offsets from the fixed now above, so the result doesn't depend on the day the test
    // runs. A negative secondsLeft makes a promotion that has already ended.
    auto promo = [&](int id, PromotionType type, int secondsLeft) {
        PromotionModel p;
        p.promotionId = id;
        p.type = type;
        p.endTime = now + std::chrono::seconds(secondsLeft);
        return p;
    };
    data.promotions = std::vector<PromotionModel>{promo(1, PromotionType::Bundle, -5)};
    EXPECT_FALSE(data.BundlePromotion(now));  // ended, though the only one
    data.promotions->push_back(promo(2, PromotionType::Combo, 60));
    data.promotions->push_back(promo(3, PromotionType::Bundle, 60));
    data.promotions->push_back(promo(4, PromotionType::Bundle, 90));
    // Of the bundles, 1 ended five seconds ago, while 3 and 4 are both running. List order
    // decides, so 3 wins; the later end of 4 plays no part.
    EXPECT_EQ(data.BundlePromotion(now)->promotionId, 3);
    EXPECT_EQ(data.ComboPromotion(now)->promotionId, 2);
}

TEST(RoundCounters, ClearAndSums) {
    EarnProperty earn;
    EXPECT_EQ(earn.Collection(), 0);
    earn.SetCoin(40);
    earn.SetCollection(7);
    earn.Clear();
    EXPECT_EQ(earn.Coin(), 0);
    // A new EarnProperty starts its collection at 0, but Clear() sets it to -1, unlike the coins,
    // which go back to 0.
    EXPECT_EQ(earn.Collection(), -1);

    UsedProperty used;
    used.SetTicket(9);
    used.SetKey(9);
    used.SetItemCoin(1);
    used.SetItemChest(2);
    used.SetItemDaubSingle(3);
    used.SetItemDaubDouble(4);
    used.SetItemBomb(5);
    used.SetItemInstant(6);
    // The sum is 1+2+3+4+5+6 = 21. The nines for ticket and key are there to show that these two
    // are not counted as items.
    EXPECT_EQ(used.UsedItemCount(), 21);
    used.Clear();
    EXPECT_EQ(used.UsedItemCount(), 0);
    EXPECT_EQ(used.Key(), 0);

    UserModel user;
    user.itemCoin = 1;
    user.itemInstantBingo = 2;
    user.coin = 100;
    // Only the items count, 1+2; the 100 coins are left out.
    EXPECT_EQ(user.ItemCount(), 3);
}

TEST(TarnInt, KeepsValuesAndTextForm) {
    TarnInt t(7);
    EXPECT_EQ(t.Number(), 7);
    EXPECT_EQ(t.ToString(), "[CSafeInt: 7 ]");
    // Zero, both signs and both ends of the int range must survive the stored form unchanged.
    for (int v : {0, -1, 1, INT32_MAX, INT32_MIN}) {
        t.SetNumber(v);
        EXPECT_EQ(t.Number(), v);
    }
    TarnInt copy = t;
    // The loop ended on INT32_MIN, so that is what the copy holds. It must also pass the tamper
    // check in its own right.
    EXPECT_EQ(copy.Number(), INT32_MIN);
    EXPECT_FALSE(copy.IsTampered());
}

TEST(TarnInt, PlainNumberIsNotInMemoryAndPatchingItIsCaught) {
    TarnInt t(123456789);
    const int plain = 123456789;
    auto* bytes = reinterpret_cast<unsigned char*>(&t);
    // The plain value is nowhere in the object's stored words.
    int found = 0;
    // Compares the plain number with each int-sized word in the first three 32-bit words, at byte
    // offsets 0, 4 and 8.
    for (size_t off = 0; off + sizeof(int) <= 3 * sizeof(std::uint32_t); off += sizeof(int)) {
        found += std::memcmp(bytes + off, &plain, sizeof plain) == 0;
    }
    EXPECT_EQ(found, 0);
    // A cheat flips a bit of the stored value.
    bytes[0] ^= 0x01;
    EXPECT_TRUE(t.IsTampered());
    // A tampered value reads as 0, not as whatever number the changed bits would give.
    EXPECT_EQ(t.Number(), 0);
    // A new write makes it whole again.
    t.SetNumber(5);
    EXPECT_EQ(t.Number(), 5);
}

TEST(Define, SettingsComeFromTheAsset) {
    EXPECT_EQ(Define::ServerUrl(), "http://127.0.0.1:8765");
    EXPECT_FALSE(Define::SupportEmail().empty());
    EXPECT_EQ(Define::ApplovinSdkKey().size(), 86u);
    EXPECT_EQ(Define::ApplovinRewardKey().size(), 16u);
    EXPECT_EQ(Define::ApsAppId().size(), 36u);
    EXPECT_FALSE(Define::ACHIEVEMENT_PLAY_THEME(10150).empty());
    EXPECT_TRUE(Define::ACHIEVEMENT_UNLOCK_THEME(10010).empty());
    EXPECT_FALSE(Define::ACHIEVEMENT_UNLOCK_THEME(10020).empty());
    EXPECT_EQ(ConfigModel{}.updateUrl, Define::ReviewUrl());
    Define::SetServerUrl("https://bingo.example/");
    // The trailing slash is dropped, so a path that begins with one can be appended without
    // doubling it.
    EXPECT_EQ(Define::ServerUrl(), "https://bingo.example");
    // Reloading discards the address set above. The settings are static, so this also keeps it
    // from leaking into later tests in the same process.
    Define::ReloadSettings();
    EXPECT_EQ(Define::ServerUrl(), "http://127.0.0.1:8765");
    EXPECT_EQ(std::string(Define::KEY_LAUNCH_COUNT), PrefKeys::LAUNCH_COUNT);
}

TEST(UserCollection, Queries) {
    UserCollectionModel c;
    c.themes[10010] = std::vector<int>(16, 1);
    std::vector<int> almost(16, 1);
    // Fifteen of sixteen owned: only the last index, 15, is missing.
    almost[15] = 0;
    c.themes[10020] = almost;
    // A short list: three owned entries and no zeros, yet too few to be complete.
    c.themes[10030] = {1, 1, 1};
    std::vector<int> longer(17, 1);
    longer[0] = 0;
    c.themes[10040] = longer;  // 16 in all: complete, yet no missing index offered

    EXPECT_TRUE(c.HasTheme(10010));
    EXPECT_FALSE(c.HasTheme(10090));
    EXPECT_EQ(c.GetCollectionCount(10020), 15);
    EXPECT_EQ(c.GetCollectionCount(10090), 0);
    EXPECT_TRUE(c.HasCollection(10020, 14));
    EXPECT_FALSE(c.HasCollection(10020, 15));
    // The list has indexes 0 to 15, so 16 and -1 lie just outside it and must answer false rather
    // than read past the ends.
    EXPECT_FALSE(c.HasCollection(10010, 16));
    EXPECT_FALSE(c.HasCollection(10010, -1));
    // Complete are 10010 with 16 owned and 10040 with 16 of its 17. 10020 stops at 15 and 10030 at
    // 3.
    EXPECT_EQ(c.GetCompleteCount(), 2);
    EXPECT_EQ(c.GetNotExistIndexes(10020), (std::vector<int>{15}));
    EXPECT_TRUE(c.GetNotExistIndexes(10010).empty());
    EXPECT_TRUE(c.GetNotExistIndexes(10030).empty());
    EXPECT_TRUE(c.GetNotExistIndexes(10040).empty());
    EXPECT_TRUE(c.GetNotExistIndexes(10090).empty());
}

}  // namespace
}  // namespace quill
