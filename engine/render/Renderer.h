#pragma once
// What the node tree draws with: textured or plain triangles in window
// pixels (y down). Back ends implement it; nothing of the back end's library
// shows here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/PixelImage.h"

namespace engine {

class Texture {
  public:
    virtual ~Texture() = default;
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Unique for the run: a texture made where a freed one lived is still
    // another texture (FrameRecorder compares frames by it).
    std::uint64_t Serial() const { return _serial; }

  protected:
    Texture(int w, int h) : _width(w), _height(h), _serial(NextSerial()) {}

  private:
    static std::uint64_t NextSerial() {
        static std::uint64_t last = 0;
        return ++last;
    }
    int _width, _height;
    std::uint64_t _serial;
};

struct Vertex {
    Vec2 position;  // window pixels, y down
    Color color;    // multiplies the texture
    Vec2 uv;        // 0..1 in the texture
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Size of the drawing surface in pixels.
    virtual Vec2 OutputSize() const = 0;
    // Uploads a picture; nullptr when the back end cannot hold it.
    virtual std::unique_ptr<Texture> CreateTexture(const PixelImage& image) = 0;
    // Indexed triangles; texture may be null for flat colour.
    virtual void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    // Pixel rectangle (y down) outside which nothing is drawn; none = everything.
    virtual void SetClip(std::optional<Rect> pixels) = 0;
    virtual void Clear(Color color) = 0;
    virtual void Present() = 0;
    // Reads back what was drawn (empty when the back end draws nothing).
    virtual PixelImage ReadPixels() = 0;
    // Draw calls since the last Clear, for benchmarks and tests.
    virtual int DrawCalls() const = 0;
};

// Writes an image as PNG; false (and a logged reason) on failure.
bool SavePng(const PixelImage& image, const std::string& path);

}  // namespace engine
