/*
 * Builds the purchase, inbox, gift and invite requests. Member order is set by the order of
 * assignments, so the small helpers must be called at the exact point where their members belong.
 * AddBuyer and AddReceipt serve the purchases, which share one path, and AddFacebookToken serves
 * three of the social requests. Nothing is checked here: ids, codes and receipts go out as the
 * caller gave them.
 */
#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"

namespace quill::api {
namespace {

// Its four members always go together and in this order; in each purchase they follow productId,
// and offerId where there is one.
void AddBuyer(OrderedJson& b, const RequestContext& ctx) {
    b["userId"] = ctx.userId;
    b["bundleId"] = ctx.bundleId;
    b["deviceId"] = ctx.deviceId;
    b["appVersion"] = ctx.appVersion;
}

// Called last by the four cash purchases, so receipt and isSandbox close the body. The receipt is
// copied as a nested object, not as text.
void AddReceipt(OrderedJson& b, const OrderedJson& receipt) {
    b["receipt"] = receipt;
    b["isSandbox"] = false;
}

// Facebook's token rides along only while signed in with Facebook.
void AddFacebookToken(OrderedJson& b, const RequestContext& ctx) {
    // When there is no token the member is left out altogether, not sent as null or as an empty
    // string.
    if (ctx.facebookToken) b["facebookToken"] = *ctx.facebookToken;
}

}  // namespace

// The shortest purchase: neither platform nor receipt is sent, since coins are spent and no store
// is involved.
ApiRequest CoinPurchase(const RequestContext& ctx, const std::string& productId) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    AddBuyer(r.body, ctx);
    return r;
}

ApiRequest ComboCoinPurchase(const RequestContext& ctx, const std::string& productId,
                             const std::string& offerId) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    r.body["offerId"] = offerId;
    AddBuyer(r.body, ctx);
    // The platform is sent although this is a coin purchase, but no receipt follows.
    r.body["platform"] = ctx.platform;
    return r;
}

ApiRequest CashPurchase(const RequestContext& ctx, const std::string& productId,
                        const OrderedJson& receipt) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    AddBuyer(r.body, ctx);
    r.body["platform"] = ctx.platform;
    AddReceipt(r.body, receipt);
    return r;
}

// Equals ComboCoinPurchase with the receipt pair added at the end.
ApiRequest OfferCashPurchase(const RequestContext& ctx, const std::string& productId,
                             const std::string& offerId, const OrderedJson& receipt) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    r.body["offerId"] = offerId;
    AddBuyer(r.body, ctx);
    r.body["platform"] = ctx.platform;
    AddReceipt(r.body, receipt);
    return r;
}

ApiRequest TournamentCashPurchase(const RequestContext& ctx, const std::string& productId,
                                  int tournamentId, const OrderedJson& receipt) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    AddBuyer(r.body, ctx);
    // tournamentId goes before platform, while SuperWheelCashPurchase puts win after it; keep the
    // two orders apart when editing either.
    r.body["tournamentId"] = tournamentId;
    r.body["platform"] = ctx.platform;
    AddReceipt(r.body, receipt);
    return r;
}

ApiRequest SuperWheelCashPurchase(const RequestContext& ctx, const std::string& productId, int win,
                                  const OrderedJson& receipt) {
    ApiRequest r{PROCESS_PURCHASE};
    r.body["productId"] = productId;
    AddBuyer(r.body, ctx);
    r.body["platform"] = ctx.platform;
    r.body["win"] = win;
    AddReceipt(r.body, receipt);
    return r;
}

ApiRequest GetInbox(const RequestContext& ctx) {
    ApiRequest r{GET_INBOX};
    r.body["userId"] = ctx.userId;
    // The token, if present, sits between userId and the members that follow, here as in SendGift
    // and CollectGift. GetInboxCount sends none.
    AddFacebookToken(r.body, ctx);
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest GetInboxCount(const RequestContext& ctx) {
    ApiRequest r{GET_INBOX_COUNT};
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest SendGift(const RequestContext& ctx, const std::string& targetId) {
    ApiRequest r{SEND_GIFT};
    r.body["userId"] = ctx.userId;
    AddFacebookToken(r.body, ctx);
    r.body["targetId"] = targetId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest CollectGift(const RequestContext& ctx, int inboxId) {
    ApiRequest r{COLLECT_GIFT};
    r.body["userId"] = ctx.userId;
    AddFacebookToken(r.body, ctx);
    r.body["inboxId"] = inboxId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest AcceptInvite(const RequestContext& ctx, int inviteUserId) {
    ApiRequest r{ACCEPT_INVITE};
    r.body["userId"] = ctx.userId;
    // The inviter goes as a number, whereas the player's own userId is a string.
    r.body["inviteUserId"] = inviteUserId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest GetShortLink(const RequestContext& ctx) {
    ApiRequest r{GET_SHORT_LINK};
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest ResolveShortLink(const RequestContext& ctx, const std::string& code) {
    ApiRequest r{RESOLVE_SHORT_LINK};
    r.body["code"] = code;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

}  // namespace quill::api
