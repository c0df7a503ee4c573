// The generated sound set: every clip the game asks for by name is built,
// decodes through the same mixer the game plays it with, lasts a sensible
// time, is audible and does not clip.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The rate asked of the mixer and the one MedianPitch reckons with. The two must agree, or the
// pitches come out scaled.
constexpr int kRate = 44100;

// QUILL_ASSETS, when set, points the tests at another asset folder. Otherwise the build's own
// assets are measured.
fs::path SoundDir() {
    const char* env = std::getenv("QUILL_ASSETS");
    return fs::path(env ? env : QUILL_BUILD_DIR "/assets") / "sound";
}

const std::vector<std::string> kEffects = {
    "Button",     "Daub",        "Undaub",    "EarnExp",   "EarnCoin",        "EarnKey",
    "EarnChest",  "BadBingo",    "Hit",       "PaperFlip", "ItemDrop",        "Item",
    "ItemFilled", "AppearChest", "OpenChest", "ChestKey",  "ChestCollection", "EarnReward",
    "Shop",       "LevelUp",     "Tick"};

// The lines that exist once per caller: 75 numbers and 10 phrases, 85 in all, without the M_ or F_
// in front.
std::vector<std::string> CallerLines() {
    std::vector<std::string> names;
    for (int n = 1; n <= 75; ++n) names.push_back(std::to_string(n));
    for (const char* line : {"Ready", "Three", "Two", "One", "Go", "BadBingo1", "BadBingo2",
                             "FewMoreBingos", "RoundOver", "PerfectBingo"})
        names.push_back(line);
    return names;
}

// Two clips for each of the 85 lines and 4 clips that belong to no caller make 174 files.
std::vector<std::string> VoiceClips() {
    std::vector<std::string> clips;
    for (const auto& name : CallerLines()) {
        clips.push_back("M_" + name);
        clips.push_back("F_" + name);
    }
    for (const char* clip : {"Waa", "Bingo_1", "Bingo_2", "Welcome"}) clips.push_back(clip);
    return clips;
}

// The two named tracks and bgmClassic_0 to 15. The video ad's loop is left out because it is much
// shorter and has limits of its own.
std::vector<std::string> MusicTracks() {
    std::vector<std::string> tracks = {"bgmLobby", "bgmTournament"};
    for (int i = 0; i < 16; ++i) tracks.push_back("bgmClassic_" + std::to_string(i));
    return tracks;
}

// Measurements of one clip, with levels on a scale where 1 is full. When ok is false the rest
// stays at zero and means nothing.
struct Decoded {
    bool ok = false;
    std::vector<float> mono;  // the clip itself, for closer looks
    double seconds = 0;
    double peak = 0;
    double rms = 0;
    double tailRms = 0;  // over the last quarter second
    size_t fullScale = 0;
    size_t hash = 0;
};

