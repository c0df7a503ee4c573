#pragma once
// The combo promotion: three offers in a row, each unlocked only once the one
// before it is sold out (the server refuses them out of order too). Free and
// coin offers go straight to the server; cash offers through the store's
// sheet first. The server's own counts, sent back with every purchase, decide
// how far the chain has come.
//
//   ComboShopPopup::Open(*uiPopup);  // or LobbyHost::OpenPopup("ComboShopPopup", ...)
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/records/PromotionModels.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"
#include "platform/store/Store.h"

namespace engine {
class Button;
class Templates;
}  // namespace engine

namespace quill {

class ComboShopPopup : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_COMBO_PROMOTION";
    static constexpr int STEPS = 3;

    engine::Node* rtPopup = nullptr;
    std::string anim;  // the last animation state played ("Combo Shop - Open 1" ...)
    engine::Node* imgTitle = nullptr;
    engine::Node* txtTimeLeft = nullptr;
    std::array<engine::Node*, STEPS> images{};
    std::array<engine::Node*, STEPS> coinIcons{};
    std::array<engine::Node*, STEPS> txtPrices{};
    std::array<engine::Node*, STEPS> txtBonusRates{};
    std::array<engine::Node*, STEPS> itemParents{};
    std::array<engine::Node*, STEPS> txtAvailables{};
    std::array<engine::Node*, STEPS> buyButtons{};
    std::array<engine::Node*, STEPS> soldOuts{};
    std::array<engine::Node*, 2> animLockers{};  // lock 0 over offer 2, lock 1 over offer 3
    std::array<std::string, 2> lockAnims;        // "Lock Info", "Lock Destroy"
    std::optional<PromotionModel> promotionData;
    int complete = 0;  // the last sold-out step, 0 to 3
    std::string offerId;

    // The running combo under parent; nullptr when there is none.
    static ComboShopPopup* Open(engine::Node& parent);
    // The last step sold out in order: offer i counts only when all before it are.
    static int CompleteOf(const PromotionModel& promotion);
    // Button n (1 to 3) buys only at its own step.
    static bool CanBuy(int complete, int n) { return complete == n - 1; }

    void Start() override;
    void OnClickBuy1() { OnClickBuy(1); }
    void OnClickBuy2() { OnClickBuy(2); }
    void OnClickBuy3() { OnClickBuy(3); }
    void OnClickBuy(int n);
    void OnClickClose();
    void OnBackButtonPressed() override;
    void Close() override;
    void OnPurchasePerformed(bool success, const platform::StoreProduct* product);
    void RefreshTime();
    bool Ended() const;

  private:
    void Fill();
    void ShowSteps();
    void Play(const std::string& state);
    void PlayLock(int lock, const std::string& state);
    void OnAnswer(const std::optional<std::string>& text,
                  const std::optional<platform::StoreProduct>& bought);
    engine::Routine CoTimer();
    bool _closing = false;
};

void RegisterComboShopPopupTemplate(engine::Templates& templates);

}  // namespace quill
