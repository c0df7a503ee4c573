/*
 * Keeps one control of the node tree focused for play by keys, moves that focus, and turns Enter
 * or Space into a tap. The focus is stored as a handle and tested again whenever it is read, so a
 * control that has been hidden, covered or destroyed stops counting without anyone clearing it.
 * Moves, presses and the ring all start from that tested value. Each frame handles the keys first
 * and places the ring last, so the ring shows the result of that frame's moves.
 */
#include "game/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/App.h"
#include "engine/input/EventSystem.h"
#include "engine/input/PointerHandlers.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "game/ui/Access.h"

namespace quill {
namespace {

// The corner pictures sit this far outside the control's rectangle.
constexpr float RING_GAP = 4;

// The first enabled Button or Toggle decides for the whole node: a Button that is not interactable
// makes this false even if an interactable Toggle follows it.
bool IsControl(const engine::Node& n) {
    for (const auto& c : n.Components()) {
        if (!c->Enabled() || c->IsDestroyed()) continue;
        if (auto* b = dynamic_cast<engine::Button*>(c.get())) return b->IsInteractable();
        if (auto* t = dynamic_cast<engine::Toggle*>(c.get())) return t->interactable;
    }
    return false;
}

// Only the kind of component matters here, not whether it is enabled, so a disabled handler still
// counts as taking the press.
bool HandlesPress(const engine::Node& n) {
    for (const auto& c : n.Components()) {
        if (dynamic_cast<engine::PointerClickHandler*>(c.get()) ||
            dynamic_cast<engine::PointerDownHandler*>(c.get()))
            return true;
    }
    return false;
}

// Taken from the rectangle rather than the node's position, so the point is the middle even when
// the rectangle is not centred on its node.
engine::Vec2 Centre(const engine::Node& n) {
    return n.LocalToWorld().Apply(n.LocalRect().Center());
}

// The control's rectangle in world units (axis-aligned around its corners).
engine::Rect WorldRect(const engine::Node& n) {
    const engine::Rect r = n.LocalRect();
    const engine::Affine2D m = n.LocalToWorld();
    // Starting from the opposite extremes lets the first corner replace all four values.
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    // All four corners are needed because any of them can be the outermost once the control is
    // turned: a 100 x 100 square at 45 degrees gives a box about 141 wide.
    for (engine::Vec2 p : {engine::Vec2{r.x, r.y}, engine::Vec2{r.MaxX(), r.y},
                           engine::Vec2{r.x, r.MaxY()}, engine::Vec2{r.MaxX(), r.MaxY()}}) {
        const engine::Vec2 w = m.Apply(p);
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Adds a node before its children and takes children in order, which gives the order Tab walks. An
// inactive node ends the walk for everything beneath it.
void Collect(engine::Node& n, const KeyboardFocus& focus, std::vector<engine::Node*>& out) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    if (IsControl(n) && focus.IsReachable(n)) out.push_back(&n);
    for (std::size_t i = 0; i < n.ChildCount(); ++i) Collect(*n.Child(i), focus, out);
}

// Looks for a focused input field in the active part of the tree, so that Enter and Space typed
// into a text do not also press the focused control.
bool TypingInto(engine::Node& n) {
    if (!n.ActiveSelf()) return false;
    if (auto* f = n.GetComponent<engine::InputField>(); f && f->Focused()) return true;
    for (std::size_t i = 0; i < n.ChildCount(); ++i)
        if (TypingInto(*n.Child(i))) return true;
    return false;
}

// How far a control lies in a direction from a point: the distance along
// it plus twice the distance across, so the next one in line wins over a
// nearer one off to the side. Negative when it is not that way at all.
float Along(engine::Vec2 from, engine::Vec2 to, KeyboardFocus::Step step) {
    const engine::Vec2 d = to - from;
    float along = 0, across = 0;
    switch (step) {
        case KeyboardFocus::Step::Left:
            along = -d.x, across = d.y;
            break;
        case KeyboardFocus::Step::Right:
            along = d.x, across = d.y;
            break;
        case KeyboardFocus::Step::Up:
            along = d.y, across = d.x;
            break;
        case KeyboardFocus::Step::Down:
            along = -d.y, across = d.x;
            break;
        // Next and Previous have no direction on the screen, so nothing lies that way.
        default:
            return -1;
    }
    // Less than one unit along counts as level with the start, so Up and Down do not jump sideways
    // within a row.
    if (along < 1) return -1;
    // A control 100 along and 0 across scores 100, while one 60 along and 30 across scores 60 + 2
    // * 30 = 120, so the first wins although the second is nearer.
    return along + 2 * std::fabs(across);
}

}  // namespace

// The node is found again by its name, so Find and CreateChild must use the same one or each call
// would make another.
KeyboardFocus& KeyboardFocus::Instance(engine::World& world) {
    engine::Node* node = world.ServiceLayer().Find("KeyboardFocus");
    if (!node) node = world.ServiceLayer().CreateChild("KeyboardFocus");
    KeyboardFocus* f = node->GetComponent<KeyboardFocus>();
    return f ? *f : *node->AddComponent<KeyboardFocus>();
}

void KeyboardFocus::Awake() {
    _ring = GetNode().CreateChild("ring");
    for (int i = 0; i < 4; ++i) {
        engine::Node* corner = _ring->CreateChild("corner");
        auto* image = corner->AddComponent<engine::Image>();
        image->SetPicture(RING_CORNER);
        image->SetNativeSize();
        image->raycastTarget = false;  // the ring never takes a tap
        // One picture of the top-left corner, turned for the other three.
        corner->SetRotation(-90.0f * i);
        // The index runs clockwise from the top left (0, -90, -180, -270 degrees) and must match
        // the order of the points in DrawRing.
        _corners[i] = corner;
    }
    _ring->SetActive(false);
}

bool KeyboardFocus::IsReachable(const engine::Node& control) const {
    if (!control.ActiveInHierarchy()) return false;
    engine::World* world = control.GetWorld();
    if (!world) return false;
    const engine::Vec2 at = Centre(control);
    const engine::Vec2 half = world->ViewSize() * 0.5f;
    // The world's origin is the middle of the view, so half the size is the limit each way: a view
    // 1000 wide takes centres from -500 to 500.
    if (std::fabs(at.x) > half.x || std::fabs(at.y) > half.y) return false;
    // Where the event system would send a tap: the nearest handler at or
    // above the topmost hit.
    for (engine::Node* n = engine::EventSystem::Raycast(world->Root(), at); n; n = n->Parent()) {
        // Tested before HandlesPress, since a control that handles presses itself would otherwise
        // be turned down as its own cover. A hit on a child, such as a caption, climbs up to here.
        if (n == &control) return true;
        if (HandlesPress(*n)) return false;
    }
    return false;
}

std::vector<engine::Node*> KeyboardFocus::Reachable() const {
    std::vector<engine::Node*> out;
    if (engine::World* world = GetNode().GetWorld()) Collect(world->Root(), *this, out);
    return out;
}

// A failed test leaves _focus as it was, so a control covered by a popup is focused again once the
// popup goes, unless the focus was moved meanwhile.
engine::Node* KeyboardFocus::Focused() const {
    engine::Node* n = _focus.Get();
    return n && IsControl(*n) && IsReachable(*n) ? n : nullptr;
}

// An unreachable control may be set too: the ring stays hidden until Focused accepts it.
void KeyboardFocus::Focus(engine::Node* control) {
    _focus = control ? control->Handle() : engine::NodeHandle{};
    DrawRing();
}

void KeyboardFocus::Move(Step step) {
    const std::vector<engine::Node*> all = Reachable();
    if (all.empty()) return Focus(nullptr);
    engine::Node* current = Focused();
    if (!current) return Focus(step == Step::Previous ? all.back() : all.front());
    const auto at = std::find(all.begin(), all.end(), current);
    // Focused and Collect apply the same two tests, which is what lets the current control be
    // looked up in this list.
    const std::size_t i = static_cast<std::size_t>(at - all.begin());
    if (step == Step::Next) return Focus(all[(i + 1) % all.size()]);
    // The size is added before taking one away because the index is unsigned: with 5 controls,
    // going back from 0 gives (0 + 5 - 1) % 5 = 4.
    if (step == Step::Previous) return Focus(all[(i + all.size() - 1) % all.size()]);
    const engine::Vec2 from = Centre(*current);
    engine::Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (engine::Node* n : all) {
        if (n == current) continue;
        const float score = Along(from, Centre(*n), step);
        // The strict comparison keeps the earlier control in tree order when two score the same.
        if (score >= 0 && score < bestScore) best = n, bestScore = score;
    }
    // With nothing that way the focus stays put; the arrows do not wrap round as Tab does.
    if (best) Focus(best);
}

bool KeyboardFocus::Press() {
    engine::Node* control = Focused();
    engine::App* app = engine::App::Current();
    engine::World* world = GetNode().GetWorld();
    if (!control || !app || !world) return false;
    // IsReachable has just tested this same point, so the tap goes to the focused control and not
    // to something above it.
    app->Events().Tap(world->Root(), Centre(*control));
    return true;
}

void KeyboardFocus::Update(double) {
    engine::World* world = GetNode().GetWorld();
    // Done before the early return below, so the setting reaches the tweens even while keyboard
    // play is off.
    if (world) world->Tweens().SetReducedMotion(access::ReducedMotion());
    engine::App* app = engine::App::Current();
    if (!app || !world || !access::KeyboardPlay()) {
        _ring->SetActive(false);
        return;
    }
    const engine::Input& in = app->GetInput();
    using engine::Key;
    // Keys that go down in the same frame are applied one after another, each from the focus the
    // last one left.
    if (in.GetKeyDown(Key::Tab)) Move(in.GetKey(Key::Shift) ? Step::Previous : Step::Next);
    if (in.GetKeyDown(Key::Left)) Move(Step::Left);
    if (in.GetKeyDown(Key::Right)) Move(Step::Right);
    if (in.GetKeyDown(Key::Up)) Move(Step::Up);
    if (in.GetKeyDown(Key::Down)) Move(Step::Down);
    if ((in.GetKeyDown(Key::Enter) || in.GetKeyDown(Key::Space)) && !TypingInto(world->Root()))
        Press();
    // Repeated every frame because the control may move, or be covered, without any key being
    // pressed.
    DrawRing();
}

void KeyboardFocus::DrawRing() {
    engine::Node* control = Focused();
    if (!control || !access::KeyboardPlay()) {
        _ring->SetActive(false);
        return;
    }
    const engine::Rect r = WorldRect(*control);
    // Top left, top right, bottom right, bottom left, as in _corners. A control from (-50, -20) to
    // (50, 20) puts the first corner at (-54, 24).
    const engine::Vec2 at[4] = {{r.x - RING_GAP, r.MaxY() + RING_GAP},
                                {r.MaxX() + RING_GAP, r.MaxY() + RING_GAP},
                                {r.MaxX() + RING_GAP, r.y - RING_GAP},
                                {r.x - RING_GAP, r.y - RING_GAP}};
    _ring->SetActive(true);
    // Drawn over everything else on the service layer (fades, the busy veil).
    GetNode().SetAsLastSibling();
    for (int i = 0; i < 4; ++i) _corners[i]->SetWorldPosition(at[i]);
}

}  // namespace quill
