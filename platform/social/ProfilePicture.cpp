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
    // A head and shoulders in a pale tint of the colour, placed a little
    // differently per id, so two players differ in shape as well as colour.
    const double headY = n * (0.36 + byte(3) % 8 / 100.0), headR = n * (0.15 + byte(4) % 5 / 100.0);
    const double bodyY = n * 0.98, bodyRx = n * (0.30 + byte(5) % 8 / 100.0), bodyRy = n * 0.34;
    auto figure = [&](double x, double y) {
        const double bx = (x - centre) / bodyRx, by = (y - bodyY) / bodyRy;
        return std::hypot(x - centre, y - headY) <= headR || bx * bx + by * by <= 1;
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            double d = std::hypot(x - centre, y - centre);
            std::uint8_t* p = image.At(x, y);
            if (d > outer) continue;
            bool ring = d > inner;
            bool pale = !ring && figure(x, y);
            auto tint = [&](int c) {
                return static_cast<std::uint8_t>(ring   ? (c + 255) / 2
                                                 : pale ? (c + 3 * 255) / 4
                                                        : c);
            };
            p[0] = tint(r);
            p[1] = tint(g);
            p[2] = tint(b);
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace quill::platform
