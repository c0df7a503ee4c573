/*
 * Draws a round avatar from a hash of the id and packs it as a PNG without any image library. The
 * same id and type give the same bytes, since colours and figure depend on nothing else.
 * DevPicturePng fills an RGBA buffer, and EncodePng wraps it in a zlib stream and PNG chunks, each
 * closed by its checksum.
 */
#include "server/http/DevPicture.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "common/util/Crypto.h"

namespace quill::server {
namespace {

// Standard reflected CRC-32, as PNG requires. The table is built on the first call and shared by
// later ones; initialising a static local is thread-safe.
uint32_t Crc(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data together. The type must
// have four characters, as exactly four are read.
void Chunk(std::string& out, const char* type, const std::string& data) {
    Be32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Be32(out, Crc(body));
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
    std::string raw;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        raw.append(rgba, static_cast<std::size_t>(y) * row, row);
    }
    // zlib stream of stored blocks: the pictures are small, so no compression.
    std::string z = "\x78\x01";
    // A stored block holds at most 65535 bytes, and its length is followed by the complement. A
    // large picture has 200 * (1 + 800) = 160200 raw bytes, giving blocks of 65535, 65535 and
    // 29130. The "at == 0" test still writes one final block when there are no pixels.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        at += n;
        if (last) break;
    }
    // Adler-32 over the uncompressed bytes, filter bytes included, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    Be32(header, static_cast<uint32_t>(width));
    Be32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

std::optional<int> DevPictureSide(std::string_view type) {
    if (type == "square") return 50;
    if (type == "normal") return 100;
    if (type == "large") return 200;
    return std::nullopt;
}

std::optional<std::string> DevPicturePng(std::string_view id, std::string_view type) {
    const std::optional<int> side = DevPictureSide(type);
    if (!side || !DevPictureIdOk(id)) return std::nullopt;
    const std::string hash = Sha256Hex(id);
    auto byte = [&](int i) {
        return std::stoi(hash.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16);
    };
    // Mid-range colours: never black, never washed out.
    const int r = 60 + byte(0) * 160 / 255, g = 60 + byte(1) * 160 / 255,
              bl = 60 + byte(2) * 160 / 255;
    const int n = *side;
    const double centre = (n - 1) / 2.0, outer = n / 2.0, inner = n / 2.0 - n / 16.0;
    // Head and shoulders placed a little differently per id.
    const double headY = n * (0.36 + byte(3) % 8 / 100.0), headR = n * (0.15 + byte(4) % 5 / 100.0);
    const double bodyY = n * 0.98, bodyRx = n * (0.30 + byte(5) % 8 / 100.0), bodyRy = n * 0.34;
    std::string rgba(static_cast<std::size_t>(n) * n * 4, '\0');
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            // Pixels outside the circle keep the zeroes of the buffer, so the corners stay fully
            // transparent.
            if (d > outer) continue;
            const double bx = (x - centre) / bodyRx, by = (y - bodyY) / bodyRy;
            const bool ring = d > inner;
            const bool pale =
                !ring && (std::hypot(x - centre, y - headY) <= headR || bx * bx + by * by <= 1);
            // The ring is mixed halfway to white and the figure three quarters: a channel of 100
            // becomes 177 in the ring and 216 in the figure.
            auto tint = [&](int c) {
                return static_cast<char>(ring ? (c + 255) / 2 : pale ? (c + 3 * 255) / 4 : c);
            };
            char* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = tint(r);
            p[1] = tint(g);
            p[2] = tint(bl);
            p[3] = static_cast<char>(255);
        }
    }
    return EncodePng(n, n, rgba);
}

}  // namespace quill::server
