/*
 * Serves every draw from one shared 64-bit Mersenne Twister and holds the lock around each use, so
 * concurrent callers share a single sequence.
 */
#include "common/util/Random.h"

#include <mutex>
#include <random>

namespace quill {
namespace {

std::mutex gLock;

std::mt19937_64& Engine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::lock_guard lock(gLock);
    Engine().seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::lock_guard lock(gLock);
    return std::uniform_int_distribution<int>(min, max)(Engine());
}

float Random::Range(float min, float max) {
    // Written as a negation so that a NaN bound, which fails every comparison, also returns min.
    if (!(max > min)) return min;
    std::lock_guard lock(gLock);
    float v = std::uniform_real_distribution<float>(min, max)(Engine());
    return v < max ? v : min;  // the distribution may round up to max
}

std::uint64_t Random::Next() {
    std::lock_guard lock(gLock);
    return Engine()();
}

}  // namespace quill
