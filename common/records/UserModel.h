/*
 * Carries the account's identity, level progress, balances and item counts as plain members with
 * zero or empty defaults. Fields passes each stored member with its name to a visitor, while
 * ItemCount is worked out on demand and has no entry there. A new member needs its own line in
 * Fields, or the visitor does not see it.
 */
#pragma once
// The player's account as the server sends it (member `user`).
#include <string>

#include "common/util/DateTime.h"

namespace quill {

struct UserModel {
    std::string userId;  // decimal number in text
    std::string supportId;
    int avatar = 0;  // 0 while signed in with Facebook: the profile picture
    std::string name;
    int level = 0;
    int exp = 0;
    int expMin = 0;
    int expMax = 0;
    int coin = 0;
    int ticket = 0;
    int key = 0;
    int itemCoin = 0;
    int itemChest = 0;
    int itemSingleDaub = 0;
    int itemDoubleDaub = 0;
    int itemBomb = 0;
    int itemInstantBingo = 0;
    int bingoCount = 0;
    // The braces are needed: a chrono duration does not convert implicitly from a number.
    TimeSpan playSince{0};
    int tutorial = 0;

    int ItemCount() const;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("userId", s.userId);
        v("supportId", s.supportId);
        v("avatar", s.avatar);
        v("name", s.name);
        v("level", s.level);
        v("exp", s.exp);
        v("expMin", s.expMin);
        v("expMax", s.expMax);
        v("coin", s.coin);
        v("ticket", s.ticket);
        v("key", s.key);
        v("itemCoin", s.itemCoin);
        v("itemChest", s.itemChest);
        v("itemSingleDaub", s.itemSingleDaub);
        v("itemDoubleDaub", s.itemDoubleDaub);
        v("itemBomb", s.itemBomb);
        v("itemInstantBingo", s.itemInstantBingo);
        v("bingoCount", s.bingoCount);
        v("playSince", s.playSince);
        v("tutorial", s.tutorial);
    }
};

}  // namespace quill
