#pragma once
// File names made from ids (Facebook ids, product ids). An id that could
// reach outside its folder or hide a file is refused rather than cleaned up.
#include <optional>
#include <string>
#include <string_view>

namespace quill::platform {

// The id itself when it is 1 to 64 characters of letters, digits, '.', '_'
// and '-', and does not start with '.'; nullopt otherwise.
std::optional<std::string> SafeFileStem(std::string_view id);

}  // namespace quill::platform
