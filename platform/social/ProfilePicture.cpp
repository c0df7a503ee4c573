#include "platform/social/ProfilePicture.h"

#include <cmath>
#include <string>

#include "common/util/Crypto.h"

namespace quill::platform {

engine::PixelImage DrawProfilePicture(std::string_view socialId) {
    std::string hash = Sha256Hex(socialId);
    auto byte = [&](int i) {
        return std::stoi(hash.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16);
    };
    // Kept in the middle of the range: never black, never washed out.
    const int r = 60 + byte(0) * 160 / 255, g = 60 + byte(1) * 160 / 255,
              b = 60 + byte(2) * 160 / 255;
    const int n = PROFILE_PICTURE_SIZE;
    engine::PixelImage image(n, n);
    const double centre = (n - 1) / 2.0, outer = n / 2.0, inner = n / 2.0 - 8;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double d = std::hypot(x - centre, y - centre);
            std::uint8_t* p = image.At(x, y);
            if (d > outer) continue;
            bool ring = d > inner;
            p[0] = static_cast<std::uint8_t>(ring ? (r + 255) / 2 : r);
            p[1] = static_cast<std::uint8_t>(ring ? (g + 255) / 2 : g);
            p[2] = static_cast<std::uint8_t>(ring ? (b + 255) / 2 : b);
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace quill::platform
