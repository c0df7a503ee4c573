// The three sound managers and the click sound on the recording silent
// device, under the virtual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/records/PrefKeys.h"
#include "common/util/Random.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/ButtonClickSound.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SFXManager.h"
#include "game/audio/VoiceManager.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// Reads back what the recording device of the base fixture was asked to play. The device knows
// clips by folder and name, such as sfx/Daub, while the managers are called with the bare name.
class SoundTest : public servicetest::ServiceApp {
  protected:
    // Gives one entry per play in the order recorded, so the size counts the plays and the
    // differences between neighbours are the gaps in seconds.
    std::vector<double> PlayTimes(const std::string& clip) const {
        std::vector<double> times;
        for (const auto& p : audio.Plays())
            if (p.name == clip) times.push_back(p.time);
        return times;
    }
    // A muted play still has an entry, with volume 0. That tells a clip played silently from one
    // that was never sent to the device, which leaves the list empty.
    std::vector<float> PlayVolumes(const std::string& clip) const {
        std::vector<float> volumes;
        for (const auto& p : audio.Plays())
            if (p.name == clip) volumes.push_back(p.volume);
        return volumes;
    }
    // Reads the whole log file from the app's data folder. A file that cannot be opened gives an
    // empty string, so a search in it fails instead of crashing.
    std::string LogText() {
        std::ifstream in(std::filesystem::path(App().DataFolder()) / engine::Log::FILE_NAME);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void RunSeconds(double s) { App().RunFor(s); }
};

using EffectsTest = SoundTest;

// The cases close in on the window from both sides: a second Daub 0.15 s after the first is
// dropped, one 0.2 s after it plays, so the limit lies between the two.
TEST_F(EffectsTest, TheSameEffectPlaysOncePerRepeatWindowOthersOverlap) {
    struct Case {
        double apart;
        int plays;
    };
    for (const Case c : {Case{0.1, 1}, Case{0.15, 1}, Case{0.2, 2}, Case{0.5, 2}}) {
        SFXManager& sfx = SFXManager::Instance(World());
        audio.ClearPlays();
        sfx.PlayEffect("Daub");
        RunSeconds(c.apart);
        sfx.PlayEffect("Daub");
        // Also lets the window of this pass run out. Otherwise the first Daub of the next case
        // could be dropped and its count would come out one short.
        RunSeconds(0.5);
        EXPECT_EQ(audio.PlayCount("sfx/Daub"), c.plays) << c.apart << " s apart";
    }
}

TEST_F(EffectsTest, DifferentEffectsAtTheSameMomentBothPlay) {
    SFXManager& sfx = SFXManager::Instance(World());
    sfx.PlayEffect("Daub");
    sfx.PlayEffect("Hit");
    EXPECT_EQ(audio.PlayCount("sfx/Daub"), 1);
    EXPECT_EQ(audio.PlayCount("sfx/Hit"), 1);
}

// The delay is checked from both sides: nothing has played at 0.45 s, and by 0.55 s there is one
// play, stamped within 0.02 s of the half second.
TEST_F(EffectsTest, ADelayedEffectPlaysAfterItsDelayOfGameTime) {
    SFXManager& sfx = SFXManager::Instance(World());
    const double start = Now();
    sfx.PlayEffect("AppearChest", 0.5f);
    RunSeconds(0.45);
    EXPECT_EQ(audio.PlayCount("sfx/AppearChest"), 0);
    RunSeconds(0.1);
    // Has to be an assertion that stops the test, as the next line reads the first element.
    ASSERT_EQ(PlayTimes("sfx/AppearChest").size(), 1u);
    EXPECT_NEAR(PlayTimes("sfx/AppearChest")[0] - start, 0.5, 0.02);
}

// The third argument makes the effect chainable. At 0.05 s apart a plain effect would lose its
// second play, since the window test above drops one even at 0.15 s.
TEST_F(EffectsTest, AChainableEffectDoesNotHoldTheRepeatWindow) {
    SFXManager& sfx = SFXManager::Instance(World());
    sfx.PlayEffect("Daub", 0, true);
    RunSeconds(0.05);
    sfx.PlayEffect("Daub", 0, true);
    EXPECT_EQ(audio.PlayCount("sfx/Daub"), 2);
}

// A wrong name must neither crash nor reach the device. The log line is the only trace it leaves,
// so its wording is part of the check.
TEST_F(EffectsTest, AnEffectWithoutAClipIsLoggedAndNothingPlays) {
    SFXManager& sfx = SFXManager::Instance(World());
    sfx.PlayEffect("NoSuchEffect");
    RunSeconds(0.3);
    EXPECT_TRUE(audio.Plays().empty());
    EXPECT_NE(LogText().find("No audio clip : NoSuchEffect"), std::string::npos);
}

TEST_F(EffectsTest, LoopsPlayEachTimeAfterDelayAndIntervalWithoutTheRepeatCheck) {
    SFXManager& sfx = SFXManager::Instance(World());
    const double start = Now();
    // The interval comes before the delay in the arguments: 0.05 s and 0.1 s here. The first tick
    // waits the delay alone and sounds at 0.1 s, the next ones follow at about 0.25 s and 0.4 s.
    sfx.PlayEffectLoops("Tick", 3, 0.05f, 0.1f);
    RunSeconds(1);
    const std::vector<double> times = PlayTimes("sfx/Tick");
    ASSERT_EQ(times.size(), 3u);
    // Each repetition waits the interval and then its delay again.
    EXPECT_NEAR(times[0] - start, 0.1, 0.02);
    // A gap of 0.15 s is one at which PlayEffect drops the repeat, so three plays also show that
    // loops pass by the window.
    EXPECT_NEAR(times[1] - times[0], 0.15, 0.02);
    EXPECT_NEAR(times[2] - times[1], 0.15, 0.02);

    // A loop over a name without a clip must stay silent for all its repetitions, not just for the
    // first.
    audio.ClearPlays();
    sfx.PlayEffectLoops("NoSuchEffect", 3, 0.05f, 0);
    RunSeconds(0.5);
    EXPECT_TRUE(audio.Plays().empty());
}

TEST_F(EffectsTest, TheButtonClickIgnoresTheRepeatWindowAndVolumeFollowsTheSetting) {
    // Written before the manager is first asked for, because it takes its starting volume from
    // this setting.
    prefs.SetInt(PrefKeys::IS_SOUND_FX_ON, 0);
    SFXManager& sfx = SFXManager::Instance(World());
    sfx.PlayButtonEffect();
    sfx.PlayButtonEffect();
    // Two clicks at the same moment give two entries, so the window did not apply. Both are 0, so
    // the setting mutes the volume and does not suppress the play.
    EXPECT_EQ(PlayVolumes("sfx/Button"), (std::vector<float>{0, 0}));
    // Changes the running manager only. The stored setting is still 0, yet the next effect plays
    // at full volume.
    sfx.SetVolumn(1);
    sfx.PlayEffect("Hit");
    EXPECT_EQ(PlayVolumes("sfx/Hit"), (std::vector<float>{1}));
}

// Looks in the manager's own clip table, whose keys have no sfx/ in front. A name added to the
// game belongs in this list and in the one of the sound asset test.
TEST_F(EffectsTest, EveryEffectTheGameNamesHasAClip) {
    SFXManager& sfx = SFXManager::Instance(World());
    for (const char* name :
         {"Button",     "Daub",        "Undaub",    "EarnExp",   "EarnCoin",        "EarnKey",
          "EarnChest",  "BadBingo",    "Hit",       "PaperFlip", "ItemDrop",        "Item",
          "ItemFilled", "AppearChest", "OpenChest", "ChestKey",  "ChestCollection", "EarnReward",
          "Shop",       "LevelUp",     "Tick"})
        EXPECT_EQ(sfx.audioClips.count(name), 1u) << name;
}

using MusicTest = SoundTest;

TEST_F(MusicTest, EachTypePlaysItsTrackInALoop) {
    using T = MusicManager::Type;
    const struct {
        T type;
        const char* track;
    } table[] = {
        {T::Lobby, "music/bgmLobby"},
        {T::Tournament, "music/bgmTournament"},
        {T::SummerParadise, "music/bgmClassic_0"},
        {T::Ski, "music/bgmClassic_1"},
        {T::Mountain, "music/bgmClassic_2"},
        {T::Mars, "music/bgmClassic_3"},
        {T::Valentine, "music/bgmClassic_4"},
        {T::Frosty, "music/bgmClassic_5"},
        {T::Holloween, "music/bgmClassic_6"},
        {T::Dancing, "music/bgmClassic_7"},
        {T::ThanksGiving, "music/bgmClassic_8"},
        {T::ChristMas, "music/bgmClassic_9"},
        {T::CherryBlossom, "music/bgmClassic_10"},
        {T::Lucky, "music/bgmClassic_11"},
        {T::Lantern, "music/bgmClassic_12"},
        {T::Santorini, "music/bgmClassic_13"},
        {T::NewYork, "music/bgmClassic_14"},
        {T::Serengeti, "music/bgmClassic_15"},
    };
    MusicManager& music = MusicManager::Instance(World());
    // All rows share one manager, so each Play also has to replace the looping track of the row
    // before it.
    for (const auto& row : table) {
        music.Play(row.type);
        EXPECT_EQ(audio.CurrentMusic(), row.track);
        EXPECT_TRUE(audio.Plays().back().loop);
        EXPECT_EQ(music.CurrentType(), row.type);
    }
}

// Room ids run in steps of ten from 10010, in the order of the numbered tracks: 10060 is five
// steps on and gives Frosty, which plays bgmClassic_5. The last is 10160 with bgmClassic_15. An id
// past the end, or between two steps like 10015, gives nullopt, which stands for no change of
// music.
TEST_F(MusicTest, RoomsChooseTheirMusicAndOtherRoomsKeepWhatPlays) {
    using T = MusicManager::Type;
    EXPECT_EQ(MusicManager::RoomMusic(10010), T::SummerParadise);
    EXPECT_EQ(MusicManager::RoomMusic(10020), T::Ski);
    EXPECT_EQ(MusicManager::RoomMusic(10060), T::Frosty);
    EXPECT_EQ(MusicManager::RoomMusic(10160), T::Serengeti);
    EXPECT_EQ(MusicManager::RoomMusic(20010), T::Tournament);
    EXPECT_EQ(MusicManager::RoomMusic(10170), std::nullopt);
    EXPECT_EQ(MusicManager::RoomMusic(10015), std::nullopt);
}

// Playing the current type again does nothing at all: it neither restarts the track nor lifts a
// pause. Only Resume or a different type gets paused music going.
TEST_F(MusicTest, TheSameTypeAgainKeepsTheTrackGoingEvenWhenPaused) {
    using T = MusicManager::Type;
    MusicManager& music = MusicManager::Instance(World());
    music.Play(T::Lobby);
    music.Play(T::Lobby);
    EXPECT_EQ(audio.PlayCount("music/bgmLobby"), 1);
    music.Pause();
    music.Play(T::Lobby);
    EXPECT_TRUE(audio.IsMusicPaused());
    music.Resume();
    EXPECT_TRUE(audio.IsMusicPlaying());
    // A new type starts its track, paused or not.
    music.Pause();
    music.Play(T::Mars);
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.CurrentMusic(), "music/bgmClassic_3");
}

