/*
 * Checks SilentAudio, the player that makes no sound but keeps a record of what it was asked to
 * play. Clips become known through AddClip or from an assets folder, and a play succeeds only for
 * a known, well-formed name. Accepted effects and music land in one list, Plays, in call order,
 * which the tests read back along with the music state. Time comes from a clock the test supplies,
 * so nothing here waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/SilentAudio.h"

namespace fs = std::filesystem;
using engine::AudioKind;
using engine::SilentAudio;

namespace {

TEST(AudioSilent, RecordsEveryEffectWithItsTimeAndVolume) {
    SilentAudio audio;
    audio.AddClip("sfx/Daub");
    audio.AddClip("sfx/Hit");
    double now = 1.5;
    // The clock captures now by reference, so assigning to now later moves the time stamped on the
    // plays that follow.
    audio.SetClock([&] { return now; });

    EXPECT_TRUE(audio.PlayEffect("sfx/Daub", 1.0f));
    EXPECT_TRUE(audio.PlayEffect("sfx/Daub", 0.5f));  // overlapping the first
    now = 2.25;
    EXPECT_TRUE(audio.PlayEffect("sfx/Hit", 3.0f));
    EXPECT_TRUE(audio.PlayEffect("sfx/Hit", -1.0f));
    EXPECT_TRUE(audio.PlayEffect("sfx/Hit", std::nanf("")));

    ASSERT_EQ(audio.Plays().size(), 5u);
    EXPECT_EQ(audio.PlayCount("sfx/Daub"), 2);
    EXPECT_EQ(audio.Plays()[1].time, 1.5);
    EXPECT_EQ(audio.Plays()[1].volume, 0.5f);
    EXPECT_EQ(audio.Plays()[2].kind, AudioKind::Effect);
    EXPECT_EQ(audio.Plays()[2].time, 2.25);
    EXPECT_EQ(audio.Plays()[2].volume, 1.0f) << "volumes clamp to 0..1";
    EXPECT_EQ(audio.Plays()[3].volume, 0.0f);
    EXPECT_EQ(audio.Plays()[4].volume, 0.0f) << "NaN is silence";
}

TEST(AudioSilent, MissingOrMalformedClipNamesFailAndRecordNothing) {
    SilentAudio audio;
    audio.AddClip("sfx/Daub");
    // Some of these, such as "sfx/../sfx/Daub" and "sfx//Daub", would reach the known clip if the
    // path were tidied up, so they must be refused for their form.
    for (const char* name : {"sfx/Nope", "", "../secret", "sfx/../sfx/Daub", "/sfx/Daub",
                             "sfx//Daub", "sfx\\Daub", "sfx/"}) {
        SCOPED_TRACE(name);
        auto effect = audio.PlayEffect(name, 1);
        EXPECT_FALSE(effect.ok);
        EXPECT_FALSE(effect.error.empty());
        EXPECT_FALSE(audio.PlayMusic(name, true, 1));
    }
    EXPECT_TRUE(audio.Plays().empty());
    EXPECT_EQ(audio.CurrentMusic(), "");
}

TEST(AudioSilent, MusicPlaysPausesResumesRestartsAndStops) {
    SilentAudio audio;
    audio.AddClip("music/Lobby");
    audio.AddClip("music/Ski");
    EXPECT_FALSE(audio.IsMusicPlaying());
    audio.PauseMusic();
    EXPECT_FALSE(audio.IsMusicPaused()) << "nothing to pause";

    ASSERT_TRUE(audio.PlayMusic("music/Lobby", true, 0.2f));
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.CurrentMusic(), "music/Lobby");
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.2f);
    EXPECT_TRUE(audio.Plays().back().loop);

    audio.PauseMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_TRUE(audio.IsMusicPaused());
    // A volume set during a pause must outlast the resume, which would fail if resuming brought
    // back the 0.2 from the start.
    audio.SetMusicVolume(0);
    audio.ResumeMusic();
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.MusicVolume(), 0.0f);

    audio.PauseMusic();
    ASSERT_TRUE(audio.PlayMusic("music/Ski", false, 1));
    EXPECT_TRUE(audio.IsMusicPlaying()) << "a new track is not held by the old pause";
    EXPECT_EQ(audio.CurrentMusic(), "music/Ski");

    // A failed play leaves the running track alone.
    EXPECT_FALSE(audio.PlayMusic("music/Missing", true, 1));
    EXPECT_EQ(audio.CurrentMusic(), "music/Ski");

    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
    EXPECT_FALSE(audio.IsMusicPaused());
    EXPECT_EQ(audio.CurrentMusic(), "");
    // Stopping keeps the record, and pausing and resuming Lobby did not count as a second play.
    EXPECT_EQ(audio.PlayCount("music/Lobby"), 1);
    EXPECT_EQ(audio.PlayCount("music/Ski"), 1);
}

TEST(AudioSilent, KnowsTheClipsOfItsAssetsFolder) {
    std::string pattern = (fs::temp_directory_path() / "quill-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "sound" / "sfx" / "nested");
    // Hit comes in two formats to show that it is listed once, and notes.txt is there to be
    // ignored.
    for (const char* file : {"Daub.ogg", "Hit.wav", "Hit.ogg", "notes.txt", "nested/Deep.ogg"})
        std::ofstream(root / "sound" / "sfx" / file) << "x";

    SilentAudio audio(root.string());
    audio.AddClip("sfx/Extra");
    audio.AddClip("voice/M_1");
    // Names come back sorted, with added clips among those found on disk. The nested Deep is left
    // out, yet it loads by its full name below.
    EXPECT_EQ(audio.ClipNames("sfx"),
              (std::vector<std::string>{"sfx/Daub", "sfx/Extra", "sfx/Hit"}));
    EXPECT_TRUE(audio.ClipNames("nothing-here").empty());
    EXPECT_TRUE(audio.LoadClip("sfx/Daub"));
    EXPECT_TRUE(audio.LoadClip("sfx/nested/Deep"));
    EXPECT_FALSE(audio.LoadClip("sfx/notes"));
    EXPECT_TRUE(audio.PlayEffect("sfx/Hit", 1));
    fs::remove_all(root);
}

}  // namespace
