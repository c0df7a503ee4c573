#pragma once
// A pressable control on a node with a graphic. Clicks reach the listeners
// only while the button and every canvas group above it are interactable.
// The look follows the state: the node's Graphic is tinted (pressed and
// disabled colours), or its Image swaps pictures when those are given.
// The node's graphic takes pointer hits once a Button is on it, even a label.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"
#include "engine/resource/Picture.h"

namespace engine {

class Graphic;
class Image;

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public PointerEnterHandler,
               public PointerExitHandler {
  public:
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Sprite swap (optional): shown instead of the normal picture.
    std::shared_ptr<Picture> pressedPicture;
    std::shared_ptr<Picture> disabledPicture;
    // Disabled buttons also turn grey.
    bool grayWhenDisabled = false;

    // Runs for every button as it is added, so an app can give all its
    // buttons one house look (a pressed picture) in one place. The node's
    // picture may be set after this; unset, buttons keep the tint alone.
    static inline std::function<void(Button&)> onCreated;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    // Interactable here and in every enclosing canvas group.
    bool IsInteractable() const;

    // Listeners run in the order added. Returns an id for RemoveListener.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners() { _listeners.clear(); }
    // Runs the listeners as a click would (ignores interactable).
    void InvokeClick();

    bool IsPressed() const { return _pressed && _inside; }

    void Awake() override;
    void LateUpdate(double) override;
    void LatePoll() override { ApplyLook(); }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;
    void OnPointerClick(PointerEventData&) override;
    void OnPointerEnter(PointerEventData&) override { _inside = true; }
    void OnPointerExit(PointerEventData&) override { _inside = false; }

  private:
    void ApplyLook();
    // The node's graphic and image and the gating components on it and above
    // it, found again only after the tree's structure changed.
    void Refresh();

    std::uint64_t _seenStructure = ~std::uint64_t{0};
    Graphic* _graphic = nullptr;
    Image* _image = nullptr;
    std::vector<const Component*> _gates;

    bool _interactable = true;
    bool _pressed = false;
    bool _inside = false;
    std::shared_ptr<Picture> _normalPicture;
    bool _normalCaptured = false;
    std::vector<std::pair<int, std::function<void()>>> _listeners;
    int _nextId = 1;
};

}  // namespace engine
