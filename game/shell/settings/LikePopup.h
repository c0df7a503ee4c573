#pragma once
// The like-our-page request of the lobby's popup chain. Liking leaves it
// open; the back key plays its closing animation, which closes it.
#include "game/ui/TarnPopup.h"

namespace quill {

class LikePopup : public TarnPopup {
  public:
    engine::Node* anim = nullptr;  // the animated panel

    void Start() override;
    void OnClickLike();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

  private:
    bool _closing = false;
};

}  // namespace quill
