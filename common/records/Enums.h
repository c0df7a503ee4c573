#pragma once
// The enumerations the records carry; their numbers are part of the wire format.
#include <string>

namespace quill {

enum class LoginProvider : int { Guest = 0, Facebook = 1, Apple = 2 };
enum class ThemeMode : int { Classic = 0 };
// There is no value 0.
enum class VoiceType : int { Both = 1, Male = 2, Female = 3, Mute = 4 };
enum class ShopProductType : int {
    None = 0,
    Coin = 1,
    Ticket = 2,
    Chest = 3,
    Key = 4,
    Power = 5,
    Promotion = 6,
    Tournament = 7,
    Wheel = 8
};
enum class ItemType : int {
    None = 0,
    Coin = 1,
    Chest = 2,
    DaubSingle = 3,
    DaubDouble = 4,
    Bomb = 5,
    Instant = 6,
    Shop = 7
};
enum class CellItem : int {
    None = 0,
    Exp = 1,
    Chest = 2,
    Key = 3,
    Coin = 4,
    Daub = 5,
    Bomb = 6,
    Instant = 7
};
enum class RewardType : int { None = 0, Exp = 1, Ticket = 2, Coin = 3, Key = 4 };
enum class PaymentMethod : int { Cash = 0, Coin = 1 };
enum class PromotionType : int { Bundle = 0, Combo = 1 };
enum class InboxType : int { Gift = 0, Invite = 1, Special = 2 };

// The provider's name as the login request sends it: "Guest", "Facebook", "Apple".
std::string LoginProviderName(LoginProvider provider);

}  // namespace quill
