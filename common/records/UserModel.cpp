/*
 * Adds up the six item counters afresh on each call.
 */
#include "common/records/UserModel.h"

namespace quill {

int UserModel::ItemCount() const {
    return itemCoin + itemChest + itemSingleDaub + itemDoubleDaub + itemBomb + itemInstantBingo;
}

}  // namespace quill
