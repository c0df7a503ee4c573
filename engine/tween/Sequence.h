#pragma once
// A timeline of tweens and callbacks played as one tween. Tweens appended here
// are driven by the sequence, not by the manager. Sequences ease linearly
// unless told otherwise.
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence;
using SequencePtr = std::shared_ptr<Sequence>;

class Sequence : public Tween {
  public:
    Sequence();
    static SequencePtr Make() { return std::make_shared<Sequence>(); }

    // After everything so far (inserted parts included).
    SequencePtr Append(TweenPtr tween);
    // At the start of the last appended tween, interval or callback.
    SequencePtr Join(TweenPtr tween);
    // At a fixed time from the sequence's start.
    SequencePtr Insert(double atSeconds, TweenPtr tween);
    SequencePtr AppendInterval(double seconds);
    SequencePtr AppendCallback(std::function<void()> fn);
    SequencePtr InsertCallback(double atSeconds, std::function<void()> fn);

  protected:
    void Apply(float eased, int loop, Ticks local) override;
    // Its parts and callbacks may do anything.
    bool Ambient() const override { return false; }
    bool Observed() const override { return true; }
    std::optional<Ticks> UntilCallback() const override { return 0; }

  private:
    struct Element {
        Ticks at;
        TweenPtr tween;
        std::function<void()> callback;
        bool fired = false;
    };
    SequencePtr Self() { return std::static_pointer_cast<Sequence>(shared_from_this()); }
    void Place(Ticks at, TweenPtr tween);

    std::vector<Element> _elements;
    Ticks _lastStart = 0;  // where Join puts the next element
    int _lastLoop = -1;
};

}  // namespace engine
