#pragma once
// The browser's back ends. The window one runs on real time paced by the
// page's animation frames; the headless one keeps the virtual clock of tests
// and automation (each frame 1/60 s, as many as fit in an animation frame)
// while still drawing to the canvas and taking injected input.
#include <memory>

#include "engine/backend/Backend.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/backend/web/WebGlRenderer.h"
#include "engine/backend/web/WebPage.h"

namespace engine {

class WebWindowBackend : public Backend {
  public:
    static std::unique_ptr<WebWindowBackend> Create();

    Renderer& GetRenderer() override { return *_renderer; }
    void PollEvents(std::vector<InputEvent>& out) override;
    Ticks BeginFrame() override;
    void EndFrame() override {}
    bool DrawsFrames() const override { return true; }
    void SetTextInput(bool on) override { _page.SetTextInput(on); }
    bool HasWindow() const override { return true; }
    float Dpi() const override { return _page.Dpi(); }
    void RunLoop(const std::function<bool()>& frame) override;
    bool DescribeDevice(DeviceFacts& facts) const override { return _page.Describe(facts); }

  private:
    WebPage _page;
    std::unique_ptr<WebGlRenderer> _renderer;
    double _lastMs = 0;
};

class WebHeadlessBackend : public HeadlessBackend {
  public:
    // Real time one animation frame may spend on virtual frames.
    static constexpr double BUDGET_MS = 12;

    static std::unique_ptr<WebHeadlessBackend> Create();

    void PollEvents(std::vector<InputEvent>& out) override;
    bool HasWindow() const override { return false; }
    void RunLoop(const std::function<bool()>& frame) override;
    bool DescribeDevice(DeviceFacts& facts) const override { return _page.Describe(facts); }

  private:
    WebHeadlessBackend(std::unique_ptr<WebGlRenderer> renderer, WebGlRenderer* gl)
        : HeadlessBackend(std::move(renderer), true), _gl(gl) {}
    WebPage _page;
    WebGlRenderer* _gl;
};

}  // namespace engine
