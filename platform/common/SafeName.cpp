/*
 * Accepts an id unchanged as a file name or refuses it; with no slash allowed and no leading dot,
 * neither "a/b" nor ".." passes.
 */
#include "platform/common/SafeName.h"

namespace quill::platform {

std::optional<std::string> SafeFileStem(std::string_view id) {
    if (id.empty() || id.size() > 64 || id.front() == '.') return std::nullopt;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return std::nullopt;
    }
    return std::string(id);
}

}  // namespace quill::platform
