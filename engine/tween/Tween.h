#pragma once
// A tween: something that changes over time along an easing curve, with an
// optional delay, loops and callbacks. Time is counted in whole ticks, so a
// 0.3-second tween started on frame N always ends on frame N + 18.
//
// Tweens live in the world's TweenManager and are bound to a node: when the
// node is freed the tween dies silently (no OnComplete). Setters return the
// tween so calls chain:  DoScale(node, 1, 0.3)->SetEase(Ease::OutBack)->OnComplete(f);
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/node/NodeHandle.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"

namespace engine {

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

enum class LoopType {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop runs backward
    Incremental,  // each loop continues from where the last one ended
};

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- settings (before the tween starts) -----------------------------------
    TweenPtr SetEase(Ease ease, float overshoot = DEFAULT_OVERSHOOT);
    TweenPtr SetEase(Curve curve);
    TweenPtr SetDelay(double seconds);
    // loops = -1 repeats for ever; 0 and 1 both mean once.
    TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenPtr SetUpdate(TimeKind kind);
    TweenPtr SetTarget(NodeHandle target);
    // Plays backward from the given value: the target jumps to it now and
    // tweens back to where it was ("scale from 1.5 to its size").
    TweenPtr From();
    // Rounds tweened positions, sizes and floats to whole units.
    TweenPtr SetSnapping(bool snap);
    TweenPtr OnStart(std::function<void()> fn);
    TweenPtr OnStepComplete(std::function<void()> fn);  // after every loop
    TweenPtr OnComplete(std::function<void()> fn);
    TweenPtr OnKill(std::function<void()> fn);  // whenever it ends, completed or not

    // --- control --------------------------------------------------------------
    // Stops the tween where it is; with complete, jumps to the end first (and
    // fires OnComplete). Infinite loops complete at the end of their current loop.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { _paused = true; }
    void Play() { _paused = false; }
    bool IsPlaying() const { return IsActive() && !_paused; }
    // False once completed or killed.
    bool IsActive() const { return !_killed && !_completed; }
    bool IsComplete() const { return _completed; }
    // Repeats for ever with nothing called between loops: a looping glow or
    // pulse that nothing waits for (idle frame pacing treats it as ambient).
    virtual bool Ambient() const { return _loops < 0 && !_onStep; }
    // Calls back (sequences always may): its end can change more than looks.
    // Without, a tween only moves its target, which a headless run that
    // nobody watches may jump over.
    virtual bool Observed() const { return _onStart || _onStep || _onComplete || _onKill; }
    // Ticks of its clock until it next calls back (its start after the
    // delay, the end of a loop, its end); none when it calls nothing.
    virtual std::optional<Ticks> UntilCallback() const;

    // Seconds of one loop, and of the whole tween with delay and loops.
    double Duration() const { return Clock::TicksToSeconds(_duration); }
    Ticks DurationTicks() const { return _duration; }
    Ticks TotalTicks() const;
    Ticks ElapsedTicks() const { return _time; }
    TimeKind UpdateKind() const { return _kind; }
    // As set: -1 for ever, 0 and 1 once.
    int LoopCount() const { return _loops; }
    bool HasTarget() const { return _hasTarget; }
    const NodeHandle& Target() const { return _target; }

    // --- driving (TweenManager and Sequence) ------------------------------------
    // Moves the tween on by dt; false once it is over.
    bool Advance(Ticks dt);
    // Puts the tween at time t since it was started (delay included), firing
    // the callbacks crossed on the way forward.
    void Goto(Ticks t);
    // Back to the start for another loop of an enclosing sequence; start
    // values already captured are kept.
    void Rewind();
    bool TargetGone() const { return _hasTarget && !_target.Get(); }
    bool Nested() const { return _nested; }
    // Inside a sequence: the sequence drives it, and it cannot loop for ever.
    void MarkNested() {
        _nested = true;
        if (_loops < 0) _loops = 1;
    }
    std::uint64_t BornFrame() const { return _bornFrame; }
    void SetBornFrame(std::uint64_t f) { _bornFrame = f; }

  protected:
    explicit Tween(double seconds);
    // Captures start values, the first time the tween passes its delay.
    virtual void Begin() {}
    // Swaps start and end for From(); tweens without a value ignore it.
    virtual void FlipToFrom() {}
    // Shows the tween at eased progress (0 start, 1 end) in loop number `loop`
    // (0-based); `local` is the raw time within the loop, already mirrored on
    // the backward loops of a yoyo.
    virtual void Apply(float eased, int loop, Ticks local) = 0;
    float EaseOf(float t) const;
    // Ease::Linear and no curve: a sequence maps time one to one.
    bool LinearTime() const { return !_useCurve && _ease == Ease::Linear; }
    LoopType Loops() const { return _loopType; }
    void SetEaseLinearInternal() { _ease = Ease::Linear; }
    bool Snapping() const { return _snap; }

    Ticks _duration;

  private:
    int LoopsTotal() const;
    int LoopsDoneAt(Ticks t) const;

    Ease _ease = DEFAULT_EASE;
    float _overshoot = DEFAULT_OVERSHOOT;
    Curve _curve;
    bool _useCurve = false;
    Ticks _delay = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    TimeKind _kind = TimeKind::Game;
    NodeHandle _target;
    bool _hasTarget = false;
    bool _snap = false;
    std::function<void()> _onStart, _onStep, _onComplete, _onKill;

    Ticks _time = 0;
    bool _begun = false;
    bool _paused = false;
    bool _killed = false;
    bool _completed = false;
    bool _nested = false;
    int _stepsFired = 0;
    bool _completeFired = false;
    std::uint64_t _bornFrame = std::numeric_limits<std::uint64_t>::max();

    friend class Sequence;
};

}  // namespace engine
