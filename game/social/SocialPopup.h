#pragma once
// The player's inbox and friend list in one scrolling list. Each opening
// fetches the inbox; a guest is offered the be-social popup over it.
#include <vector>

#include "common/records/SocialModels.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class SocialPopup : public TarnPopup {
  public:
    engine::Node* anim = nullptr;
    engine::Node* scroll = nullptr;
    engine::Node* layoutParent = nullptr;
    std::vector<InboxModel> inboxList;
    engine::Node* inviteCell = nullptr;
    bool drawn = false;  // the inbox has come and the list is built

    void Start() override;
    void OnClickInvite();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

    void OnInbox(const std::optional<std::string>& text);
    void DrawUI();
    int CellCount() const;

    // Opens the invite popup next to this one; unset, the invite button does nothing.
    static inline std::function<void(engine::Node& layer)> openInvite;

  private:
    engine::Routine coScrollTop();
    bool _closing = false;
};

}  // namespace quill
