#pragma once
// One buy button of the bundle promotion, placed, sized and tinted on the
// promotion's picture as the server says, with what the offer holds above
// it. Offers are paid with money only: the store's sheet first, then the
// purchase report with the offer's id. A sold-out offer, or one whose
// promotion has ended, cannot be pressed.
#include <functional>
#include <optional>
#include <string>

#include "common/records/PromotionModels.h"
#include "common/records/ShopModels.h"
#include "engine/math/Color.h"
#include "engine/node/Component.h"
#include "platform/store/Store.h"

namespace engine {
class Button;
class Templates;
}  // namespace engine

namespace quill {

namespace api {
struct PurchaseOutcome;
}

class ShopPackageButton : public engine::Component {
  public:
    static constexpr const char* SALE_BADGE = "art/shop/promo/sale_badge";

    std::optional<PromotionOfferModel> package;
    engine::Button* button = nullptr;
    engine::Node* colorChanger = nullptr;  // the tinted face of the button
    engine::Node* txtPrice = nullptr;
    engine::Node* imgSaleOff = nullptr;
    engine::Node* txtBonusRate = nullptr;
    std::string spSaleRed = "art/shop/promo/sale_red";
    engine::Node* itemParent = nullptr;  // what the offer holds, above the button

    // Runs once per purchase attempt with its offer: credited, or not (the
    // sheet cancelled, the store or the server refusing).
    static inline std::function<void(const std::string& offerId, bool credited)> onAnswered;

    // A button from BUTTON_PACKAGE_BUY inside panel, filled with the offer.
    static ShopPackageButton* Create(engine::Node& panel, const PromotionOfferModel& offer);
    void SetPackageData(const PromotionOfferModel& offer);
    void OnClick();
    void OnPurchasePerformed(bool success, const platform::StoreProduct* product);
    // The promotion's end has passed: the button stays shown but dead.
    void SetEnded(bool ended);
    bool SoldOut() const { return package && package->own >= package->available; }

    // "$2.99", or the store's own text when it has one.
    static std::string PriceText(const PromotionOfferModel& offer, const std::string& storePrice);
    // The button's colour: the offer green turned round the colour wheel.
    static engine::Color HueShift(int degrees);
    // The store's handler for purchases handed out again: a product that a
    // running promotion sells for cash is reported as that offer (the
    // first one not sold out), anything else as the shop's pack.
    static void DeliverPending(bool success, const platform::StoreProduct* product);
    // The top bar counts up what an OK purchase answer credited, with the
    // shop's sound.
    static void ShowCredited(const api::PurchaseOutcome& outcome);

  private:
    void Refresh();
    bool _ended = false;
};

// One thing a promotion offer holds: its icon and amount (COMBO_PROMOTION_ITEM).
class ShopComboItem : public engine::Component {
  public:
    engine::Node* img = nullptr;
    engine::Node* txtValue = nullptr;

    void SetData(int value, ShopProductType shopProductType, ItemType itemType);
    // One item per positive amount of the offer, in the offer's order, laid
    // out in rows of `perRow` centred on parent.
    static void Fill(engine::Node& parent, const PromotionOfferModel& offer, int perRow, float step,
                     float iconSize, float textSize);
};

void RegisterPromotionTemplates(engine::Templates& templates);

}  // namespace quill
