#pragma once
// Named animation states played by code, on independent layers. A state is a
// set of keyframed tracks (a child found by path, a property, a curve over
// seconds) plus timed events; it loops, holds its last frame, or moves on to
// a next state. The game's closing animations end with an event that calls
// the popup's Close.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/node/Component.h"
#include "engine/tween/Curve.h"

namespace engine {

enum class AnimProperty { PositionX, PositionY, Scale, ScaleX, ScaleY, Rotation, Alpha, Active };

struct AnimTrack {
    std::string path;  // "" = the animator's own node, else a child path "a/b"
    AnimProperty property = AnimProperty::Alpha;
    Curve curve;  // time in seconds -> value (Active: > 0.5 is shown)

    // Straight lines between (time, value) points.
    static AnimTrack Linear(std::string path, AnimProperty property,
                            std::vector<std::pair<float, float>> points);
};

struct AnimEvent {
    double time = 0;
    std::function<void()> fn;
};

struct AnimState {
    std::string name;
    double length = 1;  // seconds
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
    std::string next;  // played when this one ends (not looping)
};

class Animator : public Component {
  public:
    float speed = 1;
    // Runs when a non-looping state reaches its end: (state, layer).
    std::vector<std::function<void(const std::string&, int)>> onStateEnd;

    void AddState(AnimState state);
    bool HasState(const std::string& name) const { return _states.count(name) != 0; }
    // Starts a state on a layer at a point of its length (0..1); false for an
    // unknown state. The first frame is applied at once.
    bool Play(const std::string& name, int layer = 0, double normalizedTime = 0);
    void StopLayer(int layer);

    std::string CurrentState(int layer = 0) const;
    double NormalizedTime(int layer = 0) const;
    bool IsPlaying(int layer = 0) const;

    void Update(double dt) override;

  private:
    struct Layer {
        const AnimState* state = nullptr;
        double time = 0;
        bool finished = false;
        std::vector<bool> fired;
    };
    void Apply(const AnimState& s, double t);
    void Advance(int layer, double dt);

    std::map<std::string, AnimState> _states;
    std::map<int, Layer> _layers;
};

}  // namespace engine
