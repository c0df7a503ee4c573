/*
 * Emits, moves and draws particles held in one vector. Update turns the time since Play into a
 * total of particles due, asks Emit for the difference, then moves the live ones and erases the
 * expired. Emission and particle life are separate, so after a plain Stop or the end of a
 * non-looping run the live particles carry on until they expire.
 */
#include "engine/ui/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"

namespace engine {

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

void ParticleEffect::Play() {
    _playing = true;
    _time = 0;
    _emitted = 0;
}

void ParticleEffect::Stop(bool clear) {
    _playing = false;
    if (clear) _particles.clear();
}

void ParticleEffect::Emit(int count) {
    Random& rnd = Random::Shared();
    // At maxParticles the rest of the request is dropped. Update still counts it as emitted, so it
    // is not made up later.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        Particle p;
        float a = rnd.Range(angleMin, angleMax) * std::numbers::pi_v<float> / 180.f;
        float speed = rnd.Range(speedMin, speedMax);
        p.velocity = {std::cos(a) * speed, std::sin(a) * speed};
        // The lower bound keeps Draw from dividing by a zero lifetime.
        p.lifetime = std::max(0.01f, rnd.Range(lifetimeMin, lifetimeMax));
        p.spin = rnd.Range(spinMin, spinMax);
        p.startSize = startSize;
        p.endSize = endSize;
        p.startColor = startColor;
        p.endColor = endColor;
        _particles.push_back(p);
    }
}

void ParticleEffect::Update(double dt) {
    float fdt = static_cast<float>(dt);
    if (_playing) {
        _time += dt;
        // Frame times are whole ticks; the epsilon keeps 60 x 1/60 from
        // summing to just under one second.
        double upTo = !loop ? std::min<double>(_time, duration) : _time;
        // With rate 10, 0.25 seconds gives floor(2.5) = 2 due in total, and only those beyond
        // _emitted are created.
        long due = static_cast<long>(std::floor(upTo * rate + 1e-6));
        Emit(static_cast<int>(due - _emitted));
        _emitted = due;
        if (!loop && _time + 1e-9 >= duration) _playing = false;
    }
    for (auto& p : _particles) {
        p.age += fdt;
        p.velocity += gravity * fdt;
        p.position += p.velocity * fdt;
        p.rotation += p.spin * fdt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleEffect::Draw(RenderContext& ctx) {
    if (_particles.empty()) return;
    const Texture* tex = picture ? picture->GetTexture(ctx.GetRenderer()) : nullptr;
    Affine2D base = ctx.Transform();
    for (const auto& p : _particles) {
        float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        float size = p.startSize + (p.endSize - p.startSize) * t;
        Color c = Color::Lerp(p.startColor, p.endColor, t) * GetNode().GetColor();
        // Each particle starts from the saved base, not from the previous particle's transform;
        // base is put back after the loop.
        ctx.SetTransform(base * Affine2D::Translate(p.position) * Affine2D::Rotate(p.rotation));
        ctx.DrawRect(tex, {-size / 2, -size / 2, size, size}, {0, 0, 1, 1}, c);
    }
    ctx.SetTransform(base);
}

}  // namespace engine
