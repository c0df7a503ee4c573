#pragma once
// The busy overlay shown while a request runs: a spinner over a transparent
// blocker (so nothing is pressed twice), with an optional black veil, plus
// the full-screen fade layer that the scene fade drives. It lives in the
// service layer and survives scene changes; it starts hidden.
#include "engine/node/Component.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
class World;
}  // namespace engine

namespace quill {

class Indicator : public engine::Component {
  public:
    static constexpr const char* TEMPLATE_NAME = "INDICATOR";
    // The veil: black at alpha 50/255.
    static constexpr float VEIL_ALPHA = 50.0f / 255.0f;

    // The overlay of this world, built in its service layer on first use.
    static Indicator& Instance(engine::World& world);
    // The overlay of the running app; nullptr without one.
    static Indicator* Instance();

    engine::Node* canvas = nullptr;         // the overlay's root
    engine::Node* indicator = nullptr;      // the busy object
    engine::Image* imgBlack = nullptr;      // the veil
    engine::CanvasGroup* cgFade = nullptr;  // scene fade layer, alpha 0 when idle

    // Shows the busy object; the veil too when black.
    void Show(bool black);
    void Hide();
    bool IsActive() const;

    void Awake() override;
    void Update(double dt) override;

  private:
    engine::Node* _spinner = nullptr;
    double _spin = 0;
};

}  // namespace quill
