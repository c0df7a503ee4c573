/*
 * Takes the request apart in layers: content type, form fields, percent-encoding, base64 and JSON.
 * Each layer has its own refusal, so the reason tells how far a body got.
 */
#include "server/http/RequestDecoder.h"

#include "common/util/Crypto.h"

namespace quill::server {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: %XX and '+' for a space.
std::optional<std::string> FormDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A '+' that belongs to the base64 text has to arrive as %2B, since a bare one turns into
        // a space.
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            // Both hex digits must be there: "%41" has size 3 and passes, "%4" has size 2 and is
            // refused.
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

Result<nlohmann::json> RequestDecoder::Decode(const std::string& contentType,
                                              const std::string& body, std::string* jsonText) {
    if (contentType.rfind("application/x-www-form-urlencoded", 0) != 0)
        return Status(Code::BadRequest, "body must be a form (application/x-www-form-urlencoded)");
    std::optional<std::string> params;
    size_t start = 0;
    // An empty body still makes one pass, with an empty field, and ends with start at 1. Empty
    // fields are skipped, so a trailing '&' does no harm.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string field = body.substr(start, end - start);
        start = end + 1;
        if (field.empty()) continue;
        size_t eq = field.find('=');
        if (eq == std::string::npos || field.substr(0, eq) != "params")
            return Status(Code::BadRequest, "the form holds a field other than params");
        if (params) return Status(Code::BadRequest, "the form holds params twice");
        params = FormDecode(field.substr(eq + 1));
        if (!params) return Status(Code::BadRequest, "params is not form-encoded");
    }
    if (!params) return Status(Code::BadRequest, "the form has no params field");
    auto text = Base64Decode(*params);
    if (!text) return Status(Code::BadRequest, "params is not base64");
    // The last argument turns exceptions off; bad text comes back as a discarded value.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return Status(Code::BadRequest, "params is not JSON");
    if (!doc.is_object()) return Status(Code::BadRequest, "params must hold a JSON object");
    // Moved out last, so a refused request leaves the caller's string untouched.
    if (jsonText) *jsonText = std::move(*text);
    return doc;
}

}  // namespace quill::server
