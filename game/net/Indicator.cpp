/*
 * Builds the overlay's node tree in code and switches its parts on and off. Instance(world) finds
 * the overlay in the service layer or instantiates the template and adds the component; Awake then
 * finds the template's children by name and hides the busy parts. Show and Hide act on the busy
 * object and the veil, and Update turns the spinner while the busy object is active. The fade
 * layer is left to outside code, which reaches it through cgFade.
 */
#include "game/net/Indicator.h"

#include <cmath>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace quill {
namespace {

// Bigger than any window's view, so the layers cover the screen whatever its shape.
constexpr engine::Vec2 FULL_SCREEN{engine::REFERENCE_WIDTH * 4, engine::REFERENCE_HEIGHT * 4};
constexpr int SPINNER_DOTS = 8;
constexpr float SPINNER_RADIUS = 28;
constexpr float DOT_SIZE = 12;
// Steps of the spinner per second: one dot on each step.
constexpr double SPINNER_STEPS_PER_SECOND = 12;

engine::Image* AddFullScreenImage(engine::Node& parent, const char* name, engine::Color color) {
    engine::Node* node = parent.CreateChild(name);
    node->SetSize(FULL_SCREEN);
    node->SetColor(color);
    return node->AddComponent<engine::Image>();
}

// The child names given here are the ones Awake searches for, so a rename has to be made in both
// places.
void BuildTemplate(engine::Node& root) {
    root.SetSize(FULL_SCREEN);
    // Drawn bottom to top: veil, busy object, fade layer.
    AddFullScreenImage(root, "imgBlack", engine::Color(0, 0, 0, Indicator::VEIL_ALPHA));

    engine::Node* busy = root.CreateChild("indicator");
    busy->SetSize(FULL_SCREEN);
    // Transparent, but it takes the pointer: nothing under a running request is pressed.
    busy->SetColor(engine::Color(0, 0, 0, 0));
    busy->AddComponent<engine::Image>();
    engine::Node* spinner = busy->CreateChild("spinner");
    // Dot centres lie on the radius, so the box adds half a dot on either side: 28 * 2 + 12 = 68.
    spinner->SetSize({SPINNER_RADIUS * 2 + DOT_SIZE, SPINNER_RADIUS * 2 + DOT_SIZE});
    // Dots stand 45 degrees apart: dot 0 at (0, 28), dot 2 at (28, 0). Alpha drops by 0.11 per
    // dot, leaving the last one at 0.23.
    for (int i = 0; i < SPINNER_DOTS; ++i) {
        const float angle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / SPINNER_DOTS;
        engine::Node* dot = spinner->CreateChild("dot");
        dot->SetSize({DOT_SIZE, DOT_SIZE});
        dot->SetPosition({SPINNER_RADIUS * std::sin(angle), SPINNER_RADIUS * std::cos(angle)});
        dot->SetRotation(45);
        // A tail that fades behind the leading dot.
        dot->SetColor(engine::Color(1, 1, 1, 1.0f - 0.11f * static_cast<float>(i)));
        // The pointer is left to the full-screen blocker behind the dots.
        dot->AddComponent<engine::Image>()->raycastTarget = false;
    }

    // The image itself is opaque black and is kept invisible by the group's alpha of 0. It lies on
    // top, so it must not take the pointer, or it would cover the blocker even while idle.
    engine::Image* fade = AddFullScreenImage(root, "cgFade", engine::Color::Black());
    fade->raycastTarget = false;
    auto* group = fade->GetNode().AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
}

}  // namespace

Indicator& Indicator::Instance(engine::World& world) {
    engine::Node& services = world.ServiceLayer();
    if (engine::Node* existing = services.Find(TEMPLATE_NAME)) {
        // A node of the right name is reused when it carries the component and is not already
        // destroyed; otherwise a new overlay is built.
        if (auto* found = existing->GetComponent<Indicator>(); found && !existing->IsDestroyed()) {
            return *found;
        }
    }
    engine::Templates& templates = world.GetTemplates();
    // Registered once per world, so building the overlay again reuses the template.
    if (!templates.Has(TEMPLATE_NAME)) templates.Register(TEMPLATE_NAME, BuildTemplate);
    engine::Node* root = templates.Instantiate(TEMPLATE_NAME, services);
    return *root->AddComponent<Indicator>();
}

Indicator* Indicator::Instance() {
    engine::App* app = engine::App::Current();
    return app ? &Instance(app->GetWorld()) : nullptr;
}

void Indicator::Awake() {
    canvas = &GetNode();
    indicator = canvas->Find("indicator");
    _spinner = indicator ? indicator->Find("spinner") : nullptr;
    if (engine::Node* veil = canvas->Find("imgBlack"))
        imgBlack = veil->GetComponent<engine::Image>();
    if (engine::Node* fade = canvas->Find("cgFade"))
        cgFade = fade->GetComponent<engine::CanvasGroup>();
    // Comes after the lookups because it works through the pointers they fill.
    Hide();
}

void Indicator::Show(bool black) {
    // Above whatever services were added since.
    canvas->SetAsLastSibling();
    if (indicator) indicator->SetActive(true);
    // Also switches the veil off, so Show(false) after Show(true) leaves the spinner without the
    // veil.
    if (imgBlack) imgBlack->GetNode().SetActive(black);
}

// Calls are not counted: one Hide ends the overlay however many times Show ran before it.
void Indicator::Hide() {
    if (indicator) indicator->SetActive(false);
    if (imgBlack) imgBlack->GetNode().SetActive(false);
}

bool Indicator::IsActive() const {
    return indicator && indicator->ActiveSelf();
}

void Indicator::Update(double dt) {
    // Time does not accumulate while hidden, so the spinner resumes from the step where it
    // stopped.
    if (!IsActive() || !_spinner) return;
    _spin += dt;
    // Rounding down makes the spinner jump from dot to dot instead of gliding. At 0.3 seconds, 3.6
    // becomes step 3 and the rotation is -135 degrees; step 8 wraps to 0, so a turn takes two
    // thirds of a second.
    const double step = std::floor(_spin * SPINNER_STEPS_PER_SECOND);
    _spinner->SetRotation(-static_cast<float>(std::fmod(step, SPINNER_DOTS)) * 360.0f /
                          SPINNER_DOTS);
}

}  // namespace quill
