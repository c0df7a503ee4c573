#pragma once
// Where remote pictures are kept on the device: one file per picture in a
// folder of its own inside the data folder (so no picture can overwrite the
// preferences or the log), named after the address's last path segment
// without its query. The picture loader and the preloader share this rule.
#include <optional>
#include <string>
#include <string_view>

namespace quill {

class PictureCache {
  public:
    static constexpr const char* FOLDER_NAME = "picture_cache";

    // "<dataFolder>/picture_cache".
    static std::string Folder(const std::string& dataFolder);
    // The address as it is fetched: backslashes removed (answers may carry
    // escaped slashes); a path from the root ("/promo/x.svg") is on the game
    // server, Define::ServerUrl().
    static std::string CleanAddress(std::string_view address);
    // The file name for an address, or nullopt when it has none that is safe:
    // no path, an empty last segment, ".", "..", control characters, or more
    // than 255 bytes. A name can never leave the cache folder.
    static std::optional<std::string> FileName(std::string_view address);
    // Folder(dataFolder) + "/" + FileName(address).
    static std::optional<std::string> PathFor(const std::string& dataFolder,
                                              std::string_view address);
};

}  // namespace quill
