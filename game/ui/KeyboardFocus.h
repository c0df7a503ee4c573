#pragma once
// Play by keys alone, while the keyboard-play setting is on. Tab and
// Shift-Tab walk the controls a tap could reach now (active, on screen, not
// under a popup or outside a mask), in the order the screen builds them; the
// arrow keys go to the nearest such control in that direction; Enter or
// Space presses the focused control exactly as a tap on its centre would.
// Four corner pictures ring the focused control.
//
// One lives on the world's service layer for the whole run. It also keeps
// the tweens' reduced-motion switch in step with that setting.
#include <array>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {
class World;
}

namespace quill {

class KeyboardFocus : public engine::Component {
  public:
    static constexpr const char* RING_CORNER = "art/ui/focus_corner";

    enum class Step { Next, Previous, Left, Right, Up, Down };

    // The world's one, made on its service layer on first use.
    static KeyboardFocus& Instance(engine::World& world);

    void Awake() override;
    void Update(double dt) override;

    // The focused control, or nullptr when none is reachable now.
    engine::Node* Focused() const;
    void Focus(engine::Node* control);
    // Moves the focus; with nothing focused, Previous takes the last control
    // and every other step the first.
    void Move(Step step);
    // A tap on the focused control; false when none is reachable.
    bool Press();

    // The controls a tap could reach now, in tree order.
    std::vector<engine::Node*> Reachable() const;
    bool IsReachable(const engine::Node& control) const;

    // The focus ring (for screenshots and tests).
    engine::Node* Ring() const { return _ring; }

  private:
    void DrawRing();

    engine::NodeHandle _focus;
    engine::Node* _ring = nullptr;
    std::array<engine::Node*, 4> _corners{};
};

}  // namespace quill
