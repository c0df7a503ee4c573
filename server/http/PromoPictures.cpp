/*
 * Decides whether a picture name may be served and as which content type, and finds the folder
 * that goes with a content file.
 */
#include "server/http/PromoPictures.h"

#include <filesystem>

namespace quill::server {

std::optional<std::string> PromoPictureType(std::string_view name) {
    const size_t dot = name.find('.');
    // The first dot splits the name, so "a.b.png" has the ending ".b.png" and is refused below.
    if (dot == 0 || dot == std::string_view::npos || name.size() > 128) return std::nullopt;
    for (char c : name.substr(0, dot)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_';
        if (!plain) return std::nullopt;
    }
    std::string_view ext = name.substr(dot);
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    return std::nullopt;
}

std::string PromoPictureFolder(const std::string& contentPath) {
    namespace fs = std::filesystem;
    // From "data/content/game.json" this gives "data/art/promo".
    return (fs::path(contentPath).parent_path().parent_path() / "art" / "promo").string();
}

}  // namespace quill::server
