#pragma once
// The lobby's host in the whole game: the store goes through StoreManager;
// everything else keeps the lobby's own defaults.
#include <map>
#include <string>

#include "game/lobby/LobbyHost.h"
#include "game/round/RoundHost.h"
#include "platform/store/Store.h"

namespace quill {

class AppLobbyHost : public LobbyHost {
  public:
    bool OpenPopup(const std::string& popupName, engine::Node& parent, std::function<void()> done,
                   int arg = 0) override;
    void LobbyActive(std::function<void()> onAdLoaded) override;
    void LoadPicture(engine::Node& target, const std::string& url) override;
    std::string LocalizedPrice(const std::string& productId) const override;
    void PerformIAP(const std::string& productId, PurchaseHandler handler) override;
    void ConsumeProduct(const std::string& productId) override;

  private:
    // The product each purchase delivered, kept for its confirmation.
    std::map<std::string, platform::StoreProduct> _delivered;
};

// The round's host in the whole game: its item and key shops are the shop popup.
class AppRoundHost : public RoundHost {
  public:
    void OpenShop(int tab, engine::Node& parent, std::function<void()> onClose) override;
};

}  // namespace quill
