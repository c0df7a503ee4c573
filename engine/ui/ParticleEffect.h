#pragma once
// A simple emitter: particles leave the node's origin in a cone, fall with
// gravity, and shrink and fade from start to end values over their life.
// Particles live in the node's local units and move in game time. They can
// be read and rewritten while alive (reward particles flying to a counter).
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Component.h"
#include "engine/resource/Picture.h"

namespace engine {

struct Particle {
    Vec2 position;  // local units
    Vec2 velocity;  // units per second
    float age = 0;
    float lifetime = 1;
    float rotation = 0;  // degrees
    float spin = 0;      // degrees per second
    float startSize = 10;
    float endSize = 10;
    Color startColor = Color::White();
    Color endColor = Color::White();
};

class ParticleEffect : public Component {
  public:
    std::shared_ptr<Picture> picture;  // null: flat squares
    int maxParticles = 200;
    float rate = 10;     // per second while playing
    float duration = 1;  // seconds of emission per cycle
    bool loop = true;
    bool playOnAwake = true;
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 50, speedMax = 100;
    float angleMin = 0, angleMax = 360;  // degrees, 0 = right, counter-clockwise
    float spinMin = 0, spinMax = 0;
    Vec2 gravity{0, 0};
    float startSize = 10, endSize = 10;
    Color startColor = Color::White();
    Color endColor = Color::Clear();

    void Play();
    // Stops emitting; with clear, removes the live particles too.
    void Stop(bool clear = false);
    bool IsPlaying() const { return _playing; }
    bool IsAlive() const { return _playing || !_particles.empty(); }
    void Emit(int count);
    void Clear() { _particles.clear(); }

    std::vector<Particle>& Particles() { return _particles; }

    void Awake() override;
    void Update(double dt) override;
    void Draw(RenderContext& ctx) override;

  private:
    std::vector<Particle> _particles;
    bool _playing = false;
    double _time = 0;
    long _emitted = 0;  // this cycle; what is due comes from the time, so nothing drifts
};

}  // namespace engine
