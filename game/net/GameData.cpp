/*
 * Keeps the single GameData object and works out lookups over the records it holds. The object and
 * the preference store pointer are separate file-level state: Destroy drops the records, while the
 * settings stay in the store and read the same through the next object. The settings getters and
 * setters pass through ReadInt and WriteInt, so a store has to be set before a setting can
 * persist. The card boards reach the counters through a hook installed at static initialisation,
 * which looks up Instance() when it is called and so follows a recreated object.
 */
#include "game/net/GameData.h"

#include "common/records/PrefKeys.h"
#include "engine/prefs/PreferenceStore.h"
#include "roundcore/CardBoard.h"

namespace quill {
namespace {

std::unique_ptr<GameData> gInstance;
engine::PreferenceStore* gPrefs = nullptr;

// The player's cards play on the game's data unless given other counters.
const bool gBoardsOnGameData = (
    CardBoard::defaultData = []() -> RoundCounters& { return GameData::Instance(); }, true);

// The absent value covers both a missing store and a key that was never written. Each getter
// therefore carries its own default: 1 for music and sound effects, 0 for six cards and the
// accessibility switches.
int ReadInt(const char* key, int absent) {
    if (!gPrefs || !gPrefs->HasKey(key)) return absent;
    return gPrefs->GetInt(key, absent);
}

// Settings change rarely; saving at once keeps a toggle through a crash.
void WriteInt(const char* key, int value) {
    if (!gPrefs) return;
    gPrefs->SetInt(key, value);
    gPrefs->Save();
}

}  // namespace

GameData& GameData::Instance() {
    if (!gInstance) gInstance = std::make_unique<GameData>();
    return *gInstance;
}

// References and pointers obtained through Instance() dangle after this, so callers must fetch the
// object again instead of holding on to it.
void GameData::Destroy() {
    gInstance.reset();
}

void GameData::SetPreferenceStore(engine::PreferenceStore* store) {
    gPrefs = store;
}
engine::PreferenceStore* GameData::PreferenceStore() {
    return gPrefs;
}

std::string GameData::PictureUrlOf(const std::string& socialId,
                                   const std::string& ownSocialId) const {
    if (socialId.empty()) return "";
    // With no picture of their own from the login, the player's id still goes through the friends
    // search below.
    if (socialId == ownSocialId && !pictureUrl.empty()) return pictureUrl;
    for (const FriendModel& f : friends)
        if (f.facebookId == socialId) return f.pictureUrl;
    return "";
}

int GameData::CurrentThemeIndex() const {
    if (!currentTheme) return -1;
    for (size_t i = 0; i < normalThemes.size(); ++i) {
        // Matched by id, not by address or whole record. With ids 4, 7, 9 and current id 7 the
        // result is 1; a theme found just in tournamentThemes gives -1.
        if (normalThemes[i].id == currentTheme->id) return static_cast<int>(i);
    }
    return -1;
}

std::optional<PromotionModel> GameData::FirstRunning(PromotionType type, DateTime now) const {
    if (!promotions) return std::nullopt;
    for (const auto& p : *promotions) {
        // Exactly zero time left counts as over. The caller gets a copy, which stays valid when
        // the promotions list is replaced.
        if (p.type == type && p.TimeLeft(now) > 0) return p;
    }
    return std::nullopt;
}

std::optional<PromotionModel> GameData::BundlePromotion() const {
    return FirstRunning(PromotionType::Bundle, UtcNow());
}
std::optional<PromotionModel> GameData::ComboPromotion() const {
    return FirstRunning(PromotionType::Combo, UtcNow());
}
// Passing the same moment to both kinds keeps their answers consistent, where the versions without
// an argument read the clock separately.
std::optional<PromotionModel> GameData::BundlePromotion(DateTime now) const {
    return FirstRunning(PromotionType::Bundle, now);
}
std::optional<PromotionModel> GameData::ComboPromotion(DateTime now) const {
    return FirstRunning(PromotionType::Combo, now);
}

bool GameData::IsBgmOn() const {
    // A stored value other than 1, such as 2, reads as off.
    return ReadInt(PrefKeys::IS_BGM_ON, 1) == 1;
}
void GameData::SetIsBgmOn(bool on) {
    WriteInt(PrefKeys::IS_BGM_ON, on ? 1 : 0);
}
bool GameData::IsSoundFxOn() const {
    return ReadInt(PrefKeys::IS_SOUND_FX_ON, 1) == 1;
}
void GameData::SetIsSoundFxOn(bool on) {
    WriteInt(PrefKeys::IS_SOUND_FX_ON, on ? 1 : 0);
}
VoiceType GameData::Voice() const {
    // The enumerator's number is what gets stored, so renumbering VoiceType would change the
    // meaning of settings already saved.
    return static_cast<VoiceType>(ReadInt(PrefKeys::VOICE_TYPE, static_cast<int>(VoiceType::Both)));
}
void GameData::SetVoice(VoiceType voice) {
    WriteInt(PrefKeys::VOICE_TYPE, static_cast<int>(voice));
}
bool GameData::Is6CardsOn() const {
    return ReadInt(PrefKeys::IS_6_CARDS_ON, 0) == 1;
}
void GameData::SetIs6CardsOn(bool on) {
    WriteInt(PrefKeys::IS_6_CARDS_ON, on ? 1 : 0);
}
bool GameData::IsColorSafeOn() const {
    return ReadInt(PrefKeys::IS_COLOR_SAFE_ON, 0) == 1;
}
void GameData::SetIsColorSafeOn(bool on) {
    WriteInt(PrefKeys::IS_COLOR_SAFE_ON, on ? 1 : 0);
}
bool GameData::IsLargeNumbersOn() const {
    return ReadInt(PrefKeys::IS_LARGE_NUMBERS_ON, 0) == 1;
}
void GameData::SetIsLargeNumbersOn(bool on) {
    WriteInt(PrefKeys::IS_LARGE_NUMBERS_ON, on ? 1 : 0);
}
bool GameData::IsReducedMotionOn() const {
    return ReadInt(PrefKeys::IS_REDUCED_MOTION_ON, 0) == 1;
}
void GameData::SetIsReducedMotionOn(bool on) {
    WriteInt(PrefKeys::IS_REDUCED_MOTION_ON, on ? 1 : 0);
}
bool GameData::IsKeyboardPlayOn() const {
    return ReadInt(PrefKeys::IS_KEYBOARD_PLAY_ON, 0) == 1;
}
void GameData::SetIsKeyboardPlayOn(bool on) {
    WriteInt(PrefKeys::IS_KEYBOARD_PLAY_ON, on ? 1 : 0);
}

}  // namespace quill