class SoundAssets : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The 0 keeps a driver already chosen in the environment. It has to be set before
        // SDL_Init, which opens the audio driver, so that a machine without a sound card can run
        // the tests.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        // Mix_LoadWAV converts what it loads to the format opened here, so Decode can read each
        // clip as signed 16-bit samples whatever the file holds.
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    static Decoded Decode(const fs::path& file) {
        Decoded d;
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) return d;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // Asks what the mixer was really opened with, since rate and channels may differ from the
        // request. Lengths and frames are worked out from these values.
        Mix_QuerySpec(&freq, &format, &channels);
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t count = chunk->alen / sizeof(int16_t);
        const size_t frames = count / channels;
        // At 44100 Hz in mono the tail is the last 11025 samples. The min keeps a shorter clip
        // from wrapping below zero; all of it then counts as tail.
        const size_t tailFrom = count - std::min(count, size_t(freq / 4) * channels);
        double sum = 0, tail = 0;
        std::string bytes(reinterpret_cast<const char*>(chunk->abuf), chunk->alen);
        for (size_t i = 0; i < count; ++i) {
            const double v = s[i] / 32768.0;
            d.peak = std::max(d.peak, std::fabs(v));
            sum += v * v;
            if (i >= tailFrom) tail += v * v;
            if (s[i] >= 32767 || s[i] <= -32768) ++d.fullScale;
            // Keeps the first channel of each frame and drops any others, so the list has one
            // sample per frame.
            if (i % channels == 0) d.mono.push_back(float(v));
        }
        d.ok = true;
        d.seconds = double(frames) / freq;
        d.rms = count ? std::sqrt(sum / count) : 0;
        d.tailRms = count > tailFrom ? std::sqrt(tail / (count - tailFrom)) : 0;
        d.hash = std::hash<std::string>{}(bytes);
        // The samples belong to the chunk, so everything needed from them has been measured or
        // copied by now.
        Mix_FreeChunk(chunk);
        return d;
    }

    // Loads, measures and checks one clip against its kind's limits.
    static Decoded Check(const std::string& kind, const std::string& name, double minSec,
                         double maxSec) {
        const fs::path file = SoundDir() / kind / (name + ".ogg");
        SCOPED_TRACE(file.string());
        EXPECT_TRUE(fs::exists(file)) << "missing clip";
        Decoded d = Decode(file);
        EXPECT_TRUE(d.ok) << "does not decode: " << Mix_GetError();
        // Stops at the one real failure. The zeros of an undecoded clip would only add misleading
        // ones about length and loudness.
        if (!d.ok) return d;
        EXPECT_GE(d.seconds, minSec);
        EXPECT_LE(d.seconds, maxSec);
        EXPECT_GT(d.peak, 0.2) << "too quiet";
        EXPECT_GT(d.rms, 0.01) << "silent";
        // Up to 7 samples at full scale pass, so a lone peak that touches the limit is not taken
        // for clipping.
        EXPECT_LT(d.fullScale, 8u) << "clipped";
        return d;
    }
};

// Median voice pitch in Hz: autocorrelation over the loud frames, at a
// quarter of the mixer's rate, searching 70 to 400 Hz.
double MedianPitch(const std::vector<float>& x) {
    // Averages each group of four samples into one, which brings 44100 Hz down to 11025 Hz and
    // makes the search below much cheaper. Up to three samples at the end are dropped.
    std::vector<float> y;
    for (size_t i = 0; i + 4 <= x.size(); i += 4)
        y.push_back((x[i] + x[i + 1] + x[i + 2] + x[i + 3]) / 4);
    const double rate = kRate / 4.0;
    // A lag is a period in samples: 11025 / 400 gives 27 for the highest pitch, 11025 / 70 gives
    // 157 for the lowest. A frame of 512 lasts about 46 ms.
    const size_t frame = 512, minLag = size_t(rate / 400), maxLag = size_t(rate / 70);
    double total = 0;
    for (float v : y) total += v * v;
    const double loud = y.empty() ? 0 : total / y.size();
    std::vector<double> pitches;
    // Frames overlap by half. The bound leaves room for the longest lag behind the frame, so the
    // comparison never reads past the end; a clip too short for that yields no frames.
    for (size_t start = 0; start + frame + maxLag < y.size(); start += frame / 2) {
        double energy = 0;
        for (size_t i = 0; i < frame; ++i) energy += y[start + i] * y[start + i];
        // Skips frames quieter than the clip's average, where pauses and soft consonants would
        // give chance pitches.
        if (energy / frame < loud) continue;
        double best = 0;
        size_t bestLag = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double c = 0, e = 0;
            for (size_t i = 0; i < frame; ++i) {
                c += y[start + i] * y[start + i + lag];
                e += y[start + i + lag] * y[start + i + lag];
            }
            // Dividing by the energy of both stretches makes 1 a perfect repeat however loud the
            // frame is. The tiny constant prevents a division by zero in silence.
            const double r = c / std::sqrt(energy * e + 1e-12);
            if (r > best) best = r, bestLag = lag;
        }
        // Only clearly periodic frames count. A best above 0.6 also means that bestLag was set, so
        // the division is sound: a lag of 100 gives about 110 Hz.
        if (best > 0.6) pitches.push_back(rate / bestLag);
    }
    // Zero stands for no pitch found. No real result can be zero, as the longest lag still gives
    // about 70 Hz.
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

