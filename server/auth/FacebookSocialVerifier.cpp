#include "server/auth/FacebookSocialVerifier.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>

namespace quill::server {

Status FacebookSocialVerifier::Verify(const std::string& facebookId, const std::string& token) {
    if (_appId.empty() || _appSecret.empty())
        return Status(Code::Unauthorized, "social sign-in is not configured on this server");
    httplib::Client client(_baseUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    httplib::Params query{{"input_token", token}, {"access_token", _appId + "|" + _appSecret}};
    auto res = client.Get("/debug_token", query, httplib::Headers{});
    if (!res) return Status(Code::Unauthorized, "social network did not answer");
    if (res->status != 200) return Status(Code::Unauthorized, "social network refused the token");
    auto doc = nlohmann::json::parse(res->body, nullptr, false);
    if (!doc.is_object() || !doc.contains("data") || !doc["data"].is_object())
        return Status(Code::Unauthorized, "social network answer unreadable");
    const auto& d = doc["data"];
    auto text = [&](const char* k) {
        auto it = d.find(k);
        return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    bool valid = d.contains("is_valid") && d["is_valid"].is_boolean() && d["is_valid"].get<bool>();
    if (!valid) return Status(Code::Unauthorized, "social token is not valid");
    if (text("app_id") != _appId) return Status(Code::Unauthorized, "social token of another app");
    if (text("user_id") != facebookId)
        return Status(Code::Unauthorized, "social token of another user");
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
    if (url[root.size()] != '/') return "";
    return url.substr(root.size());
}

}  // namespace

std::optional<std::vector<SocialFriend>> FacebookSocialVerifier::Friends(
    const std::string& facebookId, const std::string& token) {
    std::vector<SocialFriend> out;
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
    httplib::Client client(_baseUrl);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    client.set_write_timeout(5);
    std::string path =
        "/" + facebookId + "/friends?" +
        httplib::detail::params_to_query_str({{"access_token", token}, {"fields", "id,name"}});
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
            if (out.size() < kMaxFriends) out.push_back({f["id"].get<std::string>(), name});
        }
        path.clear();
        auto paging = doc.find("paging");
        if (paging != doc.end() && paging->is_object() && paging->contains("next") &&
            (*paging)["next"].is_string())
            path = SameHostPath(_baseUrl, (*paging)["next"].get<std::string>());
    }
    return out;
}

}  // namespace quill::server
