#pragma once
// The page the browser build runs in: the canvas that fills the viewport
// (its drawing buffer follows the viewport's size in device pixels), one
// pointer from the mouse or the first finger, keys, the browser's back
// gesture as Escape, and focus from the page's visibility.
#include <functional>
#include <memory>
#include <vector>

#include "engine/device/DeviceFacts.h"
#include "engine/input/InputEvent.h"

namespace engine {

class WebGlRenderer;

class WebPage {
  public:
    static constexpr const char* CANVAS = "#canvas";
    // Drawing buffers larger than this (long side, pixels) only cost fill
    // rate: the art is rasterised for the reference layout.
    static constexpr int MAX_PIXELS = 2048;

    WebPage();
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Takes the input that arrived since the last call.
    void TakeEvents(std::vector<InputEvent>& out);
    // Sizes the canvas to the viewport; true when its size changed.
    bool FitCanvas(int& width, int& height);
    void SetTextInput(bool on);
    float Dpi() const;
    bool Describe(DeviceFacts& facts) const;
    // Calls frame() once per animation frame until it answers false.
    static void RunLoop(const std::function<bool()>& frame);
    // Frames run and the real time they took, for the page's measurements:
    // window.quillStats {frames, busyMs, firstFrameMs}.
    static void CountFrame(double ms);

    // Called by the page's listeners.
    void Push(InputEvent e) { _events.push_back(std::move(e)); }
    bool TextInput() const { return _textInput; }
    float PixelRatioX() const { return _kx; }
    float PixelRatioY() const { return _ky; }

  private:
    std::vector<InputEvent> _events;
    bool _textInput = false;
    float _kx = 1, _ky = 1;  // drawing-buffer pixels per CSS pixel
};

}  // namespace engine
