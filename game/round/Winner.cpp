#include "game/round/Winner.h"

#include "game/data/GameData.h"
#include "game/round/RoundTally.h"
#include "game/round/RoundWidgets.h"
#include "game/util/Random.h"
#include "game/util/TarnMisc.h"

namespace quill {

void Winner::SetRank(int rank, bool isMe) {
    GameData& data = GameData::Instance();
    static const ThemeModel none;
    const RoundTally::Prize prize = RoundTally::PrizeForRank(data.currentTheme ? *data.currentTheme : none, rank);
    _rankText = TarnMisc::ToOrdinal(rank);
    _ticketText = TarnMisc::ToNumberString(prize.ticket);
    _coinText = TarnMisc::ToNumberString(prize.coin);
    SetLabel(txtRank, _rankText);
    SetLabel(txtTicket, _ticketText);
    SetLabel(txtCoin, _coinText);

    if (isMe) {
        SetSprite(&GetNode(), "winnerRowMe", false);
        // The social profile picture for avatar 0 is the picture component's
        // to fetch; the built-in pictures are ours.
        const int avatar = data.user.avatar;
        if (!(avatar == 0 && data.IsFB()) && avatar >= 0 && avatar < AVATAR_COUNT) {
            _avatar = avatar;
            SetSprite(picture, "avatar_" + std::to_string(avatar), false);
        }
    } else {
        _avatar = Random::Range(0, AVATAR_COUNT - 1);
        SetSprite(picture, "avatar_" + std::to_string(_avatar), false);
    }
}

}  // namespace quill