// Checks both ways: each listed file exists and is listed once, and each name from the tables
// above is listed. Extra files in the list are accepted as long as they exist.
TEST_F(SoundAssets, ManifestListsEveryClipAndOnlyBuiltOnes) {
    std::ifstream in(SoundDir() / "MANIFEST.txt");
    ASSERT_TRUE(in) << "no MANIFEST.txt in " << SoundDir();
    std::set<std::string> listed;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        EXPECT_TRUE(listed.insert(line).second) << "listed twice: " << line;
        EXPECT_TRUE(fs::exists(SoundDir() / line)) << "listed but not built: " << line;
    }
    for (const auto& e : kEffects) EXPECT_TRUE(listed.count("sfx/" + e + ".ogg")) << e;
    for (const auto& v : VoiceClips()) EXPECT_TRUE(listed.count("voice/" + v + ".ogg")) << v;
    for (const auto& m : MusicTracks()) EXPECT_TRUE(listed.count("music/" + m + ".ogg")) << m;
    EXPECT_TRUE(listed.count("music/bgmVideoAd.ogg"));
}

TEST_F(SoundAssets, EffectsAreShortAndAudible) {
    // Tick is among these too, with the wide limits. The stricter check on its length comes
    // separately below.
    for (const auto& name : kEffects) Check("sfx", name, 0.01, 2.5);
    // The wheel ticks every 0.05 s; a longer tick would smear into a buzz.
    EXPECT_LE(Check("sfx", "Tick", 0.005, 0.06).seconds, 0.06);
}

TEST_F(SoundAssets, VoiceLinesAreSpokenAndAllDifferent) {
    std::set<size_t> seen;
    for (const auto& clip : VoiceClips()) {
        const Decoded d = Check("voice", clip, 0.3, 4.0);
        if (d.ok) {
            // The hash covers the decoded samples, so it catches a line that was built as an exact
            // copy of another, even if the files differ in name or header.
            EXPECT_TRUE(seen.insert(d.hash).second) << clip << " sounds the same as another line";
        }
    }
}

TEST_F(SoundAssets, MaleCallerSpeaksLowerThanFemale) {
    // Guards against the two callers being swapped or made with one voice.
    std::vector<double> male, female;
    for (const auto& name : CallerLines()) {
        // A line in which no pitch is found adds a 0. Taking the median over all 85 lines keeps a
        // few such misses from deciding the result.
        male.push_back(MedianPitch(Decode(SoundDir() / "voice" / ("M_" + name + ".ogg")).mono));
        female.push_back(MedianPitch(Decode(SoundDir() / "voice" / ("F_" + name + ".ogg")).mono));
    }
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double m = median(male), f = median(female);
    std::printf("caller pitch: male %.0f Hz, female %.0f Hz\n", m, f);
    // The floor of the pitch search. It mainly rejects a median of 0, which would otherwise pass
    // as lower than the female voice.
    EXPECT_GT(m, 70.0);
    // Asks for a clear distance and not just a lower number: with the female caller at 200 Hz the
    // male one must stay below 160 Hz.
    EXPECT_LT(m, 0.8 * f);
}

TEST_F(SoundAssets, MusicLoopsRunHalfAMinuteWithoutFadingOut) {
    std::set<size_t> seen;
    for (const auto& track : MusicTracks()) {
        const Decoded d = Check("music", track, 28.0, 50.0);
        if (!d.ok) continue;
        // A loop restarts straight from its end: its last moment must still sound.
        EXPECT_GT(d.tailRms, 0.01) << track << " goes quiet before it loops";
        EXPECT_TRUE(seen.insert(d.hash).second) << track << " is a copy of another track";
    }
}

TEST_F(SoundAssets, TheVideoAdsLoopIsAShortAudibleJingleThatLoopsWithoutFading) {
    const Decoded d = Check("music", "bgmVideoAd", 6.0, 20.0);
    ASSERT_TRUE(d.ok);
    // Five times the level Check asks of every clip, so a loop that is merely not silent fails
    // here.
    EXPECT_GT(d.rms, 0.05) << "the trailer's music must be heard";
    EXPECT_GT(d.tailRms, 0.01) << "goes quiet before it loops";
    for (const auto& track : MusicTracks()) {
        const Decoded other = Decode(SoundDir() / "music" / (track + ".ogg"));
        // MusicTracks does not contain this loop, so the copy check of the music test never sees
        // it and is made up for here.
        EXPECT_NE(other.hash, d.hash) << "a copy of " << track;
    }
}

}  // namespace
