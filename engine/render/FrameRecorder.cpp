/*
 * Keeps each frame as a list of commands plus two shared arrays for vertices and indices, and
 * compares it with the frame last marked as shown. Begin empties the recording, the draw calls
 * fill it, and Changed compares it; Shown then makes it the reference for the next comparison.
 */
#include "engine/render/FrameRecorder.h"

#include <cstring>

namespace engine {
namespace {

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Empty vectors may have a null data pointer, which memcmp must not be given.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

bool FrameRecorder::Command::operator==(const Command& o) const {
    return op == o.op && texture == o.texture && serial == o.serial && SameColor(color, o.color) &&
           clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h &&
           firstVertex == o.firstVertex && vertexCount == o.vertexCount &&
           firstIndex == o.firstIndex && indexCount == o.indexCount;
}

void FrameRecorder::Frame::Clear() {
    commands.clear();
    vertices.clear();
    indices.clear();
    draws = 0;
}

// The draw count is left out because it follows from the Triangles commands.
bool FrameRecorder::Frame::operator==(const Frame& o) const {
    return commands == o.commands && SameBytes(vertices, o.vertices) &&
           SameBytes(indices, o.indices);
}

void FrameRecorder::Begin(bool through) {
    _through = through;
    _frame.Clear();
    _draws = 0;
}

bool FrameRecorder::Changed() const {
    return !_shownValid || !(_frame == _shown);
}

void FrameRecorder::DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
    // Offsets are taken before appending: after one quad of 4 vertices and 6 indices, the next
    // command starts at 4 and 6. Indices stay relative to their own call's vertices.
    Command c{Op::Triangles,
              texture,
              texture ? texture->Serial() : 0,
              {},
              {},
              static_cast<int>(_frame.vertices.size()),
              vertexCount,
              static_cast<int>(_frame.indices.size()),
              indexCount};
    _frame.vertices.insert(_frame.vertices.end(), vertices, vertices + vertexCount);
    _frame.indices.insert(_frame.indices.end(), indices, indices + indexCount);
    _frame.commands.push_back(c);
    // Copied out of the frame so that DrawCalls still gives this count after Shown swaps the
    // buffers.
    _draws = ++_frame.draws;
    if (_through) _target.DrawTriangles(texture, vertices, vertexCount, indices, indexCount);
}

void FrameRecorder::SetClip(std::optional<Rect> pixels) {
    // No clip and a default Rect store the same rectangle, so the op has to tell them apart.
    _frame.commands.push_back(
        {pixels ? Op::Clip : Op::NoClip, nullptr, 0, {}, pixels.value_or(Rect{}), 0, 0, 0, 0});
    if (_through) _target.SetClip(pixels);
}

void FrameRecorder::Clear(Color color) {
    _frame.commands.push_back({Op::Clear, nullptr, 0, color, {}, 0, 0, 0, 0});
    if (_through) _target.Clear(color);
}

void FrameRecorder::Shown() {
    // The old buffers are reused for the next recording.
    std::swap(_frame, _shown);
    _shownValid = true;
}

}  // namespace engine
