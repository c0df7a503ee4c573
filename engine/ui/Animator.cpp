/*
 * Moves a clock per layer and writes the sampled track values to nodes. Play points a layer at a
 * state in the map and applies its starting frame; Update then has Advance add time, run due
 * events and call Apply. Layers advance in ascending number, so when two write the same property
 * in one update the higher one wins. Events and listeners may switch or stop layers in the middle
 * of a step, so Advance looks the layer up again after such calls.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"

namespace engine {

// Both keys of a segment get its slope as their facing tangents, which keeps the line between them
// straight. Points (0, 0) and (2, 1) give 0.5 on both sides. Points that share a time or run
// backwards get 0, which avoids a division by zero.
AnimTrack AnimTrack::Linear(std::string path, AnimProperty property,
                            std::vector<std::pair<float, float>> pts) {
    std::vector<Keyframe> keys;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        Keyframe k{pts[i].first, pts[i].second, 0, 0};
        if (i > 0) {
            float dt = pts[i].first - pts[i - 1].first;
            k.inTangent = dt > 0 ? (pts[i].second - pts[i - 1].second) / dt : 0;
        }
        if (i + 1 < pts.size()) {
            float dt = pts[i + 1].first - pts[i].first;
            k.outTangent = dt > 0 ? (pts[i + 1].second - pts[i].second) / dt : 0;
        }
        keys.push_back(k);
    }
    return AnimTrack{std::move(path), property, Curve(std::move(keys))};
}

void Animator::AddState(AnimState state) {
    std::string name = state.name;
    // Layers keep pointers into the map; replacing a playing state stops it.
    for (auto& [id, l] : _layers) {
        if (l.state && l.state->name == name) l.state = nullptr;
    }
    // A std::map leaves its other elements in place on insertion, so layers playing other states
    // keep valid pointers.
    _states[name] = std::move(state);
}

bool Animator::Play(const std::string& name, int layer, double normalizedTime) {
    auto it = _states.find(name);
    if (it == _states.end()) return false;
    // Creates the layer if it does not exist yet.
    Layer& l = _layers[layer];
    l.state = &it->second;
    // A start of 0.25 in a 2 s state puts the clock at 0.5 s. An event at exactly 0.5 s is not
    // counted as passed and still runs on the next Advance.
    l.time = std::clamp(normalizedTime, 0.0, 1.0) * it->second.length;
    l.finished = false;
    l.fired.assign(it->second.events.size(), false);
    // Events before the starting point count as passed.
    for (std::size_t i = 0; i < it->second.events.size(); ++i)
        l.fired[i] = it->second.events[i].time < l.time;
    Apply(it->second, l.time);
    return true;
}

void Animator::StopLayer(int layer) {
    _layers.erase(layer);
}

std::string Animator::CurrentState(int layer) const {
    auto it = _layers.find(layer);
    return it != _layers.end() && it->second.state ? it->second.state->name : std::string();
}

double Animator::NormalizedTime(int layer) const {
    auto it = _layers.find(layer);
    if (it == _layers.end() || !it->second.state || it->second.state->length <= 0) return 0;
    return it->second.time / it->second.state->length;
}

bool Animator::IsPlaying(int layer) const {
    auto it = _layers.find(layer);
    return it != _layers.end() && it->second.state && !it->second.finished;
}

void Animator::Apply(const AnimState& s, double t) {
    for (const AnimTrack& track : s.tracks) {
        Node* n = track.path.empty() ? &GetNode() : GetNode().Find(track.path);
        // The path is looked up on every call, so a missing child skips its track now and is
        // picked up once it exists.
        if (!n) continue;
        float v = track.curve.Evaluate(static_cast<float>(t));
        switch (track.property) {
            case AnimProperty::PositionX:
                n->SetPositionX(v);
                break;
            case AnimProperty::PositionY:
                n->SetPositionY(v);
                break;
            case AnimProperty::Scale:
                n->SetScale(v);
                break;
            case AnimProperty::ScaleX:
                // The other axis is read back from the node, so ScaleX and ScaleY tracks can work
                // side by side.
                n->SetScale(Vec2{v, n->Scale().y});
                break;
            case AnimProperty::ScaleY:
                n->SetScale(Vec2{n->Scale().x, v});
                break;
            case AnimProperty::Rotation:
                n->SetRotation(v);
                break;
            case AnimProperty::Alpha:
                n->SetAlpha(v);
                break;
            case AnimProperty::Active:
                n->SetActive(v > 0.5f);
                break;
        }
    }
}

void Animator::Advance(int layer, double dt) {
    auto it = _layers.find(layer);
    if (it == _layers.end()) return;
    Layer& l = it->second;
    if (!l.state || l.finished) return;
    const AnimState* s = l.state;
    l.time += dt;
    // Runs the events due up to a time, once per lap, in list order rather than time order.
    // Returns false when an event took the layer off this state, and the caller must then stop.
    auto fire = [&](double upTo) {
        for (std::size_t i = 0; i < s->events.size(); ++i) {
            if (!l.fired[i] && s->events[i].time <= upTo) {
                l.fired[i] = true;
                // Copied: an event may play another state and replace `l`.
                auto fn = s->events[i].fn;
                if (fn) fn();
                // The find comes first because operator[] would recreate a layer that the event
                // had stopped.
                if (_layers.find(layer) == _layers.end() || _layers[layer].state != s) return false;
            }
        }
        return true;
    };
    // A looping state without a positive length takes the ending path below, since the lap loop
    // could never use up its time.
    if (s->loop && s->length > 0) {
        // A long frame can cross several laps. With length 1, a clock at 0.9 and a step of 1.3,
        // time is 2.2: events run for two full laps, then up to 0.2, and the tracks are applied
        // once at 0.2.
        while (l.time >= s->length) {
            if (!fire(s->length)) return;
            l.time -= s->length;
            std::fill(l.fired.begin(), l.fired.end(), false);
        }
        if (!fire(l.time)) return;
        Apply(*s, l.time);
        return;
    }
    if (l.time >= s->length) {
        l.time = s->length;
        // The last frame is shown before its events run, so they see the final pose.
        Apply(*s, l.time);
        if (!fire(l.time)) return;
        // Set before the listeners run, so IsPlaying is already false for them; a Play from a
        // listener clears it again.
        l.finished = true;
        // The names and the listener list are copied because a listener may replace the state or
        // change the list.
        std::string name = s->name;
        std::string next = s->next;
        auto listeners = onStateEnd;
        for (auto& fn : listeners) fn(name, layer);
        // The next state starts only if the listeners left this one on the layer. An unknown name
        // makes Play fail, and the last frame stays.
        if (!next.empty() && _layers.count(layer) && _layers[layer].state == s) Play(next, layer);
        return;
    }
    Apply(*s, l.time);
    fire(l.time);
}

void Animator::Update(double dt) {
    // The ids are gathered first because events may add or erase layers during the walk; Advance
    // ignores an id that is gone.
    std::vector<int> ids;
    for (auto& [id, l] : _layers) ids.push_back(id);
    for (int id : ids) Advance(id, dt * speed);
}

}  // namespace engine
