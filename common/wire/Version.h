#pragma once
// Dotted app versions of two to four numbers (major.minor[.build[.revision]]),
// compared part by part; a missing part is below any number, so 1.0 < 1.0.0.
#include <optional>
#include <string_view>

namespace quill::api {

// -1, 0 or 1; nullopt when either text is not such a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);
// True only when both parse and the app's version is strictly lower.
bool IsUpdateNeeded(std::string_view appVersion, std::string_view serverVersion);

}  // namespace quill::api
