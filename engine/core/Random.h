#pragma once
// The engine's one seedable random source (particles and anything else in the
// engine that draws). Seed it in tests for repeatable runs.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static Random& Shared();

    void Seed(std::uint64_t seed) { _gen.seed(seed); }
    // Uniform in [lo, hi] for integers, both ends included.
    int Range(int lo, int hi);
    // Uniform in [lo, hi).
    float Range(float lo, float hi);
    std::mt19937_64& Generator() { return _gen; }

  private:
    std::mt19937_64 _gen{std::random_device{}()};
};

}  // namespace engine
