/*
 * Measures SVG documents and turns them into straight-alpha RGBA images using librsvg and cairo.
 * Rasterize and RasterizeData differ only in where the document comes from: each parses into a
 * Handle and passes it to Render, which measures, draws and converts the pixels. ReadSize never
 * draws; it answers from a size cache shared by the process and parses only on a miss. Failures
 * come back as false with a message in error.
 */
#include "engine/resource/SvgRasterizer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace engine {
namespace {

// Owns one GObject reference, so each early return releases the parsed document. Keep it to one
// owner: a copy would drop the same reference twice.
struct Handle {
    RsvgHandle* h = nullptr;
    ~Handle() {
        if (h) g_object_unref(h);
    }
};

// Tries the width and height in pixels first, which librsvg cannot give when they are percentages.
// On false, size is left as it was.
bool SizeOf(RsvgHandle* h, Vec2& size) {
    double w = 0, hh = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) && w > 0 && hh > 0) {
        size = {static_cast<float>(w), static_cast<float>(hh)};
        return true;
    }
    // No width/height: fall back to the view box.
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    // With viewBox "0 0 24 16" and no usable width or height, the size becomes 24 x 16.
    if (hasBox && box.width > 0 && box.height > 0) {
        size = {static_cast<float>(box.width), static_cast<float>(box.height)};
        return true;
    }
    return false;
}

bool Render(RsvgHandle* h, float scale, PixelImage& out, Vec2& size, std::string& error) {
    if (!SizeOf(h, size)) {
        error = "SVG without a size";
        return false;
    }
    // Rounding up keeps a fractional last column or row, and the floor of 1 keeps a tiny scale
    // from giving an empty image. A 10.5 x 20 document at scale 1.5 gives 16 x 30 pixels, while
    // size still reports 10.5 x 20.
    int w = std::max(1, static_cast<int>(std::ceil(size.x * scale)));
    int hh = std::max(1, static_cast<int>(std::ceil(size.y * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, hh);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface and librsvg fits the document into it, so this is
    // where the scale takes effect.
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(hh)};
    GError* err = nullptr;
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    if (!ok) {
        // The message is copied into the string before the GError that holds it is freed.
        error = err ? err->message : "SVG render failed";
        if (err) g_error_free(err);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    if (ok) {
        out = PixelImage(w, hh);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Rows may be padded, so each one is found by stride and not by w * 4.
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < hh; ++y) {
            auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                // Cairo keeps premultiplied native-endian ARGB; we keep straight RGBA.
                std::uint32_t p = row[x];
                std::uint8_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                std::uint8_t* o = out.At(x, y);
                // A fully transparent pixel has no colour to recover, and the division below would
                // be by zero.
                if (a == 0) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                } else {
                    // Undoes the premultiplication, with a / 2 added to round to nearest: a = 128
                    // and r = 64 give (16320 + 64) / 128 = 128. The cap stops a channel larger
                    // than its alpha from wrapping in 8 bits.
                    o[0] = static_cast<std::uint8_t>(std::min(255, (r * 255 + a / 2) / a));
                    o[1] = static_cast<std::uint8_t>(std::min(255, (g * 255 + a / 2) / a));
                    o[2] = static_cast<std::uint8_t>(std::min(255, (b * 255 + a / 2) / a));
                    o[3] = a;
                }
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

bool ReadSizeOf(const std::string& path, Vec2& size, std::string& error) {
    GError* err = nullptr;
    Handle h{rsvg_handle_new_from_file(path.c_str(), &err)};
    if (!h.h) {
        error = err ? err->message : "cannot read " + path;
        if (err) g_error_free(err);
        return false;
    }
    if (!SizeOf(h.h, size)) {
        error = "SVG without a size: " + path;
        return false;
    }
    return true;
}

// Sizes already read, kept for the process: every app (a bot round, a test)
// would otherwise parse each picture's whole file again just for its size.
// A file that changes on disk (length or time) is read again.
struct KnownSize {
    std::uintmax_t bytes = 0;
    std::filesystem::file_time_type written;
    Vec2 size;
};
// Held for the lookup and the store but not while parsing, so a slow file does not block other
// threads. Two threads may then parse the same file, and the later store wins.
std::mutex s_sizesLock;
std::map<std::string, KnownSize> s_sizes;

}  // namespace

bool SvgRasterizer::ReadSize(const std::string& path, Vec2& size, std::string& error) {
    std::error_code ec;
    // The length and time are taken before parsing: if the file changes meanwhile, the stored
    // stamp is out of date and the next call reads again. If either query fails, the cache is
    // neither consulted nor filled, but the parse still runs and supplies the error text.
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    const auto written =
        ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    if (!ec) {
        std::lock_guard lock(s_sizesLock);
        auto it = s_sizes.find(path);
        if (it != s_sizes.end() && it->second.bytes == bytes && it->second.written == written) {
            size = it->second.size;
            return true;
        }
    }
    if (!ReadSizeOf(path, size, error)) return false;
    if (!ec) {
        std::lock_guard lock(s_sizesLock);
        s_sizes[path] = {bytes, written, size};
    }
    return true;
}

bool SvgRasterizer::Rasterize(const std::string& path, float scale, PixelImage& out, Vec2& size,
                              std::string& error) {
    GError* err = nullptr;
    Handle h{rsvg_handle_new_from_file(path.c_str(), &err)};
    if (!h.h) {
        error = err ? err->message : "cannot read " + path;
        if (err) g_error_free(err);
        return false;
    }
    return Render(h.h, scale, out, size, error);
}

bool SvgRasterizer::RasterizeData(const std::string& svg, float scale, PixelImage& out, Vec2& size,
                                  std::string& error) {
    GError* err = nullptr;
    Handle h{
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err)};
    if (!h.h) {
        error = err ? err->message : "unreadable SVG";
        if (err) g_error_free(err);
        return false;
    }
    return Render(h.h, scale, out, size, error);
}

}  // namespace engine
