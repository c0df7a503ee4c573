#pragma once
// The player's data on the device for the whole run: the server's records
// (each replaced whole when an answer carries it), the current round's
// settings and counters, and the device settings kept in the preference store.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/records/BonusTimeModel.h"
#include "common/records/ConfigModel.h"
#include "common/records/DailyRewardModels.h"
#include "common/records/Enums.h"
#include "common/records/PromotionModels.h"
#include "common/records/RoundProperties.h"
#include "common/records/ShopModels.h"
#include "common/records/SocialModels.h"
#include "common/records/ThemeModel.h"
#include "common/records/TournamentModels.h"
#include "common/records/UserCollectionModel.h"
#include "common/records/UserModel.h"
#include "roundcore/RoundCounters.h"

namespace engine {
class PreferenceStore;
}

namespace quill {

class GameData : public RoundCounters {
  public:
    // The one object, created on first use.
    static GameData& Instance();
    // Drops the object (connecting Facebook from inside the game); the next
    // Instance() makes a fresh one with the initial state.
    static void Destroy();

    // The device's preference store behind the settings below. Not owned; it
    // outlives every GameData (the server runs without one: settings then read
    // their absent values and writes are dropped).
    static void SetPreferenceStore(engine::PreferenceStore* store);
    static engine::PreferenceStore* PreferenceStore();

    ConfigModel serverConfig;
    UserModel user;
    UserCollectionModel userCollection;
    bool isFacebookAutoLogin = false;
    LoginProvider loginProvider = LoginProvider::Guest;
    std::vector<FriendModel> friends;
    // The player's own profile picture as the login answer handed it out;
    // empty: the social service's.
    std::string pictureUrl;
    std::vector<ThemeModel> normalThemes;
    // The round's room, cards and counters: RoundCounters.
    std::vector<ThemeModel> tournamentThemes;
    std::optional<TournamentModel> tournamentData;
    std::optional<TournamentRewardModel> tournamentUserReward;  // empty once collected
    std::optional<TournamentSummaryModel> tournamentSummary;
    bool isTournamentPlayed = false;
    BonusTimeModel bonusTime;
    std::vector<DailyWheelDataModel> dailyWheelData;
    std::optional<DailyCalendarModel> dailyCalendarData;
    std::vector<ShopProductModel> shopProducts;
    // Empty until an answer has carried promotions.
    std::optional<std::vector<PromotionModel>> promotions;
    // The login answer's session token, sent with every later request. Never
    // logged or stored on the device.
    std::string sessionToken;

    bool IsFB() const { return loginProvider == LoginProvider::Facebook; }
    // The picture address an answer gave for that social id: a friend's, or
    // the player's own when ownSocialId is that id; "" when none did.
    std::string PictureUrlOf(const std::string& socialId, const std::string& ownSocialId) const;
    // Position of currentTheme (matched by id) in normalThemes; -1 when absent.
    int CurrentThemeIndex() const;
    // First running promotion of that kind, in list order.
    std::optional<PromotionModel> BundlePromotion() const;
    std::optional<PromotionModel> ComboPromotion() const;
    std::optional<PromotionModel> BundlePromotion(DateTime now) const;
    std::optional<PromotionModel> ComboPromotion(DateTime now) const;
    static std::string Platform() { return "Google"; }

    // Read from and written to the preference store on every call.
    bool IsBgmOn() const;
    void SetIsBgmOn(bool on);
    bool IsSoundFxOn() const;
    void SetIsSoundFxOn(bool on);
    VoiceType Voice() const;
    void SetVoice(VoiceType voice);
    bool Is6CardsOn() const;
    void SetIs6CardsOn(bool on);
    // Accessibility: shapes beside the daub colours, larger card numbers,
    // no pulses, flashes or long count-ups, and play by keys alone.
    bool IsColorSafeOn() const;
    void SetIsColorSafeOn(bool on);
    bool IsLargeNumbersOn() const;
    void SetIsLargeNumbersOn(bool on);
    bool IsReducedMotionOn() const;
    void SetIsReducedMotionOn(bool on);
    bool IsKeyboardPlayOn() const;
    void SetIsKeyboardPlayOn(bool on);

  private:
    std::optional<PromotionModel> FirstRunning(PromotionType type, DateTime now) const;
};

}  // namespace quill
