/*
 * Implements the pressed look of buttons, the drag threshold, the frame-time readout and the
 * particle pull. A hook on button creation attaches ButtonPress, which builds its darkened picture
 * when the pointer goes down and then shows or hides one child image as the pointer moves.
 * PressedPicture shares those copies through a table of weak references, so the buttons using a
 * copy keep it alive. The other components stand alone: one sets the threshold at start, and two
 * work frame by frame.
 */
#include "game/ui/Effects.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/resource/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/Text.h"

namespace quill {

// --- ButtonPress ---------------------------------------------------------------

namespace {

// How much of the normal colour a pressed picture keeps.
constexpr float PRESSED_SHADE = 0.7f;

}  // namespace

// Returns null for a null source. Otherwise it reuses a living copy or darkens the pixels into a
// new one, which costs a pass over the whole picture.
std::shared_ptr<engine::Picture> PressedPicture(const std::shared_ptr<engine::Picture>& normal,
                                                engine::Vec2 size) {
    if (!normal) return nullptr;
    struct Kept {
        std::weak_ptr<engine::Picture> source, pressed;
    };
    static std::map<std::tuple<const engine::Picture*, float, float>, Kept> kept;
    const auto key = std::make_tuple(normal.get(), size.x, size.y);
    if (auto it = kept.find(key); it != kept.end()) {
        // The key holds a bare address, which a new picture may reuse after the old one is freed.
        // Comparing the locked source keeps a stale copy from being returned for it.
        if (auto pressed = it->second.pressed.lock(); pressed && it->second.source.lock() == normal)
            return pressed;
    }
    engine::PixelImage pixels = normal->Pixels();
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
        // Red, green and blue only; alpha stays, so the outline is unchanged. A channel of 255
        // becomes 178, the fraction being cut off.
        for (std::size_t c = 0; c < 3; ++c)
            pixels.rgba[i + c] = static_cast<std::uint8_t>(pixels.rgba[i + c] * PRESSED_SHADE);
    }
    auto pressed =
        std::make_shared<engine::Picture>(size, std::move(pixels), normal->RasterScale());
    // Forget copies nobody holds any more, so the table stays small.
    std::erase_if(kept, [](const auto& entry) { return entry.second.pressed.expired(); });
    kept[key] = {normal, pressed};
    return pressed;
}

void UseButtonPressEverywhere() {
    engine::Button::onCreated = [](engine::Button& button) {
        engine::Node& node = button.GetNode();
        // A button that already carries a ButtonPress keeps it with its own settings.
        if (node.GetComponent<ButtonPress>()) return;
        node.AddComponent<ButtonPress>()->followsImage = true;
    };
}

void AttachScreenEffects(engine::World& world) {
    UseButtonPressEverywhere();
    world.ServiceLayer().CreateChild("EventSystem")->AddComponent<EventSystemDragModifier>();
}

// Leaves spPressed null when the control has no picture or its button has a pressed picture of its
// own; OnPointerDown then shows nothing extra.
void ButtonPress::FollowImage() {
    engine::Node& node = GetNode();
    auto* image = node.GetComponent<engine::Image>();
    auto* button = node.GetComponent<engine::Button>();
    const bool ownLook = button && button->pressedPicture;
    spPressed = image && !ownLook && image->GetPicture()
                    ? PressedPicture(image->GetPicture(), node.Size())
                    : nullptr;
    // The darkened picture is the pressed look; the tint would darken twice.
    if (spPressed && button) button->pressedColor = button->normalColor;
    // The child image exists only after Start. Until then just spPressed is updated, and Start
    // picks it up.
    if (!imgPressed) return;
    auto* pressed = imgPressed->GetComponent<engine::Image>();
    pressed->SetPicture(spPressed);
    if (spPressed) pressed->SetNativeSize();
    if (image) pressed->preserveAspect = image->preserveAspect;
    imgPressed->SetColor(node.GetColor());
}

void ButtonPress::Start() {
    engine::Node* image = GetNode().CreateChild(IMAGE_NAME);
    auto* picture = image->AddComponent<engine::Image>();
    // Without this the overlay could catch the pointer meant for the control it covers.
    picture->raycastTarget = false;
    picture->SetPicture(spPressed);
    picture->SetNativeSize();
    image->SetScale(1);
    image->SetPosition({0, 0});
    image->SetAsFirstSibling();  // beneath the control's own children
    image->SetActive(false);
    imgPressed = image;
    // A followed picture is made at the first press: most buttons never are.
}

void ButtonPress::ShowPressed(bool shown) {
    if (imgPressed) imgPressed->SetActive(shown);
}

void ButtonPress::OnPointerDown(engine::PointerEventData&) {
    isPointerDown = true;
    if (followsImage) {
        // A shut button does not give way under the finger.
        auto* button = GetNode().GetComponent<engine::Button>();
        // isPointerDown is already set here, so OnPointerEnter repeats this check before showing a
        // picture left from an earlier press.
        if (button && !button->IsInteractable()) return;
        FollowImage();
        if (!spPressed) return;
    }
    ShowPressed(true);
}

