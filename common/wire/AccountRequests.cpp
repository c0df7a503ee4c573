/*
 * Builds the requests for the update check, sign-in, profile changes, account deletion and
 * bonuses. Each function starts an ApiRequest from its own constant, fills the body from the
 * RequestContext and its arguments, and returns it; nothing is sent here. CheckUpdate, Login and
 * DeleteAccount identify the caller by deviceId, the others by userId, so the context must already
 * hold that id.
 */
#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"

namespace quill::api {

// Uses no userId, so it can be built before a player is known.
ApiRequest CheckUpdate(const RequestContext& ctx) {
    ApiRequest r{CHECK_UPDATE};
    auto& b = r.body;
    b["deviceId"] = ctx.deviceId;
    b["appVersion"] = ctx.appVersion;
    b["deviceModel"] = ctx.deviceModel;
    b["platform"] = ctx.platform;
    b["osVersion"] = ctx.osVersion;
    b["language"] = ctx.language;
    b["country"] = ctx.country;
    b["bundleId"] = ctx.bundleId;
    return r;
}

// Sends the same device fields as CheckUpdate plus the provider. The provider picks the key for
// socialId, appleId or facebookId; with any other provider socialId is left out, and socialName is
// used for Facebook alone.
ApiRequest Login(const RequestContext& ctx, LoginProvider provider, const std::string& socialId,
                 const std::string& socialName) {
    ApiRequest r{LOGIN};
    auto& b = r.body;
    b["deviceId"] = ctx.deviceId;
    b["provider"] = LoginProviderName(provider);
    if (provider == LoginProvider::Apple) b["appleId"] = socialId;
    if (provider == LoginProvider::Facebook) {
        // Written even without a token; a missing token or an empty name leaves its key out of the
        // body.
        b["facebookId"] = socialId;
        // The server verifies the sign-in with the token instead of trusting the id.
        if (ctx.facebookToken) b["facebookToken"] = *ctx.facebookToken;
        // The token carries no name; the server keeps this one as the player's.
        if (!socialName.empty()) b["facebookName"] = socialName;
    }
    b["appVersion"] = ctx.appVersion;
    b["deviceModel"] = ctx.deviceModel;
    b["platform"] = ctx.platform;
    b["osVersion"] = ctx.osVersion;
    b["language"] = ctx.language;
    b["country"] = ctx.country;
    b["bundleId"] = ctx.bundleId;
    return r;
}

ApiRequest SetName(const RequestContext& ctx, const std::string& name) {
    ApiRequest r{SET_NAME};
    r.body["userId"] = ctx.userId;
    r.body["name"] = name;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest SetAvatar(const RequestContext& ctx, int avatar) {
    ApiRequest r{SET_AVATAR};
    r.body["userId"] = ctx.userId;
    r.body["avatar"] = avatar;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

// Unlike in Login, facebookId is written unconditionally, so an empty one still appears in the
// body.
ApiRequest DeleteAccount(const RequestContext& ctx, const std::string& facebookId) {
    ApiRequest r{DELETE_ACCOUNT};
    r.body["deviceId"] = ctx.deviceId;
    r.body["facebookId"] = facebookId;
    return r;
}

ApiRequest RewardAdsComplete(const RequestContext& ctx) {
    ApiRequest r{REWARD_ADS_COMPLETE};
    r.body["userId"] = ctx.userId;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

ApiRequest CollectDailyLevelBonus(const RequestContext& ctx) {
    ApiRequest r{COLLECT_DAILY_LEVEL_BONUS};
    r.body["userId"] = ctx.userId;
    r.body["platform"] = ctx.platform;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

// The day goes out exactly as given, so the caller must use the receiver's numbering.
ApiRequest CollectCalendarBonus(const RequestContext& ctx, int day) {
    ApiRequest r{COLLECT_CALENDAR_BONUS};
    r.body["userId"] = ctx.userId;
    r.body["platform"] = ctx.platform;
    r.body["day"] = day;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

// Same fields as the calendar request, with win in place of day, also passed on unchanged.
ApiRequest CollectWheelBonus(const RequestContext& ctx, int win) {
    ApiRequest r{COLLECT_WHEEL_BONUS};
    r.body["userId"] = ctx.userId;
    r.body["platform"] = ctx.platform;
    r.body["win"] = win;
    r.body["appVersion"] = ctx.appVersion;
    return r;
}

}  // namespace quill::api
