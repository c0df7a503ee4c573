/*
 * Cleans device ids and turns a request's ordered body into sendable text, with Params() building
 * on JsonText().
 */
#include "common/wire/ApiRequest.h"

#include <cctype>

#include "common/util/TarnCipher.h"

namespace quill::api {

std::string NormalizeDeviceId(std::string_view platformId) {
    std::string out;
    out.reserve(platformId.size());
    for (char c : platformId) {
        if (c == '-') continue;
        // std::tolower is undefined for negative values, which a plain char above 127 can be,
        // hence the unsigned cast.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

std::string ApiRequest::JsonText() const {
    return DumpJson(body);
}

std::string ApiRequest::Params() const {
    return TarnCipher::EncryptParam(JsonText());
}

}  // namespace quill::api
