/*
 * Turns a picture's address into a cache path by text work alone, without touching the disk.
 * PathFor joins Folder and FileName, and FileName cleans the address first, so the name comes from
 * the same text that is fetched.
 */
#include "game/net/PictureCache.h"

#include "common/records/Define.h"

namespace quill {

std::string PictureCache::Folder(const std::string& dataFolder) {
    // Without a data folder the result is relative to the working directory.
    if (dataFolder.empty()) return FOLDER_NAME;
    return dataFolder + (dataFolder.back() == '/' ? "" : "/") + FOLDER_NAME;
}

std::string PictureCache::CleanAddress(std::string_view address) {
    std::string out;
    // "/promo/x.svg": a picture the game server hands out itself.
    if (address.size() > 1 && address[0] == '/' && address[1] != '/') {
        // The path brings its own leading slash, so those at the end of the base are dropped.
        out = Define::ServerUrl();
        while (!out.empty() && out.back() == '/') out.pop_back();
    }
    out.reserve(out.size() + address.size());
    for (char c : address) {
        if (c != '\\') out.push_back(c);
    }
    return out;
}

std::optional<std::string> PictureCache::FileName(std::string_view address) {
    std::string clean = CleanAddress(address);
    std::string_view view = clean;
    // Cut before the last slash is sought, since a query may contain slashes: "/a/b.png?v=c/d"
    // gives "b.png".
    view = view.substr(0, view.find_first_of("?#"));
    size_t scheme = view.find("://");
    // The search starts behind "://", so an address with just a host has no path and no name.
    size_t pathStart = view.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (pathStart == std::string_view::npos) return std::nullopt;
    std::string_view name = view.substr(view.rfind('/') + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return std::nullopt;
    for (char c : name) {
        // Without the cast, UTF-8 bytes could be negative and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> PictureCache::PathFor(const std::string& dataFolder,
                                                 std::string_view address) {
    auto name = FileName(address);
    if (!name) return std::nullopt;
    return Folder(dataFolder) + "/" + *name;
}

}  // namespace quill
