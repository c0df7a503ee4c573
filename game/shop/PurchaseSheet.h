#pragma once
// The desktop store's confirmation: the product, its price in the store's
// words, Buy and Cancel. Stands where a phone's own store sheet would; it
// lies over the busy veil, and answers the store exactly once (the back key
// and Cancel both cancel).
#include <functional>
#include <string>

#include "game/ui/TarnPopup.h"
#include "platform/store/Store.h"

namespace engine {
class Templates;
}

namespace quill {

class PurchaseSheet : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_PURCHASE";

    engine::Node* rtPopup = nullptr;
    engine::Node* txtProduct = nullptr;
    engine::Node* txtPrice = nullptr;

    // Opens the sheet for the store; false (and `pay(false)`) without a running app.
    static bool Ask(const platform::StoreProduct& product, std::function<void(bool)> pay);
    // What the product is, in the player's words ("500 COINS", "SUPER SPIN").
    static std::string ProductTitle(const std::string& productId);

    void Start() override;
    void OnClickBuy() { Answer(true); }
    void OnClickCancel() { Answer(false); }
    void OnBackButtonPressed() override { Answer(false); }

  private:
    void Answer(bool pay);
    std::function<void(bool)> _pay;
    bool _closing = false;
};

// "A purchase is in progress": told when a second purchase is refused.
class PurchaseBusyNotice : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_PURCHASE_BUSY";
    engine::Node* rtPopup = nullptr;

    // Over everything, like the sheet; one at a time.
    static PurchaseBusyNotice* Show();
    void Start() override;
    void OnClickOk() { CloseNotice(); }
    void OnBackButtonPressed() override { CloseNotice(); }

  private:
    void CloseNotice();
    bool _closing = false;
};

void RegisterShopTemplates(engine::Templates& templates);

}  // namespace quill
