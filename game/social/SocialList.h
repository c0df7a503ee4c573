#pragma once
// What the social popup lists, worked out from the inbox and the friend list
// alone, so the order and the faces are the same with or without a screen.
#include <optional>
#include <string>
#include <vector>

#include "common/records/SocialModels.h"

namespace quill {

enum class SocialState {
    InviteCollect = 0,
    SpecialCollect = 1,
    FriendCollect = 2,
    FriendSend = 3,
    Complete = 4,
};

struct SocialEntry {
    SocialState state = SocialState::Complete;
    std::optional<FriendModel> friendModel;
    std::optional<InboxModel> inbox;
};

// Invite bonuses of known friends, special gifts, then every friend with
// their first gift or none; in that order, inbox order within each.
std::vector<SocialEntry> BuildSocialList(const std::vector<InboxModel>& inbox,
                                         const std::vector<FriendModel>& friends);

struct SocialFace {
    std::string name;
    std::optional<std::string> body;  // none: the template's text stays
    std::string buttonKey;            // localisation key of the button label
    std::string buttonSprite;
    bool enabled = true;
};

SocialFace FaceOf(const SocialEntry& entry);

// The figure the top bar counts after a collect: coins first.
enum class EarnKind { None, Coin, Ticket };
EarnKind EarnOf(const InboxModel& entry);

}  // namespace quill
