#include "server/auth/FacebookSocialVerifier.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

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
    if (text("user_id") != facebookId) return Status(Code::Unauthorized, "social token of another user");
    return Status::Ok();
}

}  // namespace quill::server
