/*
 * Works out where a press at a world point would go, and queues a press and release there when the
 * answer suits the caller. Both kinds of tap need the headless back end and inject nothing when
 * they return false. Points stay in world units until just before the injection, where they become
 * screen pixels.
 */
#include "game/ui/Taps.h"

#include <cmath>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/input/EventSystem.h"
#include "engine/input/PointerHandlers.h"
#include "engine/node/Node.h"

namespace quill::taps {
namespace {

// Unlike a plain search for a handler, this also needs the node to be active in the hierarchy.
bool HandlesPress(const engine::Node& node) {
    for (const auto& c : node.Components()) {
        if (dynamic_cast<engine::PointerClickHandler*>(c.get()) ||
            dynamic_cast<engine::PointerDownHandler*>(c.get())) {
            return node.ActiveInHierarchy();
        }
    }
    return false;
}

}  // namespace

engine::Vec2 Centre(const engine::Node& node) {
    return node.LocalToWorld().Apply(node.LocalRect().Center());
}

bool Reachable(engine::App& app, const engine::Node& node) {
    if (!node.ActiveInHierarchy()) return false;
    const engine::Vec2 at = Centre(node);
    // The limits are half of 1136 x 640 around the origin: a centre at x = 568 passes and one at
    // 569 does not.
    if (std::fabs(at.x) > 568 || std::fabs(at.y) > 320) return false;
    // The press goes where the event system would send it: the nearest
    // handler at or above the topmost hit.
    for (engine::Node* n = engine::EventSystem::Raycast(app.GetWorld().Root(), at); n;
         n = n->Parent()) {
        // Comes before the handler test so that a node which handles presses is not taken for its
        // own cover.
        if (n == &node) return true;
        if (HandlesPress(*n)) return false;
    }
    return false;
}

bool Tap(engine::App& app, const engine::Node& node) {
    engine::HeadlessBackend* input = app.Headless();
    if (!input || !Reachable(app, node)) return false;
    const engine::Vec2 px = app.WorldToScreen().Apply(Centre(node));
    // Both events use the same pixel, so the pointer does not travel between press and release.
    input->Inject(engine::InputEvent::PointerDown(px));
    input->Inject(engine::InputEvent::PointerUp(px));
    return true;
}

bool TapEmpty(engine::App& app, engine::Vec2 at) {
    engine::HeadlessBackend* input = app.Headless();
    if (!input) return false;
    // A handler anywhere from the topmost hit up to the root refuses the tap; when nothing is hit
    // the loop is skipped and the tap goes out.
    for (engine::Node* n = engine::EventSystem::Raycast(app.GetWorld().Root(), at); n;
         n = n->Parent()) {
        if (HandlesPress(*n)) return false;
    }
    const engine::Vec2 px = app.WorldToScreen().Apply(at);
    input->Inject(engine::InputEvent::PointerDown(px));
    input->Inject(engine::InputEvent::PointerUp(px));
    return true;
}

// The root's own name is not compared. A match deep inside an earlier child wins over a later
// direct child, and inactive children are passed over with all they hold.
engine::Node* FindActive(const engine::Node& root, const std::string& name) {
    if (!root.ActiveInHierarchy()) return nullptr;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        engine::Node* child = root.Child(i);
        if (!child->ActiveInHierarchy()) continue;
        if (child->Name() == name) return child;
        if (engine::Node* found = FindActive(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace quill::taps
