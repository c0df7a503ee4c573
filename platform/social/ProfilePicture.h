#pragma once
// The desktop's stand-in for a social profile picture: a disc in a colour
// taken from the id, on a lighter ring, so each player is told apart at a
// glance and the same id always looks the same.
#include <string_view>

#include "engine/render/PixelImage.h"

namespace quill::platform {

inline constexpr int PROFILE_PICTURE_SIZE = 128;

engine::PixelImage DrawProfilePicture(std::string_view socialId);

}  // namespace quill::platform