TEST_F(MusicTest, SpecialRestartsTheCurrentTrackNoneOnlyRecordsAndStopForgets) {
    using T = MusicManager::Type;
    MusicManager& music = MusicManager::Instance(World());
    music.Play(T::Lobby);
    // Special names no track of its own. It starts the current one from the beginning, so the
    // lobby track is counted a second time.
    music.Play(T::Special);
    EXPECT_EQ(audio.PlayCount("music/bgmLobby"), 2);
    // A number cast to the type that has no track of its own acts like Special, which brings the
    // count to 3.
    music.Play(static_cast<T>(25));
    EXPECT_EQ(audio.PlayCount("music/bgmLobby"), 3);

    music.Play(T::None);
    EXPECT_EQ(music.CurrentType(), T::None);
    // The recorded type and the sound part ways here: the type is None while the lobby track plays
    // on.
    EXPECT_TRUE(audio.IsMusicPlaying());
    // None was recorded, so the lobby's music starts again.
    music.Play(T::Lobby);
    EXPECT_EQ(audio.PlayCount("music/bgmLobby"), 4);

    music.Stop();
    EXPECT_EQ(music.CurrentType(), T::None);
    EXPECT_EQ(audio.CurrentMusic(), "");
    // Stop has cleared the current track as well as the type, so Special finds nothing to restart
    // and the device stays without music.
    music.Play(T::Special);
    EXPECT_EQ(audio.CurrentMusic(), "");
}

