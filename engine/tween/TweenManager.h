#pragma once
// Owns the running tweens and moves them on once per frame. A tween made
// during a frame first moves on the next frame, the same rule as routine
// waits, so a 0.5 s tween and a 0.5 s wait started together end together.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/tween/Tween.h"

namespace engine {

class Node;

class TweenManager {
  public:
    explicit TweenManager(const Clock& clock) : _clock(clock) {}

    // Registers a tween; returns it for chaining.
    TweenPtr Add(TweenPtr tween);
    void Step();

    // Kills the tweens bound to a node (not its children); with complete they
    // jump to their end first. Returns how many were killed.
    int KillTweensOf(const Node* target, bool complete = false);
    void KillAll(bool complete = false);
    std::vector<TweenPtr> TweensOf(const Node* target) const;
    std::size_t ActiveCount() const;
    // Playing tweens by kind: ones that call back (Tween::Observed) and
    // will end, ones that only move their target and will end, and endless
    // loops nothing watches (Tween::Ambient).
    struct Playing {
        std::size_t observed = 0, looks = 0, ambient = 0;
    };
    Playing PlayingCounts() const;
    // Ticks of the given clock until the next callback of a playing tween.
    std::optional<Ticks> UntilCallback(TimeKind kind) const;
    // Tweens that ended (completed or killed) so far.
    std::uint64_t Ended() const { return _ended; }

    // Reduced motion: a looping tween (a pulse, a flash, a shake, a spin)
    // does not play. One with a number of loops jumps to where its last loop
    // ends, callbacks included; one that loops for ever stops where it began.
    void SetReducedMotion(bool on) { _reducedMotion = on; }
    bool ReducedMotion() const { return _reducedMotion; }

  private:
    const Clock& _clock;
    std::vector<TweenPtr> _tweens;
    bool _reducedMotion = false;
    std::uint64_t _ended = 0;
};

}  // namespace engine
