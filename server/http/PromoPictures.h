#pragma once
// The promotion pictures the server hands out itself ("/promo/<file>"), so a
// fresh install shows them without any other host. Only plain file names are
// served: a name can never reach outside the pictures folder.
#include <optional>
#include <string>
#include <string_view>

namespace quill::server {

// The content type for a servable name ("winter-bundle.svg"), or nullopt when
// the name is not one: letters, digits, '-' and '_' then one ".svg" or ".png".
std::optional<std::string> PromoPictureType(std::string_view name);
// The pictures folder that goes with a content file: "<its folder>/../art/promo".
std::string PromoPictureFolder(const std::string& contentPath);

}  // namespace quill::server
