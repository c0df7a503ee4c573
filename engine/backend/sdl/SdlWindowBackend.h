#pragma once
// A real SDL2 window with its own renderer; frames paced to at most 60 per
// second, fewer while nothing moves (the wait sleeps until input or the due
// time).
#include <memory>
#include <string>

#include "engine/backend/Backend.h"

namespace engine {

class SdlWindowBackend : public Backend {
  public:
    // nullptr (and a logged reason) when no window can be opened.
    static std::unique_ptr<SdlWindowBackend> Create(const std::string& title, int width,
                                                    int height);
    ~SdlWindowBackend() override;

    Renderer& GetRenderer() override;
    void PollEvents(std::vector<InputEvent>& out) override;
    Ticks BeginFrame() override;
    void SetNextFrameDue(Ticks afterStart) override;
    void EndFrame() override;
    bool TakeRedraw() override;
    bool DrawsFrames() const override { return true; }
    void SetTextInput(bool on) override;
    bool HasWindow() const override { return true; }
    float Dpi() const override;
    void SetWindowIcon(const PixelImage& icon) override;
    // The window's smallest size in points, below which the layout's text
    // stops being readable: half the reference layout.
    static constexpr int MIN_WIDTH = 568;
    static constexpr int MIN_HEIGHT = 320;
    // The window's current minimum size as SDL holds it.
    void MinimumSize(int& width, int& height) const;

  private:
    struct Impl;
    explicit SdlWindowBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
