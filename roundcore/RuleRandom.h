#pragma once
// The draws of the round's rules (deals, calls, opponents, cell items, the
// power item) come from here. A thread that installs a stream of its own
// (RuleRandom::Scope) plays its rounds on it, apart from every other thread
// and from the cosmetic draws of the game (voices, avatars); without one the
// rules draw from the game's shared source, as they always have.
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace quill {

class RuleRandom {
  public:
    explicit RuleRandom(std::uint64_t seed = 1) : _engine(seed) {}
    void Seed(std::uint64_t seed) { _engine.seed(seed); }

    // The same draws as quill::Random on the same seed.
    int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max)(_engine);
    }
    float Range(float min, float max) {
        if (!(max > min)) return min;
        const float v = std::uniform_real_distribution<float>(min, max)(_engine);
        return v < max ? v : min;
    }
    std::uint64_t Next() { return _engine(); }

    // The thread's stream (nullptr: the game's shared source). A round scene
    // installs its own for as long as it lives.
    static void Install(RuleRandom* stream);
    static RuleRandom* Current();

    // Installs a stream for this thread while it lives.
    class Scope {
      public:
        explicit Scope(RuleRandom& stream);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        RuleRandom* _previous;
    };

  private:
    std::mt19937_64 _engine;
};

// The rules' draws: the thread's stream, else the game's shared source.
namespace rules {
int Range(int min, int max);
float Range(float min, float max);
std::uint64_t Next();

// Fisher-Yates from the end, as quill::Random::Shuffle.
template <typename T>
void Shuffle(T* items, std::size_t count) {
    for (std::size_t n = count; n > 1;) {
        std::size_t k = static_cast<std::size_t>(Range(0, static_cast<int>(n) - 1));
        --n;
        std::swap(items[n], items[k]);
    }
}
template <typename C>
void Shuffle(C& items) {
    Shuffle(items.data(), items.size());
}
}  // namespace rules

// Seeds of a run's rounds: round i of a run seeded s plays on
// RoundSeed(s, i), in the game (--seed) and in the simulator alike.
std::uint64_t RoundSeed(std::uint64_t runSeed, std::uint64_t roundIndex);
// The player's own stream of the same round (reaction times of the bots).
std::uint64_t PlayerSeed(std::uint64_t runSeed, std::uint64_t roundIndex);

}  // namespace quill
