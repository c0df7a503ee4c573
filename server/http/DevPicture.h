#pragma once
// Profile pictures for development social ids, so that game processes on
// different machines show each other's pictures from the server. Each id gets
// its own colour and figure; the sizes follow the social service's picture
// types. Only ids of plain letters, digits, '-' and '_' are drawn.
#include <optional>
#include <string>
#include <string_view>

#include "server/core/DevPictureAddress.h"

namespace quill::server {

// Served at "/dev/pictures/<id>_<type>.png".

// Side in pixels of a picture type ("square", "normal", "large").
std::optional<int> DevPictureSide(std::string_view type);
// The PNG bytes, or nullopt for an unknown type or an id that is not plain.
std::optional<std::string> DevPicturePng(std::string_view socialId, std::string_view type);
// Uncompressed RGBA PNG.
std::string EncodePng(int width, int height, const std::string& rgba);

}  // namespace quill::server
