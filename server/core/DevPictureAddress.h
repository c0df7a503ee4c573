#pragma once
// Where a development server serves a social id's profile picture. Both the
// picture endpoint and the answers that hand out its address use this, so an
// address is only ever made for an id the endpoint will draw.
#include <string>
#include <string_view>

namespace quill::server {

// Plain letters, digits, '-' and '_', 2 to 64 of them.
inline bool DevPictureIdOk(std::string_view id) {
    if (id.size() < 2 || id.size() > 64) return false;
    for (char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

// The server-relative address of the id's square picture; "" for an id that
// is not plain.
inline std::string DevPictureAddress(std::string_view id) {
    if (!DevPictureIdOk(id)) return "";
    return "/dev/pictures/" + std::string(id) + "_square.png";
}

}  // namespace quill::server
