/*
 * Draws batches of triangles into a canvas through one shader program. Create opens the context
 * and makes it current, then Init sets up the program, both buffers, the vertex layout and
 * blending and leaves them bound. Later calls rely on that state and change only the texture, the
 * buffer contents, the scissor box, the viewport and the view size. Clear is the start of a frame
 * for the clip and the draw count, and ReadPixels fetches the drawn result.
 */
#include "engine/backend/web/WebGlRenderer.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Owns the GL texture name and deletes it on destruction. DrawTriangles casts each non-null
// Texture to this type, so it must be given only textures that CreateTexture made.
class GlTexture : public Texture {
  public:
    GlTexture(GLuint id, int w, int h) : Texture(w, h), id(id) {}
    ~GlTexture() override { glDeleteTextures(1, &id); }
    GLuint id;
};

// Positions arrive in pixels from the top left and y is flipped for GL. With uView 800 x 600, (0,
// 0) becomes (-1, 1), (400, 300) becomes (0, 0) and (800, 600) becomes (1, -1).
constexpr const char* VERTEX_SHADER = R"(
attribute vec2 aPos;
attribute vec4 aColor;
attribute vec2 aUv;
uniform vec2 uView;
varying vec4 vColor;
varying vec2 vUv;
void main() {
    gl_Position = vec4(aPos.x / uView.x * 2.0 - 1.0, 1.0 - aPos.y / uView.y * 2.0, 0.0, 1.0);
    vColor = aColor;
    vUv = aUv;
})";

// Texel times vertex colour: with the one white texel of _white the product is the plain vertex
// colour, so flat triangles need no second shader.
constexpr const char* FRAGMENT_SHADER = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec4 vColor;
varying vec2 vUv;
void main() {
    gl_FragColor = texture2D(uTex, vUv) * vColor;
})";

// A failed compile is only logged and the shader is still returned; Init then notices it when the
// link fails.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        LogError("shader failed: ", log);
    }
    return s;
}

// Leaves the new texture bound, which is harmless because DrawTriangles binds its own before each
// draw.
GLuint Upload(int w, int h, const std::uint8_t* rgba) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Pictures of any size: no mipmaps, edges clamped (WebGL 1 allows no
    // other for sizes that are not powers of two).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return id;
}

}  // namespace

std::unique_ptr<WebGlRenderer> WebGlRenderer::Create(const char* canvasSelector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;  // the letterbox is black, not the page behind it
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    attrs.preserveDrawingBuffer = true;  // screenshots read the last frame
    attrs.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvasSelector, &attrs);
    if (ctx <= 0) {
        LogError("no WebGL context on ", canvasSelector);
        return nullptr;
    }
    emscripten_webgl_make_context_current(ctx);
    std::unique_ptr<WebGlRenderer> r(new WebGlRenderer());
    // Set before Init, so that when Init fails the destructor already knows which context to
    // destroy.
    r->_context = static_cast<int>(ctx);
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(canvasSelector, &w, &h);
    r->_width = w;
    r->_height = h;
    if (!r->Init()) return nullptr;
    return r;
}

// Needs the context to be current. The order matters: attribute slots before the link,
// glUseProgram before any uniform is set.
bool WebGlRenderer::Init() {
    GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX_SHADER);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Slot bindings take effect only at link time; 0, 1 and 2 must match the glVertexAttribPointer
    // calls below.
    glBindAttribLocation(_program, 0, "aPos");
    glBindAttribLocation(_program, 1, "aColor");
    glBindAttribLocation(_program, 2, "aUv");
    glLinkProgram(_program);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        LogError("WebGL program failed to link");
        return false;
    }
    glUseProgram(_program);
    _uView = glGetUniformLocation(_program, "uView");
    // The sampler reads texture unit 0, the unit active by default, and nothing here selects
    // another.
    glUniform1i(glGetUniformLocation(_program, "uTex"), 0);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    // Must be bound before the attribute pointers are set, since each pointer remembers the array
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    // Eight floats a vertex, 32 bytes: position at byte 0, colour at 8, uv at 24. DrawTriangles
    // writes them in the same order.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _white = Upload(1, 1, white);
    glEnable(GL_BLEND);
    // Straight alpha in, an opaque frame out.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Resize(_width, _height);
    return true;
}

