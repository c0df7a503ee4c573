#include "engine/node/World.h"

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
}

void World::RunPreUpdate() {
    for (auto& h : _preUpdate) h();
}

void World::Walk(Node* n, double dt, bool late) {
    if (!n->ActiveSelf() || n->IsDestroyed()) return;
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
            if (!c->Enabled() || c->IsDestroyed()) continue;
        }
        // Start may have switched the node off; its other components wait.
        if (!n->ActiveSelf() || n->IsDestroyed()) break;
        if (late) {
            if (c->StartedFlag() && c->HasLateUpdateWork()) c->LateUpdate(dt);
        } else if (c->HasUpdateWork()) {
            c->Update(dt);
        }
    }
    _componentScratch.resize(cbase);
    if (!n->ActiveSelf() || n->IsDestroyed()) return;
    std::size_t base = _nodeScratch.size();
    for (std::size_t i = 0; i < n->ChildCount(); ++i) _nodeScratch.push_back(n->Child(i));
    std::size_t end = _nodeScratch.size();
    for (std::size_t i = base; i < end; ++i) {
        Node* ch = _nodeScratch[i];
        // A child moved elsewhere during the walk is visited at its new place.
        if (ch->Parent() == n) Walk(ch, dt, late);
    }
    _nodeScratch.resize(base);
}

void World::UpdateTree() {
    Walk(_root.get(), _clock.DeltaTime(), false);
}
void World::LateUpdateTree() {
    Walk(_root.get(), _clock.DeltaTime(), true);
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
