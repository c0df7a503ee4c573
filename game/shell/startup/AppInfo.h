#pragma once
// Who this build is, and the device part of every request: what the server's
// update check and login are told about the app and the device.
#include <string>

#include "common/wire/ApiRequest.h"
#include "engine/device/DeviceFacts.h"

namespace quill {

class AppInfo {
  public:
    static constexpr const char* VERSION = "0.1.0";
    static constexpr const char* BUNDLE_ID = "com.lumenfold.bingo";

    // The English name of an ISO 639 language code ("ko" -> "Korean");
    // "Unknown" for codes the game does not know.
    static std::string LanguageName(const std::string& isoCode);
    // The request members that come from the device and the build.
    static api::RequestContext DeviceContext(const engine::DeviceFacts& facts);
    // The running app's device (an empty desktop without an app).
    static api::RequestContext DeviceContext();
};

}  // namespace quill
