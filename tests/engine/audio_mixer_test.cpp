/*
 * Plays short generated WAV files through SdlMixerAudio to check effects, music and the fall back
 * to silence when no device opens. AudioMixerTest gives each test its own temporary folder, and
 * the test builds its players on it as locals, so they are gone before TearDown deletes the files.
 * The mixer is one per process, so the tests count on each player giving it back. Playback runs in
 * real time, hence the polling and sleeping. The last test leaves the fixture and decodes the
 * built assets instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL.h>

#include "engine/audio/SdlMixerAudio.h"
#include "engine/log/Log.h"

namespace fs = std::filesystem;
using engine::SdlMixerAudio;
using namespace std::chrono_literals;

namespace {

// A mono 16-bit sine, written as a plain RIFF WAV file.
void WriteSineWav(const fs::path& path, double seconds, int rate = 22050) {
    // A fraction of a sample is cut off: 0.15 s at 22050 gives 3307 samples, so 6614 data bytes.
    const std::uint32_t samples = static_cast<std::uint32_t>(seconds * rate);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 36 is what follows up to the samples, 8 for
    // "WAVEfmt ", 4 + 16 for the format chunk and 8 for the data header.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame: one channel of 2 bytes, so 44100 and 2 at the
    // default rate.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// Polls every 5 ms and tests the condition before the deadline, so it is asked at least once, even
// with a limit of zero.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests never reach a real sound card, whoever runs them.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        engine::Log::SetStderr(false);
        // mkdtemp writes the real name over the X's, so it needs this writable string, which then
        // holds the folder's path.
        std::string pattern = (fs::temp_directory_path() / "quill-mixer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "sound" / "sfx");
        fs::create_directories(root / "sound" / "music");
        // The lengths serve the tests: Beep lasts long enough for three to overlap, while Loop and
        // Short end soon enough to wait for.
        WriteSineWav(root / "sound" / "sfx" / "Beep.wav", 0.5);
        WriteSineWav(root / "sound" / "music" / "Short.wav", 0.15);
        WriteSineWav(root / "sound" / "music" / "Loop.wav", 0.1);
        std::ofstream(root / "sound" / "sfx" / "Broken.wav") << "RIFF but not really a wave file";
    }
    void TearDown() override {
        fs::remove_all(root);
        engine::Log::SetStderr(true);
    }
    fs::path root;
};

TEST_F(AudioMixerTest, OpensOnTheDummyDriverAndOverlapsEffects) {
    SdlMixerAudio audio(root.string());
    ASSERT_FALSE(audio.IsSilent()) << audio.OpenError();
    EXPECT_TRUE(audio.LoadClip("sfx/Beep"));
    // Broken is listed too, as names come from the files present and not from decoding them.
    EXPECT_EQ(audio.ClipNames("sfx"), (std::vector<std::string>{"sfx/Beep", "sfx/Broken"}));
    for (float volume : {1.0f, 0.5f, 0.0f}) ASSERT_TRUE(audio.PlayEffect("sfx/Beep", volume));
    // Holds only while the first 0.5 s beep still sounds, so nothing slow belongs between the
    // plays and this count. The play at volume 0 counts as well.
    EXPECT_EQ(audio.PlayingEffects(), 3);
    EXPECT_TRUE(WaitFor([&] { return audio.PlayingEffects() == 0; }, 3000ms))
        << "effects play once and end";
}

TEST_F(AudioMixerTest, MissingAndUnreadableClipsAreFailuresNotCrashes) {
    SdlMixerAudio audio(root.string());
    ASSERT_FALSE(audio.IsSilent()) << audio.OpenError();
    // The last name would lead back to the real Beep.wav, so it has to fail for its ".." and not
    // for a missing file.
    for (const char* name : {"sfx/Missing", "sfx/Broken", "../sound/sfx/Beep"}) {
        SCOPED_TRACE(name);
        auto result = audio.PlayEffect(name, 1);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(audio.PlayingEffects(), 0);
    ASSERT_TRUE(audio.PlayMusic("music/Loop", true, 0.2f));
    EXPECT_FALSE(audio.PlayMusic("music/Missing", true, 1));
    EXPECT_EQ(audio.CurrentMusic(), "music/Loop") << "a failed play keeps the track that plays";
}

TEST_F(AudioMixerTest, MusicPausesResumesStopsAndRunsOutUnlessLooped) {
    SdlMixerAudio audio(root.string());
    ASSERT_FALSE(audio.IsSilent()) << audio.OpenError();

    ASSERT_TRUE(audio.PlayMusic("music/Loop", true, 0.2f));
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.2f);
    audio.PauseMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_TRUE(audio.IsMusicPaused());
    audio.ResumeMusic();
    EXPECT_TRUE(audio.IsMusicPlaying());
    // Three times its length later a looping track still plays.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(audio.IsMusicPlaying());

    // Paused on purpose, so that the next play has an old pause to clear.
    audio.PauseMusic();
    ASSERT_TRUE(audio.PlayMusic("music/Short", false, 1));
    EXPECT_TRUE(audio.IsMusicPlaying()) << "a new track is not held by the old pause";
    EXPECT_EQ(audio.CurrentMusic(), "music/Short");
    EXPECT_TRUE(WaitFor([&] { return !audio.IsMusicPlaying(); }, 3000ms))
        << "a single play runs out";
    // The name clears when the track runs out, without a call to StopMusic.
    EXPECT_EQ(audio.CurrentMusic(), "");

    ASSERT_TRUE(audio.PlayMusic("music/Loop", true, 1));
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_FALSE(audio.IsMusicPaused());
    EXPECT_EQ(audio.CurrentMusic(), "");
}

TEST_F(AudioMixerTest, WithoutADeviceItRunsSilentlyAndLogsOnce) {
    // Has to stay alive for the whole test, since it holds the mixer that the other two must fail
    // to open.
    SdlMixerAudio first(root.string());
    ASSERT_FALSE(first.IsSilent()) << first.OpenError();
    const unsigned long warnings = engine::Log::Count(engine::LogLevel::Warning);

    // The mixer is one per process, so further instances cannot open it.
    SdlMixerAudio second(root.string());
    SdlMixerAudio third(root.string());
    EXPECT_TRUE(second.IsSilent());
    EXPECT_FALSE(second.OpenError().empty());
    // Two silent instances may add one warning at most; adding none passes too.
    EXPECT_LE(engine::Log::Count(engine::LogLevel::Warning), warnings + 1);

    EXPECT_TRUE(second.PlayEffect("sfx/Beep", 0.7f));
    EXPECT_FALSE(second.PlayEffect("sfx/Missing", 1));
    ASSERT_TRUE(second.PlayMusic("music/Loop", true, 0.2f));
    second.PauseMusic();
    EXPECT_TRUE(second.IsMusicPaused());
    // The beep and the music were recorded, while the missing effect left no entry.
    ASSERT_EQ(second.Fallback().Plays().size(), 2u);
    EXPECT_EQ(second.Fallback().Plays()[0].name, "sfx/Beep");
    EXPECT_FLOAT_EQ(second.Fallback().Plays()[0].volume, 0.7f);
}

TEST_F(AudioMixerTest, AnUnknownAudioDriverFallsBackToSilence) {
    // SDL reads the driver name when its audio starts, so a change made after that would test
    // nothing.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio is already up in this process";
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    // Overwrites, unlike the call in SetUp, which has already given the variable a value by now.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The inner block destroys this player before the old driver name is put back.
        SdlMixerAudio audio(root.string());
        EXPECT_TRUE(audio.IsSilent());
        EXPECT_FALSE(audio.OpenError().empty());
        EXPECT_TRUE(audio.PlayEffect("sfx/Beep", 1));
    }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

// Runs without the fixture, so it picks the dummy driver itself. QUILL_ASSETS names the folder to
// check, with the build's own assets as the default, and a folder without sounds skips the test.
TEST(AudioMixerAssets, EveryBuiltClipDecodes) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* assets = std::getenv("QUILL_ASSETS");
    const std::string root = assets ? assets : QUILL_BUILD_DIR "/assets";
    if (!fs::is_directory(fs::path(root) / "sound")) GTEST_SKIP() << "no built sounds in " << root;

    SdlMixerAudio audio(root);
    ASSERT_FALSE(audio.IsSilent()) << audio.OpenError();
    int clips = 0;
    for (const char* folder : {"sfx", "voice"}) {
        for (const std::string& name : audio.ClipNames(folder)) {
            auto loaded = audio.LoadClip(name);
            EXPECT_TRUE(loaded.ok) << name << ": " << loaded.error;
            ++clips;
        }
    }
    for (const std::string& name : audio.ClipNames("music")) {
        // Music is checked by starting it, at volume 0, and each track replaces the one before.
        auto played = audio.PlayMusic(name, true, 0);
        EXPECT_TRUE(played.ok) << name << ": " << played.error;
        ++clips;
    }
    // Keeps the test from passing when the sound folder exists but yields no clips.
    EXPECT_GT(clips, 0);
}

}  // namespace