TEST_F(MusicTest, VolumeStartsFromTheSettingAndSwitches) {
    // Has to come before the manager is made, which sets the device's music volume from it at
    // once, before any track plays.
    prefs.SetInt(PrefKeys::IS_BGM_ON, 0);
    MusicManager& music = MusicManager::Instance(World());
    EXPECT_EQ(audio.MusicVolume(), 0);
    music.VolumeOn();
    // Switching on goes to the low music level of 0.2, not to 1, and a track started afterwards is
    // recorded with that same level.
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.2f);
    music.Play(MusicManager::Type::Lobby);
    EXPECT_FLOAT_EQ(audio.Plays().back().volume, 0.2f);
    music.VolumeOff();
    EXPECT_EQ(audio.MusicVolume(), 0);
}

// No setting is written here, so this covers a first start: a missing value counts as on.
TEST_F(MusicTest, TheSettingOnByDefaultStartsAtTheLowMusicVolume) {
    MusicManager::Instance(World());
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.2f);
}

using VoiceTest = SoundTest;

// PlayVoice puts M_ or F_ in front of the line according to the voice set at the time, while
// PlayVoiceC takes the clip name as it stands.
TEST_F(VoiceTest, LinesSpeakInTheCurrentVoiceAfterTheirDelay) {
    VoiceManager& voice = VoiceManager::Instance(World());
    voice.SetVoice(VoiceType::Male);
    voice.PlayVoice("23");
    EXPECT_EQ(audio.PlayCount("voice/M_23"), 1);
    voice.SetVoice(VoiceType::Female);
    const double start = Now();
    voice.PlayVoice("PerfectBingo", 1);
    RunSeconds(1.05);
    ASSERT_EQ(PlayTimes("voice/F_PerfectBingo").size(), 1u);
    EXPECT_NEAR(PlayTimes("voice/F_PerfectBingo")[0] - start, 1, 0.02);
    voice.PlayVoiceC("Waa");
    EXPECT_EQ(audio.PlayCount("voice/Waa"), 1);
    voice.PlayVoiceC("NoSuchLine");
    voice.PlayVoice("NoSuchLine");
    // The three are M_23, F_PerfectBingo and Waa. The two unknown lines before this added nothing,
    // by either way of playing.
    EXPECT_EQ(audio.Plays().size(), 3u);
}