WebGlRenderer::~WebGlRenderer() {
    if (_context > 0) emscripten_webgl_destroy_context(_context);
}

// Sets the uniform on the program in use, so it works only once Init has called glUseProgram. The
// minimum of 1 keeps the vertex shader from dividing by zero.
void WebGlRenderer::Resize(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    glViewport(0, 0, _width, _height);
    glUniform2f(_uView, float(_width), float(_height));
}

std::unique_ptr<Texture> WebGlRenderer::CreateTexture(const PixelImage& image) {
    if (image.Empty()) return nullptr;
    GLuint id = Upload(image.width, image.height, image.rgba.data());
    return std::make_unique<GlTexture>(id, image.width, image.height);
}

// Repacks the vertices into the shader's layout and uploads them afresh for each call. The scratch
// vectors are members so that their memory is reused from batch to batch. An empty batch, or one
// of more than 65535 vertices, draws nothing and is not counted.
void WebGlRenderer::DrawTriangles(const Texture* texture, const Vertex* vs, int n,
                                  const int* indices, int ni) {
    if (n <= 0 || ni <= 0 || n > 65535) return;
    _vertexScratch.resize(static_cast<std::size_t>(n) * 8);
    float* out = _vertexScratch.data();
    for (int i = 0; i < n; ++i) {
        const Vertex& v = vs[i];
        *out++ = v.position.x;
        *out++ = v.position.y;
        *out++ = std::clamp(v.color.r, 0.f, 1.f);
        *out++ = std::clamp(v.color.g, 0.f, 1.f);
        *out++ = std::clamp(v.color.b, 0.f, 1.f);
        *out++ = std::clamp(v.color.a, 0.f, 1.f);
        *out++ = v.uv.x;
        *out++ = v.uv.y;
    }
    // Narrows the indices to 16 bits, which is why the vertex count is limited above; each index
    // must be below n.
    _indexScratch.assign(indices, indices + ni);
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<const GlTexture*>(texture)->id : _white);
    glBufferData(GL_ARRAY_BUFFER, _vertexScratch.size() * sizeof(float), _vertexScratch.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, _indexScratch.size() * sizeof(unsigned short),
                 _indexScratch.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, ni, GL_UNSIGNED_SHORT, nullptr);
    ++_drawCalls;
}

// No rectangle means no clipping. The row flip uses the current height: at height 600, a box with
// y 10 and h 50 starts at GL row 600 - 10 - 50 = 540.
void WebGlRenderer::SetClip(std::optional<Rect> px) {
    if (!px) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const int x = static_cast<int>(std::floor(px->x));
    const int y = static_cast<int>(std::floor(px->y));
    // GL rejects a negative size, so such a box becomes an empty one that hides everything.
    const int w = std::max(0, static_cast<int>(std::ceil(px->w)));
    const int h = std::max(0, static_cast<int>(std::ceil(px->h)));
    // GL counts rows from the bottom.
    glScissor(x, _height - y - h, w, h);
}

// The scissor box would limit glClear too, so it is switched off first and stays off until the
// next SetClip.
void WebGlRenderer::Clear(Color c) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    _drawCalls = 0;
}

// GL hands back the bottom row first, so the rows are copied in reverse: at height 3, output row 0
// comes from row 2.
PixelImage WebGlRenderer::ReadPixels() {
    PixelImage img(_width, _height);
    std::vector<std::uint8_t> rows(img.rgba.size());
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(_width) * 4;
    for (int y = 0; y < _height; ++y)
        std::copy_n(rows.data() + (_height - 1 - y) * stride, stride, img.At(0, y));
    return img;
}

}  // namespace engine
