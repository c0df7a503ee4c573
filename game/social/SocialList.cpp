/*
 * Works out the rows of the social popup and how each looks, from plain data. BuildSocialList
 * pairs inbox entries with friends and orders the result by state; FaceOf then turns one entry
 * into texts, sprite and button, and EarnOf names the counter a collect runs. Nothing is kept
 * between calls.
 */
#include "game/social/SocialList.h"

#include <algorithm>

namespace quill {

namespace {

constexpr const char* GAME_TITLE = "Quillmoor";

// The pointer leads into the caller's vector and is good only while that stays unchanged; it is
// null when the id is unknown.
const FriendModel* FindFriend(const std::vector<FriendModel>& friends, const std::string& id) {
    auto it = std::find_if(friends.begin(), friends.end(),
                           [&](const FriendModel& f) { return f.facebookId == id; });
    return it == friends.end() ? nullptr : &*it;
}

}  // namespace

std::vector<SocialEntry> BuildSocialList(const std::vector<InboxModel>& inbox,
                                         const std::vector<FriendModel>& friends) {
    std::vector<SocialEntry> out;
    for (const InboxModel& e : inbox) {
        if (e.type != InboxType::Invite) continue;
        // An invite bonus from someone not in the friend list gets no row.
        if (const FriendModel* f = FindFriend(friends, e.facebookId))
            out.push_back({SocialState::InviteCollect, *f, e});
    }
    for (const InboxModel& e : inbox) {
        if (e.type == InboxType::Special) out.push_back({SocialState::SpecialCollect, {}, e});
    }
    for (const FriendModel& f : friends) {
        auto gift = std::find_if(inbox.begin(), inbox.end(), [&](const InboxModel& e) {
            return e.type == InboxType::Gift && e.facebookId == f.facebookId;
        });
        if (gift != inbox.end())
            out.push_back({SocialState::FriendCollect, f, *gift});
        else
            out.push_back({SocialState::FriendSend, f, {}});
    }
    // Only the friend rows can be out of order here: friend A without a gift and friend B with one
    // were added as states 3, 2 and become B, A. The stable sort keeps equal states in the order
    // they were added.
    std::stable_sort(out.begin(), out.end(), [](const SocialEntry& a, const SocialEntry& b) {
        return static_cast<int>(a.state) < static_cast<int>(b.state);
    });
    return out;
}

SocialFace FaceOf(const SocialEntry& entry) {
    SocialFace face;
    face.name = entry.friendModel ? entry.friendModel->name : "";
    face.buttonKey = "Collect";
    face.buttonSprite = "buttonYellow";
    const int ticket = entry.inbox ? entry.inbox->ticket : 0;
    const int coin = entry.inbox ? entry.inbox->coin : 0;
    switch (entry.state) {
        case SocialState::InviteCollect:
            face.body = "Invite bonus " + std::to_string(ticket) + " tickets";
            break;
        case SocialState::SpecialCollect:
            face.name = GAME_TITLE;
            // Tickets win over coins in the text; with neither, body stays unset.
            if (ticket > 0)
                face.body = "Special gift " + std::to_string(ticket) + " tickets";
            else if (coin > 0)
                face.body = "Special gift " + std::to_string(coin) + " coins";
            break;
        case SocialState::FriendCollect:
            if (ticket > 0)
                face.body = "Sent you " + std::to_string(ticket) + " tickets";
            else if (coin > 0)
                face.body = "Sent you " + std::to_string(coin) + " coins";
            break;
        case SocialState::FriendSend:
        case SocialState::Complete:
            face.body = "Gift free tickets";
            face.buttonKey = "Send";
            // A row without a friend has nobody to send to, so its button is disabled as well.
            face.enabled = entry.friendModel && entry.friendModel->canGift;
            face.buttonSprite = face.enabled ? "buttonBlue" : "buttonGray";
            break;
    }
    return face;
}

EarnKind EarnOf(const InboxModel& entry) {
    // An entry with 10 coins and 5 tickets gives Coin.
    if (entry.coin > 0) return EarnKind::Coin;
    if (entry.ticket > 0) return EarnKind::Ticket;
    return EarnKind::None;
}

}  // namespace quill
