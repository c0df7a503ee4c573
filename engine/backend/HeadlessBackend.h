#pragma once
// No window, no audio device, a virtual clock: each frame is exactly 1/60 s
// and runs as fast as the machine allows. Tests and tools inject input. With
// pixels on, frames are drawn offscreen (software renderer on a surface) so
// they can be saved as PNG without any display.
#include <deque>
#include <memory>

#include "engine/backend/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
  public:
    // pixels: draw into an offscreen surface of width x height; otherwise only
    // count draw calls.
    HeadlessBackend(int width, int height, bool pixels);
    ~HeadlessBackend() override;

    // Queued input arrives at the next frame.
    void Inject(InputEvent event) { _queue.push_back(std::move(event)); }

    Renderer& GetRenderer() override { return *_renderer; }
    void PollEvents(std::vector<InputEvent>& out) override;
    Ticks BeginFrame() override { return _skipIdle ? _due : TICKS_PER_FRAME; }
    // Queued input is for the very next frame, whatever else is due.
    void SetNextFrameDue(Ticks afterStart) override {
        _due = _queue.empty() ? afterStart : TICKS_PER_FRAME;
    }
    void EndFrame() override {}
    // Frames in which nothing could happen (no tween that ends, no routine
    // stepping, no timer due) are skipped: the clock jumps in whole frames to
    // the next one that has work, which runs at the tick it would have had.
    // Off by default: tests count frames.
    void SetSkipIdleFrames(bool on) { _skipIdle = on; }
    bool DrawsFrames() const override { return _pixels; }
    float Dpi() const override { return _dpi; }
    // Pretend to be another screen (a 320 dpi phone).
    void SetDpi(float dpi) { _dpi = dpi; }

  protected:
    // A back end that draws elsewhere (the browser's canvas) on the same clock.
    HeadlessBackend(std::unique_ptr<Renderer> renderer, bool pixels)
        : _renderer(std::move(renderer)), _pixels(pixels) {}

  private:
    std::unique_ptr<Renderer> _renderer;
    std::deque<InputEvent> _queue;
    bool _pixels;
    bool _skipIdle = false;
    Ticks _due = TICKS_PER_FRAME;
    float _dpi = 96;
};

}  // namespace engine
