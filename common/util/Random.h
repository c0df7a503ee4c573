#pragma once
// The game's one random source. Seeded once (the --seed flag) every draw of a
// run repeats; unseeded it starts from the device's entropy.
#include <cstdint>
#include <utility>
#include <vector>

namespace quill {

class Random {
  public:
    static void Seed(std::uint64_t seed);
    // Uniform integer from min to max, both included (max < min gives min).
    static int Range(int min, int max);
    // Uniform in [min, max).
    static float Range(float min, float max);
    // Uniform 64-bit value.
    static std::uint64_t Next();

    // Fisher-Yates from the end: every permutation equally likely.
    template <typename T>
    static void Shuffle(T* items, std::size_t count) {
        for (std::size_t n = count; n > 1;) {
            std::size_t k = static_cast<std::size_t>(Range(0, static_cast<int>(n) - 1));
            --n;
            std::swap(items[n], items[k]);
        }
    }
};

}  // namespace quill
