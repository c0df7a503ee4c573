#pragma once
// One row of the winners list: the place, what it pays, and an avatar. The
// crowd's rows wear the player's friends' pictures while there are friends
// not yet on the list, so a social player sees familiar faces win.
#include <string>

#include "engine/node/Component.h"

namespace quill {

struct ThemeModel;

class Winner : public engine::Component {
  public:
    // Avatar pictures "avatar_0" .. when the sprite pool is not up.
    static constexpr int AVATAR_COUNT = 13;

    engine::Node* txtRank = nullptr;
    engine::Node* txtTicket = nullptr;
    engine::Node* txtCoin = nullptr;
    engine::Node* picture = nullptr;

    void SetRank(int rank, bool isMe);
    void SetAvatar(int /*index*/) {}

    // What the row shows, kept for whoever reads the list.
    const std::string& RankText() const { return _rankText; }
    const std::string& TicketText() const { return _ticketText; }
    const std::string& CoinText() const { return _coinText; }
    int AvatarIndex() const { return _avatar; }
    // The friend whose picture the row shows; "" for an avatar.
    const std::string& FriendId() const { return _friendId; }

  private:
    std::string UnusedFriend() const;

    std::string _rankText, _ticketText, _coinText, _friendId;
    int _avatar = -1;
};

}  // namespace quill
