#pragma once
// The game's shared pictures, by the names the screens use. Filled from the
// art folders when the service is made; each picture loads on first use.
// Indexed lists: spAvatars by UserModel.avatar, spThemeThumbnails and
// spBackgrounds by a room's position in GameData.normalThemes,
// spCollectionItems and spCollectionShadows by room position x 16 + piece.
#include <string>
#include <vector>

#include "game/shell/Sprite.h"
#include "game/ui/TarnSingleton.h"

namespace quill {

class SpritePool : public TarnSingleton<SpritePool> {
  public:
    Sprite appIcon;
    Sprite ballB, ballI, ballN, ballG, ballO;
    Sprite gameItemNone, gameItemCoin, gameItemChest, gameItemDaubSingle, gameItemDaubDouble,
        gameItemInstant, gameItemBomb, gameItemStore;
    Sprite cellItemBomb, cellItemChest, cellItemCoin, cellItemFreeDaub, cellItemInstantBingo,
        cellItemKey, cellItemExp;
    std::vector<Sprite> spAvatars;
    std::vector<Sprite> spThemeThumbnails;
    std::vector<Sprite> spBackgrounds;
    Sprite spTournamentBackground;
    std::vector<Sprite> spCollectionItems;
    std::vector<Sprite> spCollectionShadows;
    Sprite shopTabOn, shopTabOff;
    Sprite dailyBonusCoin, dailyBonusTicket, dailyBonusPower;
    Sprite key;
    Sprite itemCoin, itemChest, itemSingleDaub, itemDoubleDaub, itemBomb, itemInstantBingo;
    Sprite buttonBlue, buttonJade, buttonGreen, buttonYellow, buttonGray;

    // The ball of a called number's column (1-15 B … 61-75 O); empty outside 1-75.
    Sprite Ball(int number) const;
    // Fills the fields from the art below an assets folder.
    void Load(const std::string& assetsRoot);

  protected:
    void Init() override;
};

}  // namespace quill
