/*
 * Fills one row of the winners' list with its ordinal, its prizes and a face. SetRank takes the
 * prizes from the current theme, then picks the face: the player's own, a friend's, or a random
 * avatar. UnusedFriend reads the sibling rows to avoid repeats, so a row has to be in the list
 * before SetRank runs.
 */
#include "game/round/Winner.h"

#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "engine/node/Node.h"
#include "game/net/GameData.h"
#include "game/round/RoundTally.h"
#include "game/shell/SpritePool.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Widgets.h"

namespace quill {

void Winner::SetRank(int rank, bool isMe) {
    GameData& data = GameData::Instance();
    static const ThemeModel none;
    // Without a current theme, an empty one stands in, so the lookup still has a model to read.
    const RoundTally::Prize prize =
        RoundTally::PrizeForRank(data.currentTheme ? *data.currentTheme : none, rank);
    _rankText = TarnMisc::ToOrdinal(rank);
    _ticketText = TarnMisc::ToNumberString(prize.ticket);
    _coinText = TarnMisc::ToNumberString(prize.coin);
    SetLabel(txtRank, _rankText);
    SetLabel(txtTicket, _ticketText);
    SetLabel(txtCoin, _coinText);

    const SpritePool* pool = SpritePool::Existing();
    const int avatars =
        pool && !pool->spAvatars.empty() ? static_cast<int>(pool->spAvatars.size()) : AVATAR_COUNT;
    if (isMe) {
        SetSprite(&GetNode(), "winnerRowMe", false);
        const int avatar = data.user.avatar;
        const std::string socialId =
            UserDisplay::socialUserId ? UserDisplay::socialUserId() : std::string();
        // Avatar 0 means the social picture only with a social login and an id; otherwise it is
        // the ordinary avatar_0. A number outside the range leaves the face as it was.
        if (avatar == 0 && data.IsFB() && !socialId.empty()) {
            if (picture && UserDisplay::showSocialPicture)
                UserDisplay::showSocialPicture(*picture, socialId);
        } else if (avatar >= 0 && avatar < avatars) {
            _avatar = avatar;
            SetSprite(picture, "avatar_" + std::to_string(avatar), false);
        }
    } else if (std::string id = UnusedFriend(); !id.empty() && picture) {
        // Kept so that rows filled later skip this friend.
        _friendId = std::move(id);
        auto* face = picture->GetComponent<TarnPicture>();
        if (!face) face = picture->AddComponent<TarnPicture>();
        face->SetFacebookPicture(_friendId);
    } else {
        _avatar = Random::Range(0, avatars - 1);
        SetSprite(picture, "avatar_" + std::to_string(_avatar), false);
    }
}

std::string Winner::UnusedFriend() const {
    std::vector<std::string> unused;
    for (const FriendModel& f : GameData::Instance().friends)
        if (!f.facebookId.empty()) unused.push_back(f.facebookId);
    if (const engine::Node* list = GetNode().Parent()) {
        for (std::size_t i = 0; i < list->ChildCount(); ++i) {
            const Winner* row = list->Child(i)->GetComponent<Winner>();
            // With friends A, B and C and a row showing A, B and C remain. Rows without a friend
            // have an empty id, which matches nothing, as empty ids were left out above.
            if (row && row != this) std::erase(unused, row->_friendId);
        }
    }
    if (unused.empty()) return "";
    return unused[static_cast<std::size_t>(Random::Range(0, static_cast<int>(unused.size()) - 1))];
}

}  // namespace quill