TEST_F(VoiceTest, EveryCallerLineHasBothVoices) {
    VoiceManager& voice = VoiceManager::Instance(World());
    for (int n = 1; n <= 75; ++n) {
        EXPECT_EQ(voice.audioClips.count("M_" + std::to_string(n)), 1u) << n;
        EXPECT_EQ(voice.audioClips.count("F_" + std::to_string(n)), 1u) << n;
    }
    for (const char* clip : {"Waa", "Bingo_1", "Bingo_2", "Welcome", "M_BadBingo2", "F_Ready"})
        EXPECT_EQ(voice.audioClips.count(clip), 1u) << clip;
}

TEST_F(VoiceTest, BothAlternatesFromRoundToRoundAfterARandomFirstPick) {
    // Collects the first pick of each seed. Both voices must turn up within the sixteen, which
    // shows that the first pick is drawn and not fixed.
    std::set<VoiceType> firsts;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        Random::Seed(seed);
        VoiceManager& voice = VoiceManager::Instance(World());
        // Forgets the last voice so that the next choice is drawn at random. Without this, each
        // pass after the first would simply alternate from the voice the pass before ended on.
        voice.currentVoice = static_cast<VoiceType>(0);
        voice.ChooseVoice();
        const VoiceType first = voice.Voice();
        firsts.insert(first);
        voice.ChooseVoice();
        EXPECT_NE(voice.Voice(), first);
        voice.ChooseVoice();
        EXPECT_EQ(voice.Voice(), first);
    }
    EXPECT_EQ(firsts, (std::set<VoiceType>{VoiceType::Male, VoiceType::Female}));
}

