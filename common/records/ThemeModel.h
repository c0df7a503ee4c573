#pragma once
// One room, ordinary or tournament (members `normalTheme`, `tournamentTheme`).
#include <string>
#include <vector>

namespace quill {

struct ThemeModel {
    int id = 0;  // also picks the localised title "Theme_{id}"
    std::string name;
    int openLevel = 0;
    int cardCountMax = 0;
    int cardPrice = 0;  // tickets per card
    std::string cardPriceType;
    std::vector<std::vector<int>> winPatterns;  // cell indexes 0-24 (5 x column + row)
    int autoPrice = 0;                          // coins per auto-daubed card
    int daubExp = 0;
    int bingoTicket = 0;
    int bingoCoin = 0;
    std::vector<float> winMultiplier;  // places 1, 2, 3; later places use 1
    int itemExp = 0;
    int itemCoin = 0;
    int itemChest = 0;
    int itemKey = 0;
    int chestExp = 0;
    int chestCoin = 0;
    int chestTicket = 0;
    int chestKey = 0;
    int chestCollection = 0;  // percent per chest
    int playerMin = 0;
    int playerMax = 0;
    int playerFree = 0;     // per mille
    int playerInstant = 0;  // per mille
    int playerPower = 0;
    int playerMiss = 0;  // per mille

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("id", s.id);
        v("name", s.name);
        v("openLevel", s.openLevel);
        v("cardCountMax", s.cardCountMax);
        v("cardPrice", s.cardPrice);
        v("cardPriceType", s.cardPriceType);
        v("winPatterns", s.winPatterns);
        v("autoPrice", s.autoPrice);
        v("daubExp", s.daubExp);
        v("bingoTicket", s.bingoTicket);
        v("bingoCoin", s.bingoCoin);
        v("winMultiplier", s.winMultiplier);
        v("itemExp", s.itemExp);
        v("itemCoin", s.itemCoin);
        v("itemChest", s.itemChest);
        v("itemKey", s.itemKey);
        v("chestExp", s.chestExp);
        v("chestCoin", s.chestCoin);
        v("chestTicket", s.chestTicket);
        v("chestKey", s.chestKey);
        v("chestCollection", s.chestCollection);
        v("playerMin", s.playerMin);
        v("playerMax", s.playerMax);
        v("playerFree", s.playerFree);
        v("playerInstant", s.playerInstant);
        v("playerPower", s.playerPower);
        v("playerMiss", s.playerMiss);
    }
};

}  // namespace quill
