#pragma once
// A room tile of the profile's collection page: picture, name and
// "{0} / 16"; pressed, it opens the room's collection popup over the lobby.
#include "engine/node/Component.h"

namespace quill {

class CollectionPopup;

class CollectionSummary : public engine::Component {
  public:
    engine::Node* txtThemeName = nullptr;
    engine::Node* txtCollectionCount = nullptr;
    engine::Node* imgThumbnail = nullptr;
    engine::Node* grayScale = nullptr;  // greyed when locked
    engine::Node* locker = nullptr;
    int themeId = 0;

    // The tile's button works exactly when the room is open; a locked tile
    // also turns grey and shows its lock (an open one is left as made).
    void SetLock(bool isLocked);
    // The popup under the lobby's popup layer; nullptr without a room id or
    // a lobby.
    CollectionPopup* OnClick();
};

}  // namespace quill
