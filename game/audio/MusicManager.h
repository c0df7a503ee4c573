#pragma once
// Background music: one track at a time, chosen by a music type. Asking for
// the type already playing keeps the track going (paused or not), so moving
// between scenes of the same music never restarts it.
#include <optional>
#include <string>
#include <vector>

#include "game/ui/TarnSingleton.h"

namespace engine {
class AudioDevice;
}

namespace quill {

class MusicManager : public TarnSingleton<MusicManager> {
  public:
    enum class Type : int {
        None = 0,
        Lobby = 1,
        Tournament = 2,
        Special = 3,  // no new track: the current one starts again
        SummerParadise = 4,
        Frosty = 5,
        Mountain = 6,
        Mars = 7,
        Valentine = 8,
        Ski = 9,
        Holloween = 10,
        Dancing = 11,
        ThanksGiving = 12,
        ChristMas = 13,
        CherryBlossom = 14,
        Lucky = 15,
        Lantern = 16,
        Santorini = 17,
        NewYork = 18,
        Serengeti = 19,
    };
    static constexpr float VOLUME_ON = 0.2f;

    engine::AudioDevice* audioSource = nullptr;
    std::string bgmLobby = "music/bgmLobby";
    std::string bgmTournament = "music/bgmTournament";
    std::vector<std::string> bgmClassic;          // the 16 room tracks, "music/bgmClassic_<i>"
    std::string bgmVideoAd = "music/bgmVideoAd";  // the rewarded video's own loop

    // The music a room plays (card selection starts it); none for a room
    // that keeps whatever plays.
    static std::optional<Type> RoomMusic(int themeId);

    void Play(Type type);
    // Stops output, forgets the track and records None.
    void Stop();
    void Pause();
    // Back to the current track: where it was paused, or from its start when
    // an interlude took the output meanwhile.
    void Resume();
    // A track of its own over the current one (the rewarded video's loop),
    // at the music's volume; StopInterlude silences it, and the current
    // track waits for Resume.
    void PlayInterlude(const std::string& track);
    void StopInterlude();
    bool InInterlude() const { return _interlude; }
    void VolumeOn();
    void VolumeOff();

    Type CurrentType() const { return _currentType; }
    // The track last started, empty when none.
    const std::string& CurrentTrack() const { return _track; }

  protected:
    void Init() override;

  private:
    // The track of a type; empty for None, Special and unknown values.
    std::string TrackOf(Type type) const;
    void Start(const std::string& track);

    Type _currentType = Type::None;
    std::string _track;
    float _volume = VOLUME_ON;
    bool _interlude = false;
    bool _interrupted = false;  // the output played something else since the track started
};

}  // namespace quill
