/*
 * Holds the clock, loops and callbacks of one tween. Advance adds elapsed ticks and passes an
 * absolute time to Goto, which finds the loop and the progress within it, eases that, lets the
 * subclass show it through Apply and then fires the callbacks crossed. A Sequence calls Goto
 * directly on its parts, so pausing and the completed flag, which Advance handles, play no role
 * there. Callbacks may kill the tween, which is why _killed is tested again after them.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

namespace engine {

Tween::Tween(double seconds) : _duration(Clock::SecondsToTicks(seconds)) {}

TweenPtr Tween::SetEase(Ease ease, float overshoot) {
    _ease = ease;
    _overshoot = overshoot;
    _useCurve = false;
    return shared_from_this();
}

TweenPtr Tween::SetEase(Curve curve) {
    _curve = std::move(curve);
    _useCurve = true;
    return shared_from_this();
}

TweenPtr Tween::SetDelay(double seconds) {
    _delay = Clock::SecondsToTicks(seconds);
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
    _loops = loops < 0 ? -1 : std::max(1, loops);
    _loopType = type;
    return shared_from_this();
}

TweenPtr Tween::SetUpdate(TimeKind kind) {
    _kind = kind;
    return shared_from_this();
}

TweenPtr Tween::SetTarget(NodeHandle target) {
    _target = std::move(target);
    _hasTarget = true;
    return shared_from_this();
}

TweenPtr Tween::From() {
    FlipToFrom();
    return shared_from_this();
}

TweenPtr Tween::SetSnapping(bool snap) {
    _snap = snap;
    return shared_from_this();
}

TweenPtr Tween::OnStart(std::function<void()> fn) {
    _onStart = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnStepComplete(std::function<void()> fn) {
    _onStep = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnComplete(std::function<void()> fn) {
    _onComplete = std::move(fn);
    return shared_from_this();
}
TweenPtr Tween::OnKill(std::function<void()> fn) {
    _onKill = std::move(fn);
    return shared_from_this();
}

float Tween::EaseOf(float t) const {
    return _useCurve ? _curve.Evaluate(t) : EaseValue(_ease, t, _overshoot);
}

int Tween::LoopsTotal() const {
    return _loops < 0 ? std::numeric_limits<int>::max() : _loops;
}

Ticks Tween::TotalTicks() const {
    if (_loops < 0) return std::numeric_limits<Ticks>::max();
    return _delay + _duration * _loops;
}

std::optional<Ticks> Tween::UntilCallback() const {
    std::optional<Ticks> next;
    auto nearer = [&](Ticks at) {
        const Ticks left = std::max<Ticks>(at - _time, 0);
        if (!next || left < *next) next = left;
    };
    if (_onStart && !_begun) nearer(_delay);
    if (_onStep && _duration > 0) {
        const Ticks local = std::max<Ticks>(_time - _delay, 0);
        // The end of the loop now running. With delay 10, duration 20 and time 35, local is 25,
        // the loop ends at 50 and 15 ticks are left.
        nearer(_delay + (local / _duration + 1) * _duration);
    }
    if ((_onComplete || _onKill) && _loops >= 0) nearer(TotalTicks());
    if (_onStep && _duration <= 0) nearer(_time);
    return next;
}

int Tween::LoopsDoneAt(Ticks t) const {
    if (t < _delay) return 0;
    if (_duration <= 0) return LoopsTotal();
    Ticks n = (t - _delay) / _duration;
    return static_cast<int>(std::min<Ticks>(n, LoopsTotal()));
}

void Tween::Goto(Ticks t) {
    // A tween whose node is gone must not touch it, even inside a sequence.
    if (_killed || TargetGone()) return;
    if (_loops < 0 && _duration <= 0) _loops = 1;  // an endless zero-length loop would never yield
    _time = t;
    if (t < _delay) return;
    // Rewind leaves _begun set, so the start value is captured and OnStart called only once, even
    // when an enclosing sequence loops.
    if (!_begun) {
        _begun = true;
        Begin();
        if (_onStart) _onStart();
        if (_killed) return;
    }
    Ticks local = t - _delay;
    int total = LoopsTotal();
    int loop;
    Ticks within;
    float frac;
    if (_duration <= 0) {
        loop = total == std::numeric_limits<int>::max() ? 0 : total - 1;
        within = 0;
        frac = 1;
    } else {
        Ticks n = local / _duration;
        // Holds the tween at the end of its last loop instead of the start of one more. Two loops
        // of 20 ticks at local 40 give n = 2, shown as loop 1 with frac 1.
        if (n >= total) {
            loop = total - 1;
            within = _duration;
            frac = 1;
        } else {
            loop = static_cast<int>(n);
            within = local - n * _duration;
            frac = static_cast<float>(static_cast<double>(within) / static_cast<double>(_duration));
        }
    }
    // Odd loops are mirrored, so a yoyo with two loops finishes at progress 0, back on its start
    // value.
    bool backward = _loopType == LoopType::Yoyo && loop % 2 == 1;
    float f = backward ? 1 - frac : frac;
    Apply(EaseOf(f), loop, backward ? _duration - within : within);
    if (_killed) return;

    int after = LoopsDoneAt(t);
    // A jump over several loops calls OnStepComplete once for each. Going back in time does not
    // lower _stepsFired, so only Rewind lets a loop report again.
    while (_stepsFired < after && !_killed) {
        ++_stepsFired;
        if (_onStep) _onStep();
    }
    if (!_completeFired && t >= TotalTicks() && !_killed) {
        _completeFired = true;
        if (_onComplete) _onComplete();
    }
}

void Tween::Rewind() {
    _time = 0;
    _completed = false;
    _stepsFired = 0;
    _completeFired = false;
}

bool Tween::Advance(Ticks dt) {
    if (!IsActive()) return false;
    if (TargetGone()) {
        _killed = true;  // silently: the thing it animated is gone
        return false;
    }
    if (_paused) return true;
    Ticks total = TotalTicks();
    // Compared by subtraction because an endless tween's total is the largest tick value, and
    // adding first could overflow near it.
    Ticks next = _time > total - dt ? total : _time + dt;
    Goto(next);
    if (_killed) return false;
    if (_time >= total) {
        _completed = true;
        // The exchange empties the slot before the call, so OnKill runs at most once.
        if (_onKill) std::exchange(_onKill, nullptr)();
        return false;
    }
    return true;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete && !TargetGone()) {
        Ticks end = TotalTicks();
        if (_loops < 0) {
            // An endless tween completes at the end of its current loop.
            Ticks span = std::max<Ticks>(_duration, 1);
            Ticks local = std::max<Ticks>(0, _time - _delay);
            end = _delay + (local / span + 1) * span;
            // Making the loop count finite turns this loop into the last one. With delay 10,
            // duration 20 and time 35, end is 50 and _loops becomes 2, so Goto stops at the loop's
            // end and fires OnComplete.
            _loops = static_cast<int>((end - _delay) / span);
        }
        Goto(end);
        // Set only after the jump, because Sequence::Apply stops at the first element once
        // IsActive is false.
        _completed = true;
    }
    _killed = true;
    if (_onKill) std::exchange(_onKill, nullptr)();
}

}  // namespace engine
