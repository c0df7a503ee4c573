#pragma once
// One room card of the lobby's carousel. A tap on an open card picks the
// room and moves to card selection; a drag that strays more than 30 screen
// pixels from the press is a swipe of the carousel instead, never a tap.
#include <string>

#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace quill {

class ThemeThumbnail : public engine::Component,
                       public engine::DragHandler,
                       public engine::EndDragHandler {
  public:
    static constexpr float TAP_SLOP_PIXELS = 30;

    int themeId = 0;
    engine::Node* rectTransform = nullptr;
    engine::Button* button = nullptr;
    engine::Node* imgTheme = nullptr;
    engine::Node* txtName = nullptr;
    engine::Node* txtCollectionCount = nullptr;
    engine::Node* grayScale = nullptr;  // the picture greyed while locked
    bool isLocked = false;
    engine::Node* locker = nullptr;
    engine::Node* txtUnlock = nullptr;

    void Awake() override;
    // The room of this card becomes the current one; then card selection.
    void OnClick();
    void ShowCollectionPopup();
    void SetThemeLock(bool locked, int openLevel);

    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
};

// Passes drags on the carousel's empty area to the lobby.
class LobbyDragArea : public engine::Component,
                      public engine::DragHandler,
                      public engine::EndDragHandler {
  public:
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
};

}  // namespace quill
