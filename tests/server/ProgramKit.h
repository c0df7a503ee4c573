#pragma once
// What the tests that drive the real server program over HTTP share: where
// the program is, and the game's form body for a request.

#include <string>

#include "common/wire/Requests.h"

namespace quill::server {

inline std::string Program() {
    return std::string(QUILL_BUILD_DIR) + "/bin/quillmoor-server";
}

// "params=" and the base64 text, with the three characters of base64 that a
// form would misread escaped.
inline std::string FormOfEncoded(const std::string& base64) {
    std::string out = "params=";
    for (char c : base64) {
        if (c == '+')
            out += "%2B";
        else if (c == '/')
            out += "%2F";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

inline std::string FormOf(const api::ApiRequest& r) {
    return FormOfEncoded(r.Params());
}

}  // namespace quill::server
