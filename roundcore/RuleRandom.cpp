/*
 * Sends each rules draw to the stream the current thread has installed, or to the shared Random
 * without one, and derives a run's seeds.
 */
#include "roundcore/RuleRandom.h"

#include "common/util/Random.h"

namespace quill {
namespace {
thread_local RuleRandom* tCurrent = nullptr;

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
}  // namespace

void RuleRandom::Install(RuleRandom* stream) {
    tCurrent = stream;
}

RuleRandom* RuleRandom::Current() {
    return tCurrent;
}

// Scopes nest: the previous stream returns when this one ends, so they must end in reverse order.
RuleRandom::Scope::Scope(RuleRandom& stream) : _previous(tCurrent) {
    tCurrent = &stream;
}

RuleRandom::Scope::~Scope() {
    tCurrent = _previous;
}

namespace rules {
int Range(int min, int max) {
    return tCurrent ? tCurrent->Range(min, max) : Random::Range(min, max);
}
float Range(float min, float max) {
    return tCurrent ? tCurrent->Range(min, max) : Random::Range(min, max);
}
std::uint64_t Next() {
    return tCurrent ? tCurrent->Next() : Random::Next();
}
}  // namespace rules

// Doubling leaves the odd numbers to PlayerSeed: index 3 mixes in 6 here and 7 there. Without the
// inner SplitMix, run 0 round 1 and run 2 round 0 would share a seed.
std::uint64_t RoundSeed(std::uint64_t runSeed, std::uint64_t roundIndex) {
    return SplitMix(SplitMix(runSeed) ^ (roundIndex * 2));
}

std::uint64_t PlayerSeed(std::uint64_t runSeed, std::uint64_t roundIndex) {
    return SplitMix(SplitMix(runSeed) ^ (roundIndex * 2 + 1));
}

}  // namespace quill
