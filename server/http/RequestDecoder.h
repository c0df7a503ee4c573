#pragma once
// Unwraps the game's request: a form with the one field `params`, holding
// base64 of a compact JSON object. Anything else is refused with a reason.

#include <string>

#include <nlohmann/json.hpp>

#include "server/core/Status.h"

namespace quill::server {

class RequestDecoder {
  public:
    // `text`, when given, receives the decoded JSON text.
    static Result<nlohmann::json> Decode(const std::string& contentType, const std::string& body,
                                         std::string* text = nullptr);
};

}  // namespace quill::server
