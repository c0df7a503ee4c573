#pragma once
// What the player earned and used in the current round, reported at its end.
#include "common/records/TarnInt.h"

namespace quill {

class EarnProperty {
  public:
    int Coin() const { return _coin.Number(); }
    void SetCoin(int v) { _coin.SetNumber(v); }
    int Ticket() const { return _ticket.Number(); }
    void SetTicket(int v) { _ticket.SetNumber(v); }
    int Exp() const { return _exp.Number(); }
    void SetExp(int v) { _exp.SetNumber(v); }
    int Chest() const { return _chest.Number(); }
    void SetChest(int v) { _chest.SetNumber(v); }
    int Key() const { return _key.Number(); }
    void SetKey(int v) { _key.SetNumber(v); }
    // Index (0-15) of the collection piece won this round, -1 for none.
    int Collection() const { return _collection.Number(); }
    void SetCollection(int v) { _collection.SetNumber(v); }

    // Zero for everything but Collection, which goes to -1 (no piece).
    void Clear();

  private:
    TarnInt _coin{0};
    TarnInt _ticket{0};
    TarnInt _exp{0};
    TarnInt _chest{0};
    TarnInt _key{0};
    TarnInt _collection{0};
};

class UsedProperty {
  public:
    int Ticket() const { return _ticket.Number(); }
    void SetTicket(int v) { _ticket.SetNumber(v); }
    int Key() const { return _key.Number(); }
    void SetKey(int v) { _key.SetNumber(v); }
    int ItemCoin() const { return _itemCoin.Number(); }
    void SetItemCoin(int v) { _itemCoin.SetNumber(v); }
    int ItemChest() const { return _itemChest.Number(); }
    void SetItemChest(int v) { _itemChest.SetNumber(v); }
    int ItemDaubSingle() const { return _itemDaubSingle.Number(); }
    void SetItemDaubSingle(int v) { _itemDaubSingle.SetNumber(v); }
    int ItemDaubDouble() const { return _itemDaubDouble.Number(); }
    void SetItemDaubDouble(int v) { _itemDaubDouble.SetNumber(v); }
    int ItemInstant() const { return _itemInstant.Number(); }
    void SetItemInstant(int v) { _itemInstant.SetNumber(v); }
    int ItemBomb() const { return _itemBomb.Number(); }
    void SetItemBomb(int v) { _itemBomb.SetNumber(v); }

    void Clear();
    // The six power items; tickets and keys are not items.
    int UsedItemCount() const;

  private:
    TarnInt _ticket{0};
    TarnInt _key{0};
    TarnInt _itemCoin{0};
    TarnInt _itemChest{0};
    TarnInt _itemDaubSingle{0};
    TarnInt _itemDaubDouble{0};
    TarnInt _itemInstant{0};
    TarnInt _itemBomb{0};
};

}  // namespace quill
