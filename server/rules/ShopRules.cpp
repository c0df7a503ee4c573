#include "server/rules/ShopRules.h"

#include "server/core/Crypto.h"
#include "server/rules/Ledger.h"
#include "server/rules/WireModels.h"

namespace quill::server {

Result<Answer> ShopRules::ProcessPurchase(const Call& call) {
    const auto& p = call.params;
    if (p.contains("receipt") || p.contains("isSandbox"))
        return Status(Code::Unsupported, "cash purchases are not served yet");
    if (p.contains("offerId")) return Status(Code::NotFound, "no such offer");
    const GameContent& c = _ctx.content;
    const ShopProduct* product = c.FindProduct(p["productId"].get<std::string>());
    if (!product) return Status(Code::NotFound, "no such product");
    if (product->paymentMethod != 1) return Status(Code::BadRequest, "this product is paid in cash");

    int64_t now = _ctx.clock.Now();
    Wallet goods = wire::GoodsWallet(product->type, product->value, product->item);
    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // Every coin purchase is its own: the client never repeats one.
        LedgerEntry e{LedgerReason::CoinPurchase, "coin:" + std::to_string(a.id) + ":" + HexEncode(RandomBytes(12)),
                      goods, 0};
        e.delta.coin -= static_cast<int64_t>(product->price);
        auto applied = Ledger::Apply(tx, a, e, now, c);
        QUILL_TRY(applied);
        if (!*applied) return Status(Code::Internal, "purchase key collided");
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, c, now)}, {"shopResult", wire::ShopResult(goods)}};
}

}  // namespace quill::server
