#include "engine/node/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

World::World() : _root(std::make_unique<Node>("Root")) {
    _root->AttachToWorld(this);
    _root->SetSize({REFERENCE_WIDTH, REFERENCE_HEIGHT});
    _sceneLayer = _root->CreateChild("Scene");
    _serviceLayer = _root->CreateChild("Services");
    SetViewSize({REFERENCE_WIDTH, REFERENCE_HEIGHT});
}

World::~World() {
    // Tell the tree it is going away while the scheduler still exists.
    _root->NotifyDestroyTree();
    _root.reset();
}

void World::SetViewSize(Vec2 units) {
    _root->SetSize(units);
    _sceneLayer->SetSize(units);
    _serviceLayer->SetSize(units);
}

void World::AddPreUpdateHook(std::function<void()> hook) {
    _preUpdate.push_back(std::move(hook));
}

void World::BeginFrame(Ticks realTicks) {
    _clock.Advance(realTicks);
    _wakeAt[0].reset();
    _wakeAt[1].reset();
    _ranBefore = _scheduler.Ran();
    _endedBefore = _tweens.Ended();
}

void World::WakeAt(TimeKind kind, Ticks at) {
    auto& w = _wakeAt[static_cast<int>(kind)];
    if (!w || at < *w) w = at;
}

FrameFacts World::TimeFacts() const {
    FrameFacts f;
    const TweenManager::Playing playing = _tweens.PlayingCounts();
    f.tweens = playing.observed;
    f.lookTweens = playing.looks;
    f.ambientTweens = playing.ambient;
    f.routinesNextFrame = _scheduler.WantsNextFrame();
    f.worked = _scheduler.Ran() != _ranBefore || _tweens.Ended() != _endedBefore;
    auto nearer = [&](std::optional<Ticks> real) {
        if (real && (!f.untilDue || *real < *f.untilDue)) f.untilDue = std::max<Ticks>(*real, 0);
    };
    for (TimeKind kind : {TimeKind::Game, TimeKind::Real}) {
        const int k = static_cast<int>(kind);
        std::optional<Ticks> due = _scheduler.NextDue(kind);
        if (_wakeAt[k] && (!due || *_wakeAt[k] < *due)) due = _wakeAt[k];
        if (std::optional<Ticks> tween = _tweens.UntilCallback(kind)) {
            const Ticks at = _clock.Now(kind) + *tween;
            if (!due || at < *due) due = at;
        }
        if (!due) continue;
        const Ticks left = *due - _clock.Now(kind);
        if (kind == TimeKind::Real) {
            nearer(left);
        } else if (_clock.TimeScale() > 0) {
            // Game time runs slower or faster than the real time the frames take.
            nearer(static_cast<Ticks>(std::ceil(static_cast<double>(left) / _clock.TimeScale())));
        }
    }
    return f;
}

void World::AddLatePoll(Component& c) {
    _latePoll.push_back(c.Life());
}

void World::RunPreUpdate() {
    for (auto& h : _preUpdate) h();
}

bool World::Walk(Node* n, double dt, bool late) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return !n->IsDestroyed();
    // A subtree that had nothing to run stays so until a node or component
    // comes, goes, moves or is switched: skip it whole.
    const std::uint64_t generation = Node::WalkGeneration();
    if (n->QuietMark() == generation + 1) return true;
    bool quiet = true;
    // Snapshots go on shared scratch stacks (read by index: deeper levels
    // push above us and may move the storage), so a frame allocates nothing.
    std::size_t cbase = _componentScratch.size();
    for (auto& c : n->Components()) _componentScratch.push_back(c.get());
    std::size_t cend = _componentScratch.size();
    for (std::size_t i = cbase; i < cend; ++i) {
        Component* c = _componentScratch[i];
        if (!c->Enabled() || c->IsDestroyed()) continue;
        if (!late && !c->StartedFlag()) {
            c->MarkStarted();
            c->Start();
            quiet = false;
            if (!c->Enabled() || c->IsDestroyed()) continue;
        }
        // Start may have switched the node off; its other components wait.
        if (!n->ActiveSelf() || n->IsDestroyed()) break;
        if (!c->StartedFlag() || c->HasUpdateWork() || c->HasLateUpdateWork()) quiet = false;
        if (late) {
            if (c->StartedFlag() && c->HasLateUpdateWork()) c->LateUpdate(dt);
        } else if (c->HasUpdateWork()) {
            c->Update(dt);
        }
    }
    _componentScratch.resize(cbase);
    if (!n->ActiveSelf() || n->IsDestroyed()) return false;
    std::size_t base = _nodeScratch.size();
    for (std::size_t i = 0; i < n->ChildCount(); ++i) _nodeScratch.push_back(n->Child(i));
    std::size_t end = _nodeScratch.size();
    for (std::size_t i = base; i < end; ++i) {
        Node* ch = _nodeScratch[i];
        // A child moved elsewhere during the walk is visited at its new place.
        if (ch->Parent() == n) {
            if (!Walk(ch, dt, late)) quiet = false;
        }
    }
    _nodeScratch.resize(base);
    // Anything that changed under way (or a component that just now found
    // it has no work) is looked at again next time.
    if (quiet && Node::WalkGeneration() == generation) n->SetQuietMark(generation + 1);
    return quiet;
}

void World::UpdateTree() {
    Walk(_root.get(), _clock.DeltaTime(), false);
}
void World::LateUpdateTree() {
    Walk(_root.get(), _clock.DeltaTime(), true);
    // By index: a poll may add another.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _latePoll.size(); ++i) {
        auto life = _latePoll[i].lock();
        Component* c = life ? *life : nullptr;
        if (!c) continue;
        if (c->IsActiveAndEnabled()) c->LatePoll();
        if (kept != i) _latePoll[kept] = std::move(_latePoll[i]);
        ++kept;
    }
    _latePoll.resize(kept);
}
void World::RunRoutines() {
    _scheduler.RunDue();
}
void World::StepTweens() {
    _tweens.Step();
}
void World::RunEndOfFrame() {
    _scheduler.RunEndOfFrame();
}

void World::QueueFree(Node* node) {
    _toFree.push_back(node->Handle());
}

void World::QueueComponentFree(Node* owner) {
    if (!owner->HasDestroyedComponents()) {
        owner->MarkComponentToFree();
        _componentsToFree.push_back(owner->Handle());
    }
}

void World::FreeDestroyed() {
    // OnDestroy may destroy more: keep going until nothing is left.
    while (!_toFree.empty() || !_componentsToFree.empty()) {
        auto owners = std::move(_componentsToFree);
        _componentsToFree.clear();
        for (auto& h : owners) {
            if (Node* n = h.Get()) n->FreeDestroyedComponents();
        }
        auto batch = std::move(_toFree);
        _toFree.clear();
        for (auto& h : batch) {
            Node* n = h.Get();
            if (!n || n == _root.get() || n == _sceneLayer || n == _serviceLayer) continue;
            n->NotifyDestroyTree();
            auto owned = n->DetachFromParent();
            owned.reset();
        }
    }
}

}  // namespace engine
