#pragma once
// One request to the game server: the endpoint path and the JSON object whose
// members are in the order the server expects.
#include <optional>
#include <string>

#include "common/records/JsonRecord.h"

namespace quill::api {

// Who asks, from the device and GameData; the builders pick what they need.
struct RequestContext {
    std::string deviceId;  // the platform's id without "-", in lower case
    std::string appVersion;
    std::string deviceModel;
    std::string platform = "Google";
    std::string osVersion;
    std::string language;  // English name of the system language, e.g. "Korean"
    std::string country;
    std::string bundleId;
    std::string userId;
    // Present only while signed in with Facebook.
    std::optional<std::string> facebookToken;
};

// "1A2B-C3" -> "1a2bc3".
std::string NormalizeDeviceId(std::string_view platformId);

struct ApiRequest {
    std::string path;
    OrderedJson body = OrderedJson::object();

    // Compact JSON text; non-ASCII goes in as UTF-8.
    std::string JsonText() const;
    // The value of the `params` form field: base64 of JsonText().
    std::string Params() const;
};

}  // namespace quill::api
