#pragma once
// Friends and inbox entries (members `friends`, `inbox`).
#include <string>

#include "common/records/Enums.h"
#include "common/util/DateTime.h"

namespace quill {

struct FriendModel {
    std::string facebookId;
    std::string name;
    int level = 0;
    bool canGift = false;  // a gift may be sent now
    // The friend's profile picture as the server hands it out; empty: ask
    // the social service for it.
    std::string pictureUrl;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("facebookId", s.facebookId);
        v("name", s.name);
        v("level", s.level);
        v("canGift", s.canGift);
        v("pictureUrl", s.pictureUrl);
    }
};

struct InboxModel {
    int id = 0;  // sent back as `inboxId`
    InboxType type = InboxType::Gift;
    std::string facebookId;  // the sender, for Gift and Invite
    int coin = 0;
    int ticket = 0;
    DateTime createTime = MinDateTime();

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("id", s.id);
        v("type", s.type);
        v("facebookId", s.facebookId);
        v("coin", s.coin);
        v("ticket", s.ticket);
        v("createTime", s.createTime);
    }
};

}  // namespace quill
