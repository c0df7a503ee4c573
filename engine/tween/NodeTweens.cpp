/*
 * Turns node properties into running tweens. Each property function wraps a getter and a setter
 * around the node, and StartTween binds the result to its owner and adds it to the world's tween
 * manager. The lambdas hold a plain Node pointer, so they depend on that binding: Tween::Goto
 * stops before calling them once the target is gone. Start values are normally read when the tween
 * begins, not here, so a delay chained on afterwards still counts.
 */
#include "engine/tween/NodeTweens.h"

#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"

namespace engine {
namespace {

template <class T>
TweenPtr Make(Node& n, std::function<T()> get, std::function<void(const T&)> set, T to,
              double seconds) {
    return StartTween(n, PropertyTween<T>::Make(std::move(get), std::move(set), to, seconds));
}

}  // namespace

// The target is set before the tween is added, so the manager gets it already bound. Without a
// world the tween is still returned, which keeps chained setters working.
TweenPtr StartTween(Node& owner, TweenPtr tween) {
    tween->SetTarget(owner.Handle());
    if (World* w = owner.GetWorld()) {
        w->Tweens().Add(tween);
    } else {
        LogWarning("tween on node '", owner.Name(), "' outside the world never runs");
    }
    return tween;
}

TweenPtr DoMove(Node& n, Vec2 to, double s) {
    Node* p = &n;
    return Make<Vec2>(
        n, [p] { return p->Position(); }, [p](const Vec2& v) { p->SetPosition(v); }, to, s);
}

TweenPtr DoMoveX(Node& n, float x, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Position().x; }, [p](const float& v) { p->SetPositionX(v); }, x, s);
}

TweenPtr DoMoveY(Node& n, float y, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Position().y; }, [p](const float& v) { p->SetPositionY(v); }, y, s);
}

TweenPtr DoWorldMove(Node& n, Vec2 to, double s) {
    Node* p = &n;
    return Make<Vec2>(
        n, [p] { return p->WorldPosition(); }, [p](const Vec2& v) { p->SetWorldPosition(v); }, to,
        s);
}

TweenPtr DoScale(Node& n, float to, double s) {
    return DoScale(n, Vec2{to, to}, s);
}

TweenPtr DoScale(Node& n, Vec2 to, double s) {
    Node* p = &n;
    return Make<Vec2>(
        n, [p] { return p->Scale(); }, [p](const Vec2& v) { p->SetScale(v); }, to, s);
}

// The setter reads the current y at every step instead of capturing it, so a DoScaleY can run on
// the same node at the same time.
TweenPtr DoScaleX(Node& n, float to, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Scale().x; },
        [p](const float& v) {
            p->SetScale(Vec2{v, p->Scale().y});
        },
        to, s);
}

TweenPtr DoScaleY(Node& n, float to, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Scale().y; },
        [p](const float& v) {
            p->SetScale(Vec2{p->Scale().x, v});
        },
        to, s);
}

TweenPtr DoRotate(Node& n, float degrees, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Rotation(); }, [p](const float& v) { p->SetRotation(v); }, degrees, s);
}

// The tween runs over an offset from 0 to degrees, and the setter adds the start angle. Goto calls
// OnStart before the first Apply, so the angle is captured before anything is written. A node at
// 30 turned by -360 stands at -150 when the offset is -180.
TweenPtr DoRotateBy(Node& n, float degrees, double s) {
    Node* p = &n;
    auto start = std::make_shared<float>(0);
    auto t = PropertyTween<float>::Make(
        [] { return 0.f; }, [p, start](const float& v) { p->SetRotation(*start + v); }, degrees, s);
    t->SetFrom(0);
    t->OnStart([p, start] { *start = p->Rotation(); });
    return StartTween(n, t);
}

TweenPtr DoSize(Node& n, Vec2 to, double s) {
    Node* p = &n;
    return Make<Vec2>(
        n, [p] { return p->Size(); }, [p](const Vec2& v) { p->SetSize(v); }, to, s);
}

TweenPtr DoColor(Node& n, Color to, double s) {
    Node* p = &n;
    return Make<Color>(
        n, [p] { return p->GetColor(); }, [p](const Color& c) { p->SetColor(c); }, to, s);
}

TweenPtr DoFade(Node& n, float alpha, double s) {
    Node* p = &n;
    return Make<float>(
        n, [p] { return p->Alpha(); }, [p](const float& a) { p->SetAlpha(a); }, alpha, s);
}

// SetFrom fixes the start, yet the getter must return it too, because From() reads the getter: 0
// to 1 then runs from 1 to 0.
TweenPtr DoFloat(Node& owner, float from, float to, double s, std::function<void(float)> set) {
    auto t = PropertyTween<float>::Make([from] { return from; },
                                        [set = std::move(set)](const float& v) { set(v); }, to, s);
    t->SetFrom(from);
    return StartTween(owner, t);
}

// The sequence is registered while empty. With zero length it would complete on its first unpaused
// advance, so add its parts before then.
SequencePtr NewSequence(Node& owner) {
    auto seq = Sequence::Make();
    StartTween(owner, seq);
    return seq;
}

int KillTweens(Node& node, bool complete) {
    World* w = node.GetWorld();
    return w ? w->Tweens().KillTweensOf(&node, complete) : 0;
}

}  // namespace engine
