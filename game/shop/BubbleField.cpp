/*
 * Runs a small Box2D world behind an interface in layout units, converting to metres on the way in
 * and back on the way out. Add returns an index into the body list, and since bodies are released
 * by disabling rather than removal, ids stay valid for the field's life. Pushes and releases act
 * on a body at once, while movement happens in Step's fixed slices.
 */
#include "game/shop/BubbleField.h"

#include <algorithm>

#include <box2d/box2d.h>

namespace quill {

namespace {

// Layout units per physics metre: bubbles of ~50 units are half a metre.
constexpr float UNITS_PER_METRE = 100;
constexpr double STEP = 1.0 / 60;

b2Vec2 Metres(engine::Vec2 v) {
    return {v.x / UNITS_PER_METRE, v.y / UNITS_PER_METRE};
}

}  // namespace

BubbleField::BubbleField(engine::Vec2 size, float radius)
    : _size(size), _radius(radius), _world(std::make_unique<b2World>(b2Vec2(0, 0))) {
    b2BodyDef wallDef;
    b2Body* walls = _world->CreateBody(&wallDef);
    const engine::Vec2 h{size.x / 2, size.y / 2};
    const engine::Vec2 corners[] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (int i = 0; i < 4; ++i) {
        b2EdgeShape edge;
        edge.SetTwoSided(Metres(corners[i]), Metres(corners[(i + 1) % 4]));
        walls->CreateFixture(&edge, 0);
    }
}

BubbleField::~BubbleField() = default;

int BubbleField::Add(engine::Vec2 at) {
    // The centre keeps one radius from the walls: a field 400 wide with radius 25 allows x from
    // -175 to 175. The field must be at least a bubble's diameter each way, or the clamp bounds
    // would cross.
    const float mx = _size.x / 2 - _radius, my = _size.y / 2 - _radius;
    at = {std::clamp(at.x, -mx, mx), std::clamp(at.y, -my, my)};
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = Metres(at);
    def.linearDamping = 1.5f;
    def.fixedRotation = true;
    // Fast bubbles must not tunnel through a wall between two steps.
    def.bullet = true;
    b2Body* body = _world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = _radius / UNITS_PER_METRE;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.restitution = 0.5f;
    fixture.friction = 0;
    body->CreateFixture(&fixture);
    _bodies.push_back(body);
    return static_cast<int>(_bodies.size()) - 1;
}

void BubbleField::Push(int id, engine::Vec2 force) {
    if (id < 0 || id >= Count() || !_bodies[id]->IsEnabled()) return;
    b2Body* body = _bodies[id];
    const b2Vec2 f = Metres(force);
    // Multiplying by mass cancels it out of the impulse, so the speed gained does not depend on
    // the radius: a force of 50 adds 0.5 m/s, or 50 units per second.
    body->ApplyLinearImpulseToCenter({f.x * body->GetMass(), f.y * body->GetMass()}, true);
}

void BubbleField::Release(int id) {
    if (id < 0 || id >= Count()) return;
    _bodies[id]->SetLinearVelocity({0, 0});
    _bodies[id]->SetEnabled(false);
}

void BubbleField::Step(double seconds) {
    // Time short of a full step waits in _carry: 0.04 s runs two steps and keeps about 0.0067 s
    // for the next call.
    _carry += seconds;
    // A long stall runs a few steps at most, not a burst of hundreds.
    _carry = std::min(_carry, STEP * 8);
    while (_carry >= STEP) {
        _world->Step(static_cast<float>(STEP), 8, 3);
        _carry -= STEP;
    }
}

engine::Vec2 BubbleField::Position(int id) const {
    if (id < 0 || id >= Count()) return {0, 0};
    const b2Vec2 p = _bodies[id]->GetPosition();
    return {p.x * UNITS_PER_METRE, p.y * UNITS_PER_METRE};
}

bool BubbleField::Floating(int id) const {
    return id >= 0 && id < Count() && _bodies[id]->IsEnabled();
}

}  // namespace quill
