#pragma once
// Stands between the tree and the real renderer: a frame's draw calls are
// first only recorded and compared with the frame on screen; only when they
// differ is the tree drawn again, through to the real renderer. Whatever
// changed what the player sees (a moved or hidden node, a colour, a text, a
// picture, a hover look, a new scene) changes the calls, so no setter has to
// remember to report it. The calls are never played back later: a texture
// may be gone by the end of the walk (caches evict while drawing).
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class FrameRecorder : public Renderer {
  public:
    explicit FrameRecorder(Renderer& target) : _target(target) {}

    // Starts recording a new frame; with through, every call also goes to
    // the target at once.
    void Begin(bool through);
    // Whether the frame recorded differs from the one on screen (true before
    // the first, and after Forget).
    bool Changed() const;
    // The frame just drawn through is the one on screen now.
    void Shown();
    // The target no longer shows the last frame shown (drawn over, lost).
    void Forget() { _shownValid = false; }

    Vec2 OutputSize() const override { return _target.OutputSize(); }
    std::unique_ptr<Texture> CreateTexture(const PixelImage& image) override {
        return _target.CreateTexture(image);
    }
    void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void SetClip(std::optional<Rect> pixels) override;
    void Clear(Color color) override;
    // Presenting is the back end's business: nothing to do here.
    void Present() override {}
    PixelImage ReadPixels() override { return _target.ReadPixels(); }
    int DrawCalls() const override { return _draws; }

  private:
    enum class Op : std::uint8_t { Clear, Clip, NoClip, Triangles };
    struct Command {
        Op op;
        const Texture* texture;
        std::uint64_t serial;
        Color color;
        Rect clip;
        int firstVertex, vertexCount, firstIndex, indexCount;
        bool operator==(const Command& o) const;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        int draws = 0;
        void Clear();
        bool operator==(const Frame& o) const;
    };

    Renderer& _target;
    Frame _frame;  // being recorded
    Frame _shown;  // on screen
    bool _through = false;
    bool _shownValid = false;
    int _draws = 0;  // of the latest frame recorded
};

}  // namespace engine
