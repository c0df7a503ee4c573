/*
 * Keeps at most one instance of the template under its node: enabling skips the work while child
 * is set, and disabling clears child so that the next enabling can make a new one.
 */
#include "game/shell/TarnAutoLoader.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"

namespace quill {

void TarnAutoLoader::OnEnable() {
    engine::World* world = GetWorld();
    if (child || prefabForLoad.empty() || !world) return;
    child = world->GetTemplates().Instantiate(prefabForLoad, GetNode());
    if (!child) return;
    child->SetScale(1);
    child->SetPosition({0, 0});
    child->SetRotation(0);
}

void TarnAutoLoader::OnDisable() {
    if (!child) return;
    child->Destroy();
    child = nullptr;
}

}  // namespace quill
