/*
 * Checks sign-in tokens and fetches friend lists over HTTP. Verify looks for a remembered answer
 * first and otherwise hands Check to the pool; Check looks again, calls Ask and remembers the
 * answer when it says something about the token. Friends runs FetchFriends on the same pool, so
 * both kinds of call compete for its threads and queue places. Request threads and pool threads
 * share the remembered answers under _mutex, which is not held during a network call.
 */
#include "server/auth/FacebookSocialVerifier.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>

#include "common/util/Crypto.h"

namespace quill::server {

std::optional<Status> FacebookSocialVerifier::Recall(const std::string& key, int64_t now) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _remembered.find(key);
    if (it == _remembered.end()) return std::nullopt;
    if (it->second.until <= now) {
        _remembered.erase(it);
        return std::nullopt;
    }
    if (it->second.ok) return Status::Ok();
    // Only the text was kept, so the code is set here; Unauthorized fits because Ask fails with no
    // other code.
    return Status(Code::Unauthorized, it->second.why);
}

void FacebookSocialVerifier::Remember(const std::string& key, const Status& s, int64_t until,
                                      int64_t now) {
    if (until <= now) return;
    std::lock_guard<std::mutex> lock(_mutex);
    if (_remembered.size() >= _limits.maxRemembered) {
        for (auto it = _remembered.begin(); it != _remembered.end();)
            it = it->second.until <= now ? _remembered.erase(it) : std::next(it);
        // Still full of live answers: forget them all rather than grow; the
        // next logins ask again.
        if (_remembered.size() >= _limits.maxRemembered) _remembered.clear();
    }
    _remembered[key] = Remembered{s.ok(), s.message(), until};
}

Status FacebookSocialVerifier::Verify(const std::string& facebookId, const std::string& token) {
    if (_appId.empty() || _appSecret.empty())
        return Status(Code::Unauthorized, "social sign-in is not configured on this server");
    // Only a digest is kept: the memory holds no usable token.
    const std::string key = Sha256Hex(facebookId + "\n" + token);
    if (auto known = Recall(key, _clock->Now())) return *known;
    // The check may outlive this request (its answer is remembered for the
    // next login), so it holds its own copies.
    auto result = std::make_shared<Status>();
    auto outcome = _pool.Run(
        [this, key, facebookId, token, result] { *result = Check(key, facebookId, token); },
        std::chrono::milliseconds(_limits.waitMs), std::chrono::milliseconds(_limits.answerMs));
    if (outcome == SocialCheckPool::Outcome::Busy)
        return Status(Code::RateLimited, "social network checks busy");
    // The job goes on and Check may still remember its answer, so a retry can be served by Recall.
    // result must not be read here: the pool thread may still write it.
    if (outcome == SocialCheckPool::Outcome::TooLate)
        return Status(Code::Unauthorized, "social network did not answer in time");
    return *result;
}

Status FacebookSocialVerifier::Check(const std::string& key, const std::string& facebookId,
                                     const std::string& token) {
    // Another login with the same token may have asked while this one waited.
    if (auto known = Recall(key, _clock->Now())) return *known;
    int64_t expiresAt = 0;
    bool forget = false;
    Status s = Ask(facebookId, token, &expiresAt, &forget);
    // A fault on the network's side is returned to this login but must not count against the token
    // for refusedSeconds.
    if (forget) return s;
    int64_t now = _clock->Now();
    int64_t until = now + (s.ok() ? _limits.okSeconds : _limits.refusedSeconds);
    // With now at 1000 and the default 600 s, a good answer is kept until 1600; a token expiring
    // at 1200 cuts that to 1200. An expiresAt of 0 means no expiry and leaves 1600.
    if (s.ok() && expiresAt > 0) until = std::min(until, expiresAt);
    Remember(key, s, until, now);
    return s;
}

Status FacebookSocialVerifier::Ask(const std::string& facebookId, const std::string& token,
                                   int64_t* expiresAt, bool* forget) {
    httplib::Client client(_baseUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    httplib::Params query{{"input_token", token}, {"access_token", _appId + "|" + _appSecret}};
    auto res = client.Get("/debug_token", query, httplib::Headers{});
    *forget = !res || res->status >= 500;
    if (!res) return Status(Code::Unauthorized, "social network did not answer");
    // Below 500 forget stays false, so this refusal is remembered like one read from the body.
    if (res->status != 200) return Status(Code::Unauthorized, "social network refused the token");
    // With exceptions off, broken JSON gives a discarded value, which is no object and is caught
    // by the test below.
    auto doc = nlohmann::json::parse(res->body, nullptr, false);
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_object()) {
        *forget = true;
        return Status(Code::Unauthorized, "social network answer unreadable");
    }
    const auto& d = doc["data"];
    // A missing or non-string field reads as empty, so an app_id sent as a number is refused
    // rather than converted. Verify has already made sure that _appId is not empty, so a missing
    // app_id cannot match it.
    auto text = [&](const char* k) {
        auto it = d.find(k);
        return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The type is tested first because get throws on a mismatch; a string "true" counts as not
    // valid.
    bool valid = d.contains("is_valid") && d["is_valid"].is_boolean() && d["is_valid"].get<bool>();
    if (!valid) return Status(Code::Unauthorized, "social token is not valid");
    if (text("app_id") != _appId) return Status(Code::Unauthorized, "social token of another app");
    if (text("user_id") != facebookId)
        return Status(Code::Unauthorized, "social token of another user");
    // 0 or missing: the token does not expire.
    auto exp = d.find("expires_at");
    if (exp != d.end() && exp->is_number_integer()) *expiresAt = exp->get<int64_t>();
    return Status::Ok();
}

}  // namespace quill::server

