/*
 * Builds a demo scene and hands its builder to the scene manager under SHOWCASE_SCENE. Build fills
 * the root with pictures, labels and a button, and sets up three endless tweens for the sun, card
 * and ring. The ShowcaseScene component on the root links the parts: Build stores the two changing
 * labels in it, and the button's listener calls it.
 */
#include "engine/showcase/Showcase.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/showcase/ShowcaseScene.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// The box is twice the font size high, so size 36 gives 600 by 72. The Text is returned for
// callers that change it later.
Text* Label(Node& parent, const std::string& name, const std::string& text, float size, Vec2 pos,
            Color color) {
    Node* n = parent.CreateChild(name);
    n->SetPosition(pos);
    n->SetSize({600, size * 2});
    n->SetColor(color);
    auto* t = n->AddComponent<Text>();
    t->SetFontSize(size);
    t->SetText(text);
    return t;
}

void Build(Node& root) {
    auto* scene = root.AddComponent<ShowcaseScene>();

    Node* bg = root.CreateChild("Background");
    bg->SetSize(REFERENCE_SIZE);
    bg->SetColor(Color::Rgb(0x12304a));
    bg->AddComponent<Image>()->raycastTarget = false;

    Label(root, "Title", "Quillmoor <SIZE=56>engine</SIZE> showcase", 36, {0, 250}, Color::White());

    Node* sun = root.CreateChild("Sun");
    sun->SetPosition({-380, 40});
    auto* sunImage = sun->AddComponent<Image>();
    sunImage->raycastTarget = false;
    if (sunImage->SetPicture("engine/showcase_sun")) sunImage->SetNativeSize();
    // A full turn ends at the angle it started from, so the restart every 6 seconds shows no jump,
    // and linear easing keeps the speed even across it.
    DoRotateBy(*sun, -360, 6)->SetEase(Ease::Linear)->SetLoops(-1);

    Node* card = root.CreateChild("Card");
    card->SetPosition({0, -10});
    auto* cardImage = card->AddComponent<Image>();
    if (cardImage->SetPicture("engine/showcase_card")) cardImage->SetNativeSize();
    // Yoyo runs every second loop backward, so a whole pulse takes 1.6 seconds.
    DoScale(*card, 1.06f, 0.8)->SetEase(Ease::InOutSine)->SetLoops(-1, LoopType::Yoyo);
    scene->clock = Label(*card, "Clock", "Routine: 0 s", 22, {0, -20}, Color::White());

    Node* ring = root.CreateChild("Ring");
    ring->SetPosition({380, 60});
    ring->SetSize({150, 150});
    ring->SetColor(Color::Rgb(0xff4081));
    auto* ringImage = ring->AddComponent<Image>();
    ringImage->fillMethod = FillMethod::Radial360;
    ringImage->SetFillAmount(0);
    DoFillAmount(*ringImage, 1, 3)->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Restart);

    Node* button = root.CreateChild("Button");
    button->SetPosition({380, -150});
    auto* buttonImage = button->AddComponent<Image>();
    if (buttonImage->SetPicture("engine/showcase_button")) buttonImage->SetNativeSize();
    auto* b = button->AddComponent<Button>();
    b->AddListener([scene] { scene->OnClickPress(); });
    Label(*button, "Label", "Press me", 28, {0, 0}, Color::Rgb(0x003d1f));
    // Keep this text in step with OnClickPress, which rewrites the whole string.
    scene->counter =
        Label(root, "Counter", "Pressed <SIZE=40>0</SIZE> times", 26, {380, -240}, Color::White());
}

}  // namespace

void RegisterShowcase(SceneManager& scenes) {
    scenes.Register(SHOWCASE_SCENE, Build);
}

}  // namespace engine
