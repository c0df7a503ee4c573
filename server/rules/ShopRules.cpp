/*
 * Sells goods for coins or against a store receipt. ProcessPurchase picks the path by the members
 * present. The coin path charges through the ledger, while the cash path verifies the receipt,
 * chooses a Delivery for the product and hands it to Credit, which records the purchase and runs
 * the delivery in one transaction. Promotion offers use FindOffer and BuyOffer on both paths.
 */
#include "server/rules/ShopRules.h"

#include <algorithm>

#include "common/util/Crypto.h"
#include "server/rules/Ledger.h"
#include "server/rules/WireModels.h"

namespace quill::server {

Result<Answer> ShopRules::ProcessPurchase(const Call& call) {
    if (call.params.contains("receipt")) return CashPurchase(call);
    // The flag only has meaning beside a receipt, so the request is refused instead of being taken
    // as a coin purchase.
    if (call.params.contains("isSandbox"))
        return Status(Code::BadRequest, "isSandbox without a receipt");
    return CoinPurchase(call);
}

// Returns pointers into the content plus the offer's place in its promotion, which BuyOffer needs
// for combos. The first offer with the id settles the result, even when its promotion is not
// running.
Result<ShopRules::OfferRef> ShopRules::FindOffer(const std::string& offerId,
                                                 const std::string& productId, int64_t now) const {
    for (const Promotion& promotion : _ctx.content.promotions) {
        for (size_t i = 0; i < promotion.offers.size(); ++i) {
            const PromotionOffer& offer = promotion.offers[i];
            if (offer.offerId != offerId) continue;
            if (!promotion.RunningAt(now))
                return Status(Code::Conflict, "the promotion is not running");
            if (offer.productId != productId)
                return Status(Code::BadRequest, "the offer is sold as another product");
            return OfferRef{&promotion, &offer, i};
        }
    }
    return Status(Code::NotFound, "no such offer");
}

// Runs inside the caller's transaction on the account loaded there. The caller chooses the ledger
// key and the price in coins, and `extra` receives the members to add to the answer.
Status ShopRules::BuyOffer(StoreTx& tx, AccountRow& a, const OfferRef& ref, const std::string& key,
                           LedgerReason reason, int64_t price, int64_t now, Answer& extra) const {
    const PromotionOffer& offer = *ref.offer;
    auto owns = tx.LoadOwns(a.id);
    QUILL_TRY(owns);
    // An offer never bought has no entry, which counts as 0.
    auto own = [&](const PromotionOffer& o) {
        auto it = owns->find(o.offerId);
        return it == owns->end() ? 0 : it->second;
    };
    if (own(offer) >= offer.available) return Status(Code::Conflict, "the offer is sold out");
    // Type 1 promotions are sold in order: of offers 0, 1 and 2, the last opens only once offer 1
    // has been bought as often as it is available.
    if (ref.promotion->type == 1 && ref.index > 0) {
        const PromotionOffer& before = ref.promotion->offers[ref.index - 1];
        if (own(before) < before.available)
            return Status(Code::Conflict, "the combo's earlier offer is not sold out");
    }
    Wallet goods;
    goods.coin = offer.coin;
    goods.ticket = offer.ticket;
    goods.key = offer.key;
    for (int i = 0; i < kPowerItemCount; ++i) goods.items[i] = offer.items[i];
    // Random items are drawn here, once, and recorded in the ledger row.
    for (int n = 0; n < offer.itemRandom; ++n)
        goods.items[static_cast<uint8_t>(RandomBytes(1)[0]) % kPowerItemCount]++;
    LedgerEntry e{reason, key, goods, 0};
    // The price comes off the ledger entry only, so the answer shows the full goods: 500 coins
    // sold for 200 book 300 but are reported as 500.
    e.delta.coin -= price;
    auto applied = Ledger::Apply(tx, a, e, now, _ctx.content);
    QUILL_TRY(applied);
    if (!*applied) return Status(Code::Conflict, "offer already bought");
    QUILL_TRY(tx.AddOwn(a.id, offer.offerId));
    extra["shopResult"] = wire::ShopResult(goods);
    // The owned counts were loaded before this purchase, so the map is raised by one before the
    // promotions are written from it.
    if (ref.promotion->type == 1) {
        (*owns)[offer.offerId] = own(offer) + 1;
        extra["promotions"] = wire::Promotions(_ctx.content, *owns, now);
    }
    return Status::Ok();
}

Result<Answer> ShopRules::OfferCoinPurchase(const Call& call) {
    const auto& p = call.params;
    int64_t now = _ctx.clock.Now();
    auto ref = FindOffer(p["offerId"].get<std::string>(), p["productId"].get<std::string>(), now);
    if (!ref.ok()) return ref.status();
    // A paymentMethod of 1 means coins and 0 means cash, here and for shop products.
    if (ref->offer->paymentMethod != 1)
        return Status(Code::BadRequest, "this offer is paid in cash");
    // A negative price becomes 0, since subtracting it would add coins.
    int64_t price = std::max<int64_t>(0, static_cast<int64_t>(ref->offer->price));
    AccountRow committed;
    Answer extra = Answer::object();
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // The count is read in the transaction that buys, and the key follows from it: account 7
        // owning two of offer x gets "offer:7:x:3".
        auto owns = tx.LoadOwns(a.id);
        QUILL_TRY(owns);
        auto it = owns->find(ref->offer->offerId);
        // The n-th purchase of an offer by an account is one ledger key.
        std::string key = "offer:" + std::to_string(a.id) + ":" + ref->offer->offerId + ":" +
                          std::to_string((it == owns->end() ? 0 : it->second) + 1);
        QUILL_TRY(BuyOffer(tx, a, *ref, key, LedgerReason::CoinPurchase, price, now, extra));
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    Answer answer{{"user", wire::User(committed, _ctx.content, now)}};
    // Adds what BuyOffer left: shopResult, and promotions for a combo.
    for (auto& [k, v] : extra.items()) answer[k] = v;
    return answer;
}

Result<Answer> ShopRules::CoinPurchase(const Call& call) {
    const auto& p = call.params;
    if (p.contains("offerId")) return OfferCoinPurchase(call);
    const GameContent& c = _ctx.content;
    const ShopProduct* product = c.FindProduct(p["productId"].get<std::string>());
    if (!product) return Status(Code::NotFound, "no such product");
    if (product->paymentMethod != 1)
        return Status(Code::BadRequest, "this product is paid in cash");

    int64_t now = _ctx.clock.Now();
    Wallet goods = wire::GoodsWallet(product->type, product->value, product->item);
    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // Every coin purchase is its own: the client never repeats one.
        LedgerEntry e{LedgerReason::CoinPurchase,
                      "coin:" + std::to_string(a.id) + ":" + HexEncode(RandomBytes(12)), goods, 0};
        // The entry holds its own copy of the goods, so the price does not show in the shopResult
        // built below.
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

// Makes the delivery for plain goods. The lambda outlives this call, so it copies the wallet; its
// reference is to the context's content, not to a local value.
ShopRules::Delivery ShopRules::Goods(const Wallet& goods) const {
    const GameContent& c = _ctx.content;
    return [goods, &c](StoreTx& tx, AccountRow& a, const std::string& key, int64_t now,
                       Answer& extra) -> Status {
        auto applied =
            Ledger::Apply(tx, a, LedgerEntry{LedgerReason::CashPurchase, key, goods, 0}, now, c);
        QUILL_TRY(applied);
        extra["shopResult"] = wire::ShopResult(goods);
        return Status::Ok();
    };
}

// Refusals that follow from the request and the content are settled here, before Credit stores the
// purchase. Only the way of delivering differs between the branches.
Result<Answer> ShopRules::CashPurchase(const Call& call) {
    const auto& p = call.params;
    if (_ctx.receiptKey.empty())
        return Status(Code::Unsupported, "store purchases are not configured");
    if (p.value("isSandbox", false) && !_ctx.sandbox)
        return Status(Code::Unauthorized, "sandbox purchases are not credited by this server");
    auto purchase = StoreReceipt::Verify(call.paramsText, _ctx.receiptKey);
    if (!purchase.ok()) return purchase.status();
    const std::string productId = p["productId"].get<std::string>();
    // The request names its product apart from the receipt, and the branches below go by that
    // name, so without this match a receipt for one product could deliver another.
    if (purchase->productId != productId)
        return Status(Code::Conflict, "the receipt is for another product");

    // The two special products are tested first, so an offerId sent with them has no effect.
    if (productId == kSuperWheelProduct) {
        if (!p.contains("win")) return Status(Code::BadRequest, "the super spin needs win");
        const Prize& slice = _ctx.content.wheel.at(p["win"].get<int>());
        // The super spin pays ten times the slice: a value of 5 becomes 50.
        return Credit(call, *purchase,
                      Goods(wire::GoodsWallet(slice.type, slice.value * 10, slice.item)));
    }
    if (productId == kTournamentProduct) {
        if (!p.contains("tournamentId"))
            return Status(Code::BadRequest, "the extra round needs tournamentId");
        const auto& t = _ctx.content.tournament;
        int64_t now = _ctx.clock.Now();
        int id = p["tournamentId"].get<int>();
        // Refused (the store keeps the purchase pending) unless it can be played.
        if (id != t.CurrentId(now) || now < t.StartOf(id) || now >= t.EndOf(id))
            return Status(Code::Conflict, "that tournament is not running");
        const GameContent& c = _ctx.content;
        return Credit(call, *purchase,
                      [id, &c](StoreTx& tx, AccountRow& a, const std::string& key, int64_t at,
                               Answer&) -> Status {
                          // A missing entry starts from zeros, so an extra round can be bought
                          // before the account has an entry in this tournament.
                          auto loaded = tx.LoadEntry(id, a.id);
                          QUILL_TRY(loaded);
                          TournamentEntryRow entry =
                              loaded->value_or(TournamentEntryRow{id, a.id, 0, {}, 0, 0, 0});
                          ++entry.extraRounds;
                          QUILL_TRY(tx.SaveEntry(entry));
                          // No balance moves; the row keeps the purchase in the ledger.
                          auto applied = Ledger::Apply(
                              tx, a, LedgerEntry{LedgerReason::CashPurchase, key, {}, 0}, at, c);
                          return applied.ok() ? Status::Ok() : applied.status();
                      });
    }
    if (p.contains("offerId")) {
        auto ref = FindOffer(p["offerId"].get<std::string>(), productId, _ctx.clock.Now());
        if (!ref.ok()) return ref.status();
        if (ref->offer->paymentMethod != 0)
            return Status(Code::BadRequest, "this offer is paid in coins");
        OfferRef offer = *ref;
        return Credit(call, *purchase,
                      [this, offer](StoreTx& tx, AccountRow& a, const std::string& key, int64_t now,
                                    Answer& extra) {
                          // The price is 0 because the store took the payment, which leaves only
                          // the goods in the ledger entry.
                          return BuyOffer(tx, a, offer, key, LedgerReason::CashPurchase, 0, now,
                                          extra);
                      });
    }
    const ShopProduct* product = _ctx.content.FindProduct(productId);
    if (!product) return Status(Code::NotFound, "no such product");
    if (product->paymentMethod != 0)
        return Status(Code::BadRequest, "this product is paid in coins");
    return Credit(call, *purchase,
                  Goods(wire::GoodsWallet(product->type, product->value, product->item)));
}

// Looks the purchase up, records it and then runs `deliver`, all in one transaction, so the
// product branches need no repeat handling of their own.
Result<Answer> ShopRules::Credit(const Call& call, const StorePurchase& purchase,
                                 const Delivery& deliver) {
    const GameContent& c = _ctx.content;
    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    Answer extra = Answer::object();
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // Set early for the repeat below, which returns Ok without a delivery: its answer has the
        // current user and no shopResult.
        committed = a;
        auto known = tx.FindPurchase(purchase.orderId, purchase.purchaseToken);
        QUILL_TRY(known);
        if (known->has_value()) {
            // All four fields have to agree: the same order id with another token, or sent from
            // another account, is refused.
            const PurchaseRow& k = **known;
            // The client resends a purchase until it hears OK: a repeat is
            // answered, never credited; anyone else's receipt is refused.
            if (k.accountId == a.id && k.orderId == purchase.orderId &&
                k.purchaseToken == purchase.purchaseToken && k.productId == purchase.productId)
                return Status::Ok();
            return Status(Code::Unauthorized, "this purchase was already credited elsewhere");
        }
        // The purchase row goes in before the goods, so when it is not taken as new, nothing has
        // been delivered yet.
        auto inserted = tx.InsertPurchase(
            {purchase.orderId, purchase.purchaseToken, a.id, purchase.productId, now});
        QUILL_TRY(inserted);
        if (!*inserted)
            return Status(Code::Unauthorized, "this purchase was already credited elsewhere");
        // One order gives one ledger key. The delivery changes `a`, so the copy for the answer is
        // taken again after it.
        QUILL_TRY(deliver(tx, a, "cash:" + purchase.orderId, now, extra));
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    Answer answer{{"user", wire::User(committed, c, now)}};
    for (auto& [k, v] : extra.items()) answer[k] = v;
    return answer;
}

}  // namespace quill::server
