/*
 * Builds a form body in one pass, appending the escaped pairs in the order given.
 */
#include "engine/http/FormEncoding.h"

namespace engine {

std::string EncodeFormFields(const HttpFormFields& fields) {
    static const char* HEX = "0123456789ABCDEF";
    std::string body;
    auto escape = [&body](const std::string& text) {
        // Unsigned bytes keep both HEX indexes within 0 to 15: 0xC3 gives 12 and 3, written "%C3".
        for (unsigned char c : text) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                               (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                               c == '~';
            if (plain) {
                body += static_cast<char>(c);
            } else {
                body += '%';
                body += HEX[c >> 4];
                body += HEX[c & 15];
            }
        }
    };
    for (const auto& [name, value] : fields) {
        // Even an empty first pair adds '=', so later pairs always get their separator.
        if (!body.empty()) body += '&';
        escape(name);
        body += '=';
        escape(value);
    }
    return body;
}

}  // namespace engine
