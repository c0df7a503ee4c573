#include "game/shop/ShopElement.h"

#include <optional>
#include <string>

#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shop/StoreManager.h"
#include "platform/social/SocialLogin.h"

namespace quill {

namespace {

void HideBusy() {
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
}

}  // namespace

api::RequestContext ShopRequestContext() {
    GameData& data = GameData::Instance();
    std::optional<std::string> token;
    if (data.IsFB()) {
        if (platform::SocialLogin* social = SocialAccount::Get()) {
            if (auto t = social->CurrentAccessToken()) token = t->tokenString;
        }
    }
    return api::ForPlayer(AppInfo::DeviceContext(), data, token);
}

void ShopElement::OnPurchasePerformed(bool success, const platform::StoreProduct* product) {
    if (!success || !product) {
        HideBusy();
        return;
    }
    Report(*product, nullptr);
}

void ShopElement::Report(const platform::StoreProduct& product, std::function<void(bool)> done) {
    auto receipt = StoreManager::ReceiptOf(product);
    if (!receipt) {
        // Kept pending: a later check hands it out again.
        engine::LogError("purchase receipt of ", product.id, " unreadable: ", receipt.Error());
        HideBusy();
        if (done) done(false);
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    TarnWWW::Instance().Send(api::CashPurchase(ShopRequestContext(), product.id, receipt.Value()),
                             [bought = product, done](const std::optional<std::string>& text) {
                                 HideBusy();
                                 const api::ServerAnswer answer = api::ServerAnswer::Check(text);
                                 if (!answer.IsOk()) {
                                     engine::LogWarning("purchase of ", bought.id,
                                                        " not credited; it stays pending");
                                     if (done) done(false);
                                     return;
                                 }
                                 if (StoreManager* store = StoreManager::Existing())
                                     store->ConsumeProduct(bought);
                                 api::ApplyPurchase(answer, GameData::Instance());
                                 if (engine::App::Current())
                                     UserDisplay::Instance().RefreshText(true);
                                 if (onCredited) onCredited(bought);
                                 if (done) done(true);
                             });
}

}  // namespace quill