namespace quill::server {
namespace {

// The path and query of `url` when it points at the same scheme, host and port
// as `base`; empty otherwise, so a paging link cannot send the token elsewhere.
std::string SameHostPath(const std::string& base, const std::string& url) {
    std::string root = base;
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (url.size() <= root.size() || url.compare(0, root.size(), root) != 0) return "";
    // The prefix alone is not enough: with root R, "R/p?x=1" gives "/p?x=1", while "R:81/p" or a
    // longer host name that starts with R is refused.
    if (url[root.size()] != '/') return "";
    return url.substr(root.size());
}

}  // namespace

std::optional<std::vector<SocialFriend>> FacebookSocialVerifier::Friends(
    const std::string& facebookId, const std::string& token) {
    // No list at all, so the caller keeps the one stored at an earlier login.
    auto fail = [&](const std::string& why) -> std::optional<std::vector<SocialFriend>> {
        std::fprintf(stderr, "quillmoor-server: friends of %s not fetched: %s\n",
                     facebookId.c_str(), why.c_str());
        return std::nullopt;
    };
    // The id goes into the path: nothing that could leave the path segment.
    if (facebookId.empty() || facebookId.size() > 64) return fail("odd id");
    for (char c : facebookId)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return fail("odd id");
    // Held by a shared_ptr because the job may still fill it after this call has given up; it is
    // read only once the outcome is Done.
    struct Fetched {
        std::optional<std::vector<SocialFriend>> list;
        std::string why;
    };
    auto fetched = std::make_shared<Fetched>();
    auto outcome = _pool.Run(
        [this, facebookId, token, fetched] {
            fetched->list = FetchFriends(facebookId, token, &fetched->why);
        },
        std::chrono::milliseconds(_limits.waitMs), std::chrono::milliseconds(_limits.answerMs));
    if (outcome == SocialCheckPool::Outcome::Busy) return fail("social network busy");
    if (outcome == SocialCheckPool::Outcome::TooLate) return fail("no answer in time");
    if (!fetched->list) return fail(fetched->why);
    return std::move(fetched->list);
}

std::optional<std::vector<SocialFriend>> FacebookSocialVerifier::FetchFriends(
    const std::string& facebookId, const std::string& token, std::string* why) {
    std::vector<SocialFriend> out;
    // One bad page drops the names gathered so far: a partial list would pass for the whole one.
    auto fail = [&](const std::string& reason) -> std::optional<std::vector<SocialFriend>> {
        *why = reason;
        return std::nullopt;
    };
    httplib::Client client(_baseUrl);
    // The time-outs are set per call, not for the whole fetch, so several slow pages can outlast
    // answerMs; Friends then gets TooLate while the job reads on.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    client.set_write_timeout(5);
    std::string path =
        "/" + facebookId + "/friends?" +
        httplib::detail::params_to_query_str({{"access_token", token}, {"fields", "id,name"}});
    // Reaching kMaxPages ends the loop without failing, so a longer list comes back cut.
    for (int page = 0; page < kMaxPages && !path.empty(); ++page) {
        auto res = client.Get(path);
        if (!res) return fail("no answer");
        if (res->status != 200) return fail("status " + std::to_string(res->status));
        auto doc = nlohmann::json::parse(res->body, nullptr, false);
        if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_array())
            return fail("unreadable answer");
        for (const auto& f : doc["data"]) {
            if (!f.is_object() || !f.contains("id") || !f["id"].is_string()) continue;
            std::string name =
                f.contains("name") && f["name"].is_string() ? f["name"].get<std::string>() : "";
            // Past kMaxFriends, entries are dropped but the remaining pages are still read.
            if (out.size() < kMaxFriends) out.push_back({f["id"].get<std::string>(), name});
        }
        // Cleared first so that a page with no usable next link ends the loop; a link to another
        // host does the same by way of SameHostPath.
        path.clear();
        auto paging = doc.find("paging");
        if (paging != doc.end() && paging->is_object() && paging->contains("next") &&
            (*paging)["next"].is_string())
            path = SameHostPath(_baseUrl, (*paging)["next"].get<std::string>());
    }
    return out;
}

}  // namespace quill::server
