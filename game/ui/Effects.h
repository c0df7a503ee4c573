#pragma once
// Small effects screens attach to their controls: a pressed-state picture for
// buttons, a drag threshold sized in centimetres, a frame-time readout for
// testing (--show-fps) and an attractor that pulls emitted particles (coins,
// stars) into a target such as a balance counter.
#include <memory>
#include <string>

#include "engine/input/PointerHandlers.h"
#include "engine/math/Vec2.h"
#include "engine/node/Component.h"

namespace engine {
class World;
class Picture;
class ParticleEffect;
class Text;
}  // namespace engine

namespace quill {

// Shows its picture beneath the control's children while the pointer holds it.
class ButtonPress : public engine::Component,
                    public engine::PointerDownHandler,
                    public engine::PointerUpHandler,
                    public engine::PointerEnterHandler,
                    public engine::PointerExitHandler {
  public:
    static constexpr const char* IMAGE_NAME = "Image - Pressed";

    std::shared_ptr<engine::Picture> spPressed;
    engine::Node* imgPressed = nullptr;
    bool isPointerDown = false;
    // The house look every button gets (UseButtonPressEverywhere): the
    // pressed picture is the control's own picture darkened, at the control's
    // size, read again at each press because screens swap pictures. Controls
    // without a picture, or with their own pressed picture, keep the tint.
    bool followsImage = false;

    void Start() override;
    void OnPointerDown(engine::PointerEventData&) override;
    void OnPointerUp(engine::PointerEventData&) override;
    void OnPointerEnter(engine::PointerEventData&) override;
    void OnPointerExit(engine::PointerEventData&) override;

  private:
    void ShowPressed(bool shown);
    void FollowImage();
};

// A darker copy of a picture whose native size is `size` (layout units).
// Copies are shared while in use, one per source picture and size.
std::shared_ptr<engine::Picture> PressedPicture(const std::shared_ptr<engine::Picture>& normal,
                                                engine::Vec2 size);
// Every button added from now on gets a ButtonPress that follows its picture.
void UseButtonPressEverywhere();
// What every screen of the game shares, set up once before the first scene:
// the pressed pictures of all buttons, and a drag threshold of half a
// centimetre of the real screen for every scroll list (a service that
// outlives the scenes).
void AttachScreenEffects(engine::World& world);

// The pointer must travel this far before a press becomes a drag.
class EventSystemDragModifier : public engine::Component {
  public:
    static constexpr float inchToCm = 2.54f;
    float dragThresholdCM = 0.5f;

    static int ThresholdPixels(float centimetres, float dpi);
    void Start() override;
};

// "12.3 ms (81 fps)" in dark red at the top-left corner of the screen.
class FPSDisplay : public engine::Component {
  public:
    float deltaTime = 0;

    float GetFPS() const { return deltaTime > 0 ? 1 / deltaTime : 0; }
    static std::string Readout(float deltaTime);
    void Start() override;
    void Update(double dt) override;

  private:
    engine::Text* _text = nullptr;
};

// Once switched on and `interval` has passed, the emitter's live particles
// stop falling and close in on Target (in the emitter's units) by `step` a
// frame, landing on it exactly.
class ParticleAttraction2D : public engine::Component {
  public:
    static constexpr int MAX_PARTICLES = 1000;
    static constexpr float STEP = 0.2f;

    engine::Vec2 Target;
    float interval = 0;
    float duration = 0;  // kept for the screens that set it; the pull does not end by itself
    float step = STEP;
    engine::Vec2 gravity;                         // put back when switched off
    engine::ParticleEffect* particles = nullptr;  // null: the one on this node
    bool isActive = false;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate(double dt) override;
    // One frame of pull; exposed so the arithmetic can be checked.
    static void Pull(engine::ParticleEffect& effect, engine::Vec2 target, float step);

  private:
    engine::ParticleEffect* Effect();
    engine::CallId _wait = 0;
};

}  // namespace quill
