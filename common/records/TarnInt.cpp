/*
 * Keeps an int as its value XOR a per-object mask, next to a 32-bit check hashed from value and
 * mask together. Stores write the masked value and the check as a pair under the lock, and reads
 * recompute the check before returning the number. The mask is drawn once at construction, and
 * assignment keeps it.
 */
#include "common/records/TarnInt.h"

#include <atomic>
#include <random>

namespace quill {
namespace {

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Masks come from their own stream, not the game's seeded random source, so
// counters never shift the draws of a seeded run.
std::uint32_t NextMask() {
    static const std::uint64_t base = std::random_device{}();
    static std::atomic<std::uint64_t> counter{0};
    return static_cast<std::uint32_t>(SplitMix(base + counter.fetch_add(1)));
}

std::uint32_t CheckOf(std::uint32_t plain, std::uint32_t mask) {
    return static_cast<std::uint32_t>(SplitMix((std::uint64_t(plain) << 32) | mask));
}

}  // namespace

TarnInt::TarnInt(int initial) : _mask(NextMask()) {
    StoreLocked(initial);
}

TarnInt::TarnInt(const TarnInt& other) : _mask(NextMask()) {
    // A source that fails its check is copied as 0, with a valid check of its own.
    StoreLocked(other.Number());
}

TarnInt& TarnInt::operator=(const TarnInt& other) {
    // other.Number() has released its lock before SetNumber takes ours, so two counters assigned
    // to each other in parallel cannot deadlock.
    if (this != &other) SetNumber(other.Number());
    return *this;
}

int TarnInt::Number() const {
    std::lock_guard lock(_lock);
    if (!CheckLocked()) {
        // Stays set: SetNumber writes a new matching pair but leaves this flag.
        _tampered = true;
        return 0;
    }
    return static_cast<int>(_masked ^ _mask);
}

void TarnInt::SetNumber(int value) {
    std::lock_guard lock(_lock);
    StoreLocked(value);
}

bool TarnInt::IsTampered() const {
    std::lock_guard lock(_lock);
    return _tampered || !CheckLocked();
}

std::string TarnInt::ToString() const {
    return "[CSafeInt: " + std::to_string(Number()) + " ]";
}

void TarnInt::StoreLocked(int value) {
    auto plain = static_cast<std::uint32_t>(value);
    _masked = plain ^ _mask;
    _check = CheckOf(plain, _mask);
}

bool TarnInt::CheckLocked() const {
    return CheckOf(_masked ^ _mask, _mask) == _check;
}

}  // namespace quill
