/*
 * Keeps a flat list of tweens and walks it once per Step, giving a tween the clock ticks of its
 * own time kind. Add stamps the current frame number, which Step compares to hold back a tween
 * made this frame. Killing by target only marks tweens as ended; the sweep at the end of Step
 * drops them from the list, so the queries filter out ended and nested entries themselves.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

TweenPtr TweenManager::Add(TweenPtr tween) {
    if (!tween) return tween;
    tween->SetBornFrame(_clock.FrameCount());
    _tweens.push_back(tween);
    return tween;
}

void TweenManager::Step() {
    // The count is fixed before the loop, so tweens that callbacks append wait for a later Step.
    std::size_t n = _tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenPtr t = _tweens[i];  // a copy: callbacks may add or kill tweens
        if (t->Nested() || !t->IsActive()) continue;
        if (t->BornFrame() == _clock.FrameCount()) continue;
        // Zero elapsed ticks limits this to loops that have not moved yet; one already under way
        // when the setting turns on plays out. Counts 0 and 1 play normally, and a negative count
        // means endless.
        if (_reducedMotion && t->ElapsedTicks() == 0 && t->LoopCount() != 0 &&
            t->LoopCount() != 1) {
            if (t->LoopCount() < 0) {
                t->Kill();
            } else {
                t->Advance(t->TotalTicks());
            }
            continue;
        }
        t->Advance(_clock.DeltaTicks(t->UpdateKind()));
    }
    // Erasing waits until the loop is over, because removing entries inside it would shift the
    // indices.
    _ended +=
        std::erase_if(_tweens, [](const TweenPtr& t) { return t->Nested() || !t->IsActive(); });
}

int TweenManager::KillTweensOf(const Node* target, bool complete) {
    int killed = 0;
    // TweensOf returns its own vector, so this loop does not depend on the list while Kill runs. A
    // null target gives an empty one and a result of 0.
    for (auto t : TweensOf(target)) {
        t->Kill(complete);
        ++killed;
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    auto all = _tweens;
    for (auto& t : all) {
        if (!t->Nested()) t->Kill(complete);
    }
    _tweens.clear();
}

std::vector<TweenPtr> TweenManager::TweensOf(const Node* target) const {
    std::vector<TweenPtr> out;
    if (!target) return out;
    for (auto& t : _tweens) {
        if (!t->Nested() && t->IsActive() && t->HasTarget() && t->Target().Get() == target)
            out.push_back(t);
    }
    return out;
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(
        _tweens.begin(), _tweens.end(), [](auto& t) { return !t->Nested() && t->IsActive(); }));
}

std::optional<Ticks> TweenManager::UntilCallback(TimeKind kind) const {
    std::optional<Ticks> next;
    for (const auto& t : _tweens) {
        if (t->Nested() || !t->IsPlaying() || t->TargetGone() || t->UpdateKind() != kind) continue;
        // Made this frame: it first moves on the next one.
        std::optional<Ticks> left = t->UntilCallback();
        // Tweens with no callback ahead give no value and are passed over: 30, none and 12 yield
        // 12.
        if (left && (!next || *left < *next)) next = left;
    }
    return next;
}

TweenManager::Playing TweenManager::PlayingCounts() const {
    Playing p;
    for (const auto& t : _tweens) {
        if (t->Nested() || !t->IsPlaying() || t->TargetGone()) continue;
        if (t->Ambient()) {
            ++p.ambient;
        } else if (t->Observed()) {
            ++p.observed;
        } else {
            ++p.looks;
        }
    }
    return p;
}

}  // namespace engine
