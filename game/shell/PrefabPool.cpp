/*
 * Keeps the list of registrars and applies it to the world's template registry, from which nodes
 * are then built.
 */
#include "game/shell/PrefabPool.h"

#include <vector>

#include "engine/log/Log.h"

namespace quill {
namespace {

// A function-local static, so it is ready whenever the first registrar arrives.
std::vector<PrefabPool::Registrar>& Registrars() {
    static std::vector<PrefabPool::Registrar> list;
    return list;
}

}  // namespace

void PrefabPool::AddRegistrar(Registrar registrar) {
    Registrars().push_back(registrar);
    if (PrefabPool* pool = Existing()) {
        if (engine::World* world = pool->GetWorld()) registrar(world->GetTemplates());
    }
}

void PrefabPool::Init() {
    engine::World* world = GetWorld();
    if (!world) return;
    engine::Templates& templates = world->GetTemplates();
    // A registrar must not call AddRegistrar here: growing the list would invalidate this loop.
    for (const Registrar& r : Registrars()) r(templates);
}

bool PrefabPool::Has(const std::string& name) const {
    engine::World* world = GetWorld();
    return world && world->GetTemplates().Has(name);
}

engine::Node* PrefabPool::Instantiate(const std::string& name, engine::Node& parent) const {
    engine::World* world = GetWorld();
    if (!world || !world->GetTemplates().Has(name)) {
        engine::LogError("PrefabPool: no template ", name);
        return nullptr;
    }
    return world->GetTemplates().Instantiate(name, parent);
}

}  // namespace quill
