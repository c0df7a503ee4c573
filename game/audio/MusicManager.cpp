/*
 * Chooses background tracks by type and plays them looped on the current sound device. _track
 * remembers the regular music while an interlude takes over the device, so Resume can bring it
 * back. Init has to run first: it sets the device and the track list, and without a device nothing
 * is played.
 */
#include "game/audio/MusicManager.h"

#include "engine/app/App.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "game/audio/SoundDevice.h"
#include "game/net/GameData.h"

namespace quill {

void MusicManager::Init() {
    audioSource = &SoundDevice::Current();
    // Cleared first, so a repeated Init does not append a second set of names.
    bgmClassic.clear();
    for (int i = 0; i < 16; ++i) bgmClassic.push_back("music/bgmClassic_" + std::to_string(i));
    if (GameData::Instance().IsBgmOn()) {
        VolumeOn();
    } else {
        VolumeOff();
    }
}

std::optional<MusicManager::Type> MusicManager::RoomMusic(int themeId) {
    static constexpr Type ROOMS[] = {
        Type::SummerParadise, Type::Ski,       Type::Mountain,      Type::Mars,
        Type::Valentine,      Type::Frosty,    Type::Holloween,     Type::Dancing,
        Type::ThanksGiving,   Type::ChristMas, Type::CherryBlossom, Type::Lucky,
        Type::Lantern,        Type::Santorini, Type::NewYork,       Type::Serengeti,
    };
    if (themeId == 20010) return Type::Tournament;
    // The bounds and the step of 10 keep the index within the 16 rooms: 10030 gives index 2,
    // Mountain, and 10160 gives 15, Serengeti. An id such as 10035 has no music.
    if (themeId < 10010 || themeId > 10160 || themeId % 10 != 0) return std::nullopt;
    return ROOMS[(themeId - 10010) / 10];
}

std::string MusicManager::TrackOf(Type type) const {
    // Type numbers are not in room order: Frosty (5) plays the sixth room's tune, Ski (9) the
    // second's.
    static constexpr int CLASSIC_INDEX[] = {0, 5, 2, 3, 4, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    switch (type) {
        case Type::Lobby:
            return bgmLobby;
        case Type::Tournament:
            return bgmTournament;
        default:
            break;
    }
    const int value = static_cast<int>(type);
    if (value < static_cast<int>(Type::SummerParadise) || value > static_cast<int>(Type::Serengeti))
        return {};
    const int index = CLASSIC_INDEX[value - static_cast<int>(Type::SummerParadise)];
    // Before Init the list is empty, and the result is an empty name rather than a read past the
    // end.
    return index < static_cast<int>(bgmClassic.size()) ? bgmClassic[index] : std::string();
}

void MusicManager::Start(const std::string& track) {
    if (!audioSource || track.empty()) return;
    // The regular track is taking the device again, so Resume no longer needs to restart it.
    _interrupted = false;
    if (auto result = audioSource->PlayMusic(track, true, _volume); !result)
        engine::LogWarning("Music ", track, " : ", result.error);
}

void MusicManager::Play(Type type) {
    if (type == _currentType) return;
    // None leaves the sound running but is remembered as the current type, so asking for the
    // former type again restarts its track.
    if (type != Type::None) {
        const std::string track = TrackOf(type);
        if (!track.empty()) _track = track;
        // Special and values past the table start the current track again.
        Start(_track);
    }
    _currentType = type;
    if (engine::App* app = engine::App::Current()) app->GetResources().UnloadUnused();
}

void MusicManager::Stop() {
    if (audioSource) audioSource->StopMusic();
    _track.clear();
    _currentType = Type::None;
}

void MusicManager::Pause() {
    if (audioSource) audioSource->PauseMusic();
}

void MusicManager::Resume() {
    if (!audioSource) return;
    if (_interlude) StopInterlude();
    // An interlude has replaced the track on the device, so there is nothing to resume and _track
    // starts from the beginning. StopInterlude clears only _interlude, which is why this also
    // works after the interlude has ended.
    if (_interrupted) {
        Start(_track);
        return;
    }
    audioSource->ResumeMusic();
}

void MusicManager::PlayInterlude(const std::string& track) {
    if (!audioSource || track.empty()) return;
    // Neither _track nor _currentType changes here, so Play with the same type does nothing
    // afterwards; Resume is what restores the music.
    _interlude = true;
    _interrupted = true;
    if (auto result = audioSource->PlayMusic(track, true, _volume); !result)
        engine::LogWarning("Music ", track, " : ", result.error);
}

void MusicManager::StopInterlude() {
    if (!_interlude) return;
    _interlude = false;
    if (audioSource) audioSource->StopMusic();
}

void MusicManager::VolumeOn() {
    _volume = VOLUME_ON;
    if (audioSource) audioSource->SetMusicVolume(_volume);
}

void MusicManager::VolumeOff() {
    // The level is kept as well as sent, because each later PlayMusic passes it on; a track
    // started while muted stays silent.
    _volume = 0;
    if (audioSource) audioSource->SetMusicVolume(_volume);
}

}  // namespace quill