void ButtonPress::OnPointerUp(engine::PointerEventData&) {
    ShowPressed(false);
    isPointerDown = false;
}

// Brings the picture back when a held pointer slides off the control and returns; a pointer merely
// passing over shows nothing.
void ButtonPress::OnPointerEnter(engine::PointerEventData&) {
    if (!isPointerDown) return;
    if (followsImage) {
        auto* button = GetNode().GetComponent<engine::Button>();
        if (!spPressed || (button && !button->IsInteractable())) return;
    }
    ShowPressed(true);
}

void ButtonPress::OnPointerExit(engine::PointerEventData&) {
    if (isPointerDown) ShowPressed(false);
}

// --- EventSystemDragModifier ---------------------------------------------------

int EventSystemDragModifier::ThresholdPixels(float centimetres, float dpi) {
    // Half a centimetre at 160 dpi is 0.5 * 160 / 2.54 = 31.5, cut to 31 pixels.
    return static_cast<int>(centimetres * dpi / inchToCm);
}

void EventSystemDragModifier::Start() {
    if (engine::App* app = engine::App::Current())
        app->Events().SetDragThreshold(
            static_cast<float>(ThresholdPixels(dragThresholdCM, app->ScreenDpi())));
}

// --- FPSDisplay ----------------------------------------------------------------

std::string FPSDisplay::Readout(float deltaTime) {
    char line[64];
    const float fps = deltaTime > 0 ? 1 / deltaTime : 0;
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", deltaTime * 1000, fps);
    return line;
}

void FPSDisplay::Start() {
    engine::World* world = GetWorld();
    const engine::Vec2 view =
        world ? world->ViewSize() : engine::Vec2{engine::REFERENCE_WIDTH, engine::REFERENCE_HEIGHT};
    // A fiftieth of the view height in whole units: 1920 gives 38. The pivot at the top-left
    // corner lets the position below name that corner directly.
    const float fontSize = static_cast<float>(static_cast<int>(view.y / 50));
    engine::Node* readout = GetNode().CreateChild("FPS");
    readout->SetPivot({0, 1});
    readout->SetSize({view.x, fontSize * 1.5f});
    readout->SetPosition({-view.x / 2, view.y / 2});
    readout->SetColor({0.5f, 0, 0, 1});
    _text = readout->AddComponent<engine::Text>();
    _text->SetFontSize(fontSize);
    _text->SetAlignment(engine::TextAlign::UpperLeft);
}

void FPSDisplay::Update(double dt) {
    // A running average that takes a tenth of each new frame. It starts at 0, so the readout needs
    // about 22 frames to cover 90% of the way to a steady frame time.
    deltaTime += (static_cast<float>(dt) - deltaTime) * 0.1f;
    if (_text) _text->SetText(Readout(deltaTime));
}

// --- ParticleAttraction2D ------------------------------------------------------

engine::ParticleEffect* ParticleAttraction2D::Effect() {
    if (!particles) particles = GetNode().GetComponent<engine::ParticleEffect>();
    return particles;
}

void ParticleAttraction2D::OnEnable() {
    _wait = CallLater(interval, [this] {
        // The call has run, so OnDisable must not cancel its id any more.
        _wait = 0;
        if (engine::ParticleEffect* effect = Effect()) effect->gravity = {0, 0};
        isActive = true;
    });
}

void ParticleAttraction2D::OnDisable() {
    // Switching off during the interval cancels the pending start; otherwise it would set isActive
    // on a disabled component.
    if (_wait) CancelCall(_wait);
    _wait = 0;
    if (engine::ParticleEffect* effect = Effect()) effect->gravity = gravity;
    isActive = false;
}

void ParticleAttraction2D::Pull(engine::ParticleEffect& effect, engine::Vec2 target, float step) {
    auto& live = effect.Particles();
    const std::size_t count = std::min<std::size_t>(live.size(), MAX_PARTICLES);
    for (std::size_t i = 0; i < count; ++i) {
        engine::Particle& p = live[i];
        // Zeroed each frame so the particle's own motion does not add to the pull. With a step of
        // 0.2, a particle 0.5 away lands on the third frame.
        p.velocity = {0, 0};
        const engine::Vec2 to = target - p.position;
        const float distance = to.Length();
        // Already on the target; going on would divide by zero.
        if (distance <= 0) continue;
        // A hair over one step still lands: repeated float steps leave a
        // remainder just above `step` that would cost a frame of its own.
        p.position = distance <= step * 1.0001f ? target : p.position + to * (step / distance);
    }
}

void ParticleAttraction2D::LateUpdate(double) {
    if (!isActive) return;
    if (engine::ParticleEffect* effect = Effect()) Pull(*effect, Target, step);
}

}  // namespace quill