TEST_F(VoiceTest, ASingleVoiceSettingIsUsedAsItIs) {
    VoiceManager& voice = VoiceManager::Instance(World());
    for (VoiceType setting : {VoiceType::Male, VoiceType::Female, VoiceType::Male}) {
        // The setting is read when a voice is chosen, so a change made between rounds counts from
        // the next ChooseVoice.
        GameData::Instance().SetVoice(setting);
        voice.ChooseVoice();
        EXPECT_EQ(voice.Voice(), setting);
    }
}

// Mute works in two ways. A called number has no clip for a mute voice and is never sent to the
// device, while a line played by its full name is sent with volume 0.
TEST_F(VoiceTest, MuteSilencesCalledNumbersAndNamedLines) {
    prefs.SetInt(PrefKeys::VOICE_TYPE, static_cast<int>(VoiceType::Mute));
    VoiceManager& voice = VoiceManager::Instance(World());
    EXPECT_EQ(voice.Volume(), 0);
    voice.ChooseVoice();
    EXPECT_EQ(voice.Voice(), VoiceType::Mute);
    voice.PlayVoice("23");
    voice.PlayVoiceC("Welcome");
    EXPECT_EQ(audio.PlayCount("voice/M_23") + audio.PlayCount("voice/F_23"), 0);
    EXPECT_EQ(PlayVolumes("voice/Welcome"), (std::vector<float>{0}));
    // Raises the volume only, the voice remains Mute. The second Welcome is therefore heard at 1
    // while the first keeps its recorded 0.
    voice.VolumeOn();
    voice.PlayVoiceC("Welcome");
    EXPECT_EQ(PlayVolumes("voice/Welcome"), (std::vector<float>{0, 1}));
}

using ClickTest = SoundTest;

TEST_F(ClickTest, AClickSoundsUnlessTheObjectsButtonIsDisabled) {
    engine::Node& scene = Scene();
    // Builds a control 100 wide that carries the click sound. Callers place them 300 apart, so a
    // click hits just one. Returns null when no button was asked for.
    auto makeControl = [&](const char* name, float x, bool withButton) {
        engine::Node* n = scene.CreateChild(name);
        n->SetPosition({x, 0});
        n->SetSize({100, 100});
        n->AddComponent<engine::Image>();
        engine::Button* b = withButton ? n->AddComponent<engine::Button>() : nullptr;
        n->AddComponent<ButtonClickSound>();
        return b;
    };
    engine::Button* enabled = makeControl("enabled", -300, true);
    engine::Button* disabled = makeControl("disabled", 0, true);
    makeControl("plain", 300, false);
    disabled->SetInteractable(false);
    Frames(1);

    Click({-300, 0});
    EXPECT_EQ(audio.PlayCount("sfx/Button"), 1);
    Click({0, 0});
    EXPECT_EQ(audio.PlayCount("sfx/Button"), 1);
    // A control with no button at all still sounds. The two clicks come without a pause and both
    // count, taking the total from 1 to 3.
    Click({300, 0});
    Click({300, 0});
    EXPECT_EQ(audio.PlayCount("sfx/Button"), 3);
    // The first button sounded earlier and is disabled only now, so its state must be looked at on
    // every click and not once at the start.
    enabled->SetInteractable(false);
    Click({-300, 0});
    EXPECT_EQ(audio.PlayCount("sfx/Button"), 3);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

TEST_F(VoiceTest, WithoutADeviceHandedInTheManagersPlayOnSilence) {
    // Takes the device away before either manager is asked for. They then make do with a silent
    // one, and their clip tables must be filled all the same.
    SoundDevice::Use(nullptr);
    VoiceManager& voice = VoiceManager::Instance(World());
    SFXManager& sfx = SFXManager::Instance(World());
    EXPECT_TRUE(voice.audioSource->IsSilent());
    EXPECT_EQ(voice.audioClips.count("M_23"), 1u);
    EXPECT_EQ(sfx.audioClips.count("Daub"), 1u);
    voice.SetVoice(VoiceType::Male);
    voice.PlayVoice("23");
    EXPECT_TRUE(audio.Plays().empty());  // the test's own device was not used
}

}  // namespace
}  // namespace quill
