/*
 * Plays tweens and callbacks along one timeline. The building methods place elements at tick
 * offsets and extend _duration, while _lastStart remembers where Join should put the next one.
 * Tween::Goto then calls Apply, which turns progress into a timeline time, moves the nested tweens
 * there and fires the callbacks reached. Elements are visited in the order they were added, not by
 * time.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

Sequence::Sequence() : Tween(0) {
    SetEaseLinearInternal();
}

// The length is read here, so set a tween's delay and loops before adding it. MarkNested must come
// first: it cuts an endless tween to one loop, whose length can be added to a start time.
void Sequence::Place(Ticks at, TweenPtr tween) {
    if (!tween) return;
    tween->MarkNested();
    Ticks end = at + tween->TotalTicks();
    _elements.push_back(Element{at, std::move(tween), nullptr});
    _duration = std::max(_duration, end);
}

// The end of the sequence is its whole length so far, inserted parts included.
SequencePtr Sequence::Append(TweenPtr tween) {
    // Saved before Place moves the end. After parts of 60 and 30 ticks, Join starts at 60 and the
    // next Append at 90.
    _lastStart = _duration;
    Place(_duration, std::move(tween));
    return Self();
}

SequencePtr Sequence::Join(TweenPtr tween) {
    Place(_lastStart, std::move(tween));
    return Self();
}

SequencePtr Sequence::Insert(double atSeconds, TweenPtr tween) {
    Place(Clock::SecondsToTicks(atSeconds), std::move(tween));
    return Self();
}

SequencePtr Sequence::AppendInterval(double seconds) {
    _lastStart = _duration;
    _duration += Clock::SecondsToTicks(seconds);
    return Self();
}

SequencePtr Sequence::AppendCallback(std::function<void()> fn) {
    _lastStart = _duration;
    _elements.push_back(Element{_duration, nullptr, std::move(fn)});
    return Self();
}

SequencePtr Sequence::InsertCallback(double atSeconds, std::function<void()> fn) {
    Ticks at = Clock::SecondsToTicks(atSeconds);
    _elements.push_back(Element{at, nullptr, std::move(fn)});
    _duration = std::max(_duration, at);
    return Self();
}

void Sequence::Apply(float eased, int loop, Ticks local) {
    Ticks t = LinearTime()
                  ? local
                  : static_cast<Ticks>(std::llround(eased * static_cast<double>(_duration)));
    if (loop != _lastLoop) {
        // _lastLoop starts at -1, so the first call has no earlier loop to finish. A yoyo skips
        // this because its timeline runs back instead of starting over.
        if (_lastLoop >= 0 && Loops() != LoopType::Yoyo) {
            // Finish the loop that just ended, then start the timeline over.
            for (auto& e : _elements) {
                if (e.tween) {
                    e.tween->Goto(e.tween->TotalTicks());
                    e.tween->Rewind();
                } else {
                    if (!e.fired && e.callback) e.callback();
                    e.fired = false;
                }
                if (!IsActive()) return;
            }
        }
        _lastLoop = loop;
    }
    // Elements are copied out by index: a callback may append to the sequence.
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        Element& e = _elements[i];
        if (e.tween) {
            Ticks ct = t - e.at;
            // A tween not yet reached is left alone, but one already moved goes back to its start
            // when time runs backward past it. Placed at 30, it gets 20 at time 50 and 0 at time
            // 10.
            if (ct >= 0 || e.tween->ElapsedTicks() > 0) e.tween->Goto(std::max<Ticks>(ct, 0));
        } else if (!e.fired && t >= e.at) {
            // Marked as fired and copied before the call, since a callback that appends may
            // reallocate the elements and leave e dangling.
            e.fired = true;
            auto fn = e.callback;
            if (fn) fn();
        }
        if (!IsActive()) return;
    }
}

}  // namespace engine
