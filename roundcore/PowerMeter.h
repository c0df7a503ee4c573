#pragma once
// The power meter's rules: three good daubs fill it, the full meter offers
// one of the power items the player still has (or the mini shop when there
// is none), spending it starts a 20-second cool time in which daubs are lost.
// The round scene draws the meter and runs the cool-time tweens around it.
#include "common/records/Enums.h"

namespace quill {

struct UserModel;
class UsedProperty;

class PowerMeter {
  public:
    static constexpr int FULL = 3;

    struct Charge {
        bool moved = false;   // the fill and lights go from Power() - 1 to Power()
        bool filled = false;  // just filled: an item was picked, flash the meter
    };

    // One good daub.
    Charge ChargePower(const UserModel& user, const UsedProperty& used);

    // Picks what the full meter offers, whatever the charge: each type the
    // player still has is equally likely, Shop when there is none.
    ItemType SetPowerItem(const UserModel& user, const UsedProperty& used);
    void ClearItem() { _item = ItemType::None; }

    // Spends the offered item: counts it used, empties the meter and starts
    // the cool time. Answers the item to place on every card; None when the
    // meter offers nothing or only the shop (then nothing changes).
    ItemType Spend(UsedProperty& used);

    void EndCoolTime() { _isCoolTime = false; }

    ItemType Item() const { return _item; }
    int Power() const { return _power; }
    bool IsCoolTime() const { return _isCoolTime; }

    // An item the player can fire (not nothing, not the mini shop).
    static bool IsSpendable(ItemType item) {
        return item != ItemType::None && item != ItemType::Shop;
    }
    // Power items owned minus those spent this round.
    static int ItemsLeft(const UserModel& user, const UsedProperty& used);
    // The fill amount and the lights' x on the meter's edge for a charge.
    static float FillAmount(int power) { return static_cast<float>(power) / FULL; }
    static float LightX(int power) { return static_cast<float>(power) / FULL * 128.f - 64.f; }

  private:
    ItemType _item = ItemType::None;
    int _power = 0;
    bool _isCoolTime = false;
};

}  // namespace quill
