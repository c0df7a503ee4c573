#pragma once
// One row of the social popup: an inbox entry to collect or a friend to send
// a free gift to. The row's face follows its state; a tap asks the server.
#include <optional>

#include "engine/node/Component.h"
#include "game/social/SocialList.h"

namespace quill {

class TarnPicture;

class SocialCell : public engine::Component {
  public:
    engine::Node* txtName = nullptr;
    engine::Node* txtBody = nullptr;
    engine::Node* txtButton = nullptr;
    TarnPicture* picture = nullptr;
    engine::Node* button = nullptr;
    SocialState socialState = SocialState::Complete;
    int inboxId = 0;
    std::optional<FriendModel> friendModel;
    std::optional<InboxModel> inbox;

    void SetFriend(const FriendModel& f, const std::optional<InboxModel>& gift);
    void SetInviteGift(const FriendModel& f, const InboxModel& entry);
    void SetSpecialGift(const InboxModel& entry);
    void Set(const SocialEntry& entry);
    void OnClick();

    // The answers, applied to this cell (public for the tests' fixtures).
    void OnCollected(const std::optional<std::string>& text);
    void OnSent(const std::optional<std::string>& text);

  private:
    void Draw();
    bool _waiting = false;
};

}  // namespace quill
