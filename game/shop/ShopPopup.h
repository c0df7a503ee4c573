#pragma once
// The shop: coins, tickets, power items and keys, one tab each, every element
// bound to a product of the server's list; the owned power items along the
// bottom, each explained on a tap.
//
//   ShopPopup::Open(*uiPopup, ShopPopup::Tab::Ticket);
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/records/PromotionModels.h"
#include "common/records/ShopModels.h"
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"
#include "game/shop/BubbleField.h"
#include "game/ui/TarnPopup.h"
#include "platform/store/Store.h"

namespace engine {
class CanvasGroup;
class Templates;
}  // namespace engine

namespace quill {

class ShopPopup : public TarnPopup {
  public:
    enum class Tab { None = 0, Coin = 1, Ticket = 2, Power = 3, Key = 4 };
    static constexpr const char* TEMPLATE_NAME = "POPUP_SHOP";
    static constexpr int ITEM_KINDS = 6;

    engine::Node* rtPopup = nullptr;
    std::array<engine::Node*, 4> tabs{};               // Coin, Ticket, Power, Key
    std::array<engine::Node*, 4> pages{};              // the elements of each tab
    std::array<engine::Node*, ITEM_KINDS> txtItems{};  // owned counts, index 1..6 at 0..5
    engine::Node* objItemDesc = nullptr;
    engine::Node* txtItemDesc = nullptr;
    engine::Node* imgItemIcon = nullptr;
    // The running bundle promotion's banner: its picture, time left and fading group.
    engine::Node* imgEventBanner = nullptr;
    engine::Node* txtEventBannerTime = nullptr;
    engine::CanvasGroup* cgEventBanner = nullptr;
    Tab currentTab = Tab::None;
    bool isEventBannerLoaded = false;

    // Opens the bundle promotion's popup beside the shop; false when this
    // build has none. Set by the app (the promotions live in another subsystem).
    static inline std::function<bool(engine::Node& parent)> openPackagePopup;

    // Opens the shop under parent on that tab; nullptr without its template.
    static ShopPopup* Open(engine::Node& parent, Tab tab);
    // The picture of a product drawn at pack size `rank` (0 the smallest):
    // a pile of its coins, tickets, keys or power item.
    static std::string PackArt(const ShopProductModel& product, int rank);
    // The pack size of products[index] among the products of its kind.
    static int PackRank(const std::vector<ShopProductModel>& products, std::size_t index);
    // The item description of a counter (1 coin ... 6 instant bingo).
    static const char* ItemDescription(int index);

    void Start() override;
    void ShowTab(Tab tab);
    void ShowTabCoin() { ShowTab(Tab::Coin); }
    void ShowTabTicket() { ShowTab(Tab::Ticket); }
    void ShowTabPower() { ShowTab(Tab::Power); }
    void ShowTabKey() { ShowTab(Tab::Key); }
    void OnClickMyItem(int index);
    void ShowNoCoinPopup();
    // The banner was pressed: the bundle promotion opens beside the shop.
    void OnClickEventBanner();
    void RefreshItemCount(bool animate);
    // The bought items float in, one bubble per kind, then fly to their counters.
    void ShowItemBubble(const ShopResultModel& result);
    BubbleField* Bubbles() { return _bubbles.get(); }
    // Where the counter of item kind 1..6 sits in the panel.
    static engine::Vec2 CounterPosition(int index);
    void Update(double dt) override;
    void Close() override;
    void OnBackButtonPressed() override;

  private:
    engine::Routine CoShowItemBubble(ShopResultModel result);
    engine::Routine CoEventBannerTime();
    void ShowEventBanner(bool shown);
    std::optional<PromotionModel> _bundle;
    unsigned long _descRun = 0;
    bool _closing = false;
    std::unique_ptr<BubbleField> _bubbles;
};

// One bought item kind floating in the shop.
class ShopBubble : public engine::Component {
  public:
    static constexpr float RADIUS = 46;
    float force = 10;
    float floatingTime = 2;
    engine::Node* imgItem = nullptr;
    engine::Node* txtCount = nullptr;
    engine::Node* rtBubbleFront = nullptr;
    engine::Node* rtBubbleBack = nullptr;
    bool isFloating = true;
    engine::Vec2 targetPos;  // in the panel

    // Builds a bubble of item kind 1..6 inside the shop's panel.
    static ShopBubble* Create(ShopPopup& shop, int itemIndex, int count, engine::Vec2 targetPos);
    void Start() override;
    void Update(double dt) override;

  private:
    engine::Routine CoNudge();
    engine::Routine CoLand();
    BubbleField* _field = nullptr;
    int _id = -1;
};

// One product on a tab page.
class ShopElement : public engine::Component {
  public:
    std::string productID;
    engine::Node* txtValue = nullptr;
    engine::Node* txtPrice = nullptr;
    std::optional<ShopProductModel> product;

    // Runs after an OK cash report once the answer is applied (an autoplay count).
    static inline std::function<void(const platform::StoreProduct& product)> onCredited;

    void Start() override;
    void OnClickBuy();
    // The price as the element shows it: the store's text for cash when it
    // has one, else "$0.99"; coins as "1,000".
    static std::string PriceText(const ShopProductModel& product, const std::string& storePrice);

    // Posts the purchase report for a store-completed product; on an OK
    // answer confirms it at the store, then applies the new balances.
    static void OnPurchasePerformed(bool success, const platform::StoreProduct* product);
    // The same report with its own ending: `done(true)` once credited and
    // confirmed, `done(false)` when the product stays pending.
    static void Report(const platform::StoreProduct& product, std::function<void(bool)> done);

  private:
    void CoinPurchase();
};

// "Not enough coins / tickets / keys": its yes opens the shop on the matching tab.
class NoCoinPopup : public TarnPopup {
  public:
    std::function<void()> onClickYes;
    ShopPopup::Tab tab = ShopPopup::Tab::Coin;
    engine::Node* rtPopup = nullptr;

    void Start() override;
    void OnClickYes();
    void OnBackButtonPressed() override { Close(); }
};

// One coin product of the round's mini shop.
class ShopElementMini : public engine::Component {
  public:
    std::string productID;
    engine::Node* uiPopup = nullptr;  // where the shop opens when coins are short
    engine::Node* txtPrice = nullptr;
    std::function<void()> onPurchased;
    std::optional<ShopProductModel> product;

    // Lays out the power items sold for coins in the round's mini shop panel.
    static void Fill(engine::Node& panel, engine::Node& popupParent,
                     std::function<void()> onPurchased);
    void Start() override;
    void OnClickBuy();
};

void RegisterShopPopupTemplates(engine::Templates& templates);

}  // namespace quill
