/*
 * Fills the pool with sprites that hold only resource names; no picture is loaded here. Load
 * writes the fixed names directly and finds the numbered ones by probing the assets folder, while
 * Init only chooses which folder that is. Ball then picks among the five column sprites, so it
 * needs Load to have run.
 */
#include "game/shell/SpritePool.h"

#include <filesystem>

#include "common/util/AssetPaths.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"

namespace quill {
namespace {

Sprite Pooled(const char* name) {
    return Sprite(std::string("art/sprites/") + name);
}

// "<prefix>0", "<prefix>1" … as long as the files go on: the art folders
// decide how many avatars, rooms and pieces there are.
std::vector<Sprite> Numbered(const std::string& root, const std::string& prefix) {
    // The first missing number ends the list, so a gap hides what follows: with files 0, 1 and 3
    // present, the list holds 0 and 1.
    std::vector<Sprite> list;
    for (int i = 0;; ++i) {
        std::string name = prefix + std::to_string(i);
        // With an error code, a failed lookup does not throw but counts as a missing file and ends
        // the list.
        std::error_code ec;
        if (!std::filesystem::exists(root + "/" + name + ".svg", ec) &&
            !std::filesystem::exists(root + "/" + name + ".png", ec))
            break;
        // The entry keeps neither root nor extension, the same form Pooled gives its names.
        list.emplace_back(name);
    }
    return list;
}

}  // namespace

// Without a running app the root comes from AssetPaths, so the pool can still be filled.
void SpritePool::Init() {
    engine::App* app = engine::App::Current();
    Load(app ? app->GetResources().Root() : AssetPaths::Root());
}

void SpritePool::Load(const std::string& assetsRoot) {
    // Fixed names are not checked against the disk; a missing file shows up only when its picture
    // is asked for.
    appIcon = Pooled("appIcon");
    ballB = Pooled("ballB");
    ballI = Pooled("ballI");
    ballN = Pooled("ballN");
    ballG = Pooled("ballG");
    ballO = Pooled("ballO");
    gameItemNone = Pooled("gameItemNone");
    gameItemCoin = Pooled("gameItemCoin");
    gameItemChest = Pooled("gameItemChest");
    gameItemDaubSingle = Pooled("gameItemDaubSingle");
    gameItemDaubDouble = Pooled("gameItemDaubDouble");
    gameItemInstant = Pooled("gameItemInstant");
    gameItemBomb = Pooled("gameItemBomb");
    gameItemStore = Pooled("gameItemStore");
    cellItemBomb = Pooled("cellItemBomb");
    cellItemChest = Pooled("cellItemChest");
    cellItemCoin = Pooled("cellItemCoin");
    cellItemFreeDaub = Pooled("cellItemFreeDaub");
    cellItemInstantBingo = Pooled("cellItemInstantBingo");
    cellItemKey = Pooled("cellItemKey");
    cellItemExp = Pooled("cellItemExp");
    spAvatars = Numbered(assetsRoot, "art/avatars/avatar_");
    spThemeThumbnails = Numbered(assetsRoot, "art/rooms/thumbnail_");
    spBackgrounds = Numbered(assetsRoot, "art/rooms/background_");
    spTournamentBackground = Pooled("spTournamentBackground");
    spCollectionItems = Numbered(assetsRoot, "art/collections/item_");
    spCollectionShadows = Numbered(assetsRoot, "art/collections/shadow_");
    shopTabOn = Pooled("shopTabOn");
    shopTabOff = Pooled("shopTabOff");
    dailyBonusCoin = Pooled("dailyBonusCoin");
    dailyBonusTicket = Pooled("dailyBonusTicket");
    dailyBonusPower = Pooled("dailyBonusPower");
    key = Pooled("key");
    itemCoin = Pooled("itemCoin");
    itemChest = Pooled("itemChest");
    itemSingleDaub = Pooled("itemSingleDaub");
    itemDoubleDaub = Pooled("itemDoubleDaub");
    itemBomb = Pooled("itemBomb");
    itemInstantBingo = Pooled("itemInstantBingo");
    buttonBlue = Pooled("buttonBlue");
    buttonJade = Pooled("buttonJade");
    buttonGreen = Pooled("buttonGreen");
    buttonYellow = Pooled("buttonYellow");
    buttonGray = Pooled("buttonGray");
    engine::LogInfo("SpritePool Loaded");
}

Sprite SpritePool::Ball(int number) const {
    if (number < 1 || number > 75) return {};
    // Columns are 15 numbers wide, and subtracting 1 first keeps 15 in the first one: 15 gives 14
    // / 15 = 0 (ballB), 16 gives 1 (ballI), 75 gives 74 / 15 = 4 (ballO).
    const Sprite* balls[] = {&ballB, &ballI, &ballN, &ballG, &ballO};
    return *balls[(number - 1) / 15];
}

}  // namespace quill
