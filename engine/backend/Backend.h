#pragma once
// The platform seam: a window (or none), a renderer, input events and frame
// timing. Adding a platform means adding one Backend.
#include <functional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/device/DeviceFacts.h"
#include "engine/input/InputEvent.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"

namespace engine {

class Backend {
  public:
    virtual ~Backend() = default;

    virtual Renderer& GetRenderer() = 0;
    // Appends the input that arrived since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Real time the frame about to run stands for. Headless back ends answer
    // exactly one 60 fps frame (or the jump SetNextFrameDue allowed, when
    // they skip idle frames); the window waits for its turn and measures.
    virtual Ticks BeginFrame() = 0;
    // When the next frame is due: real ticks after the start of the frame
    // just run (App works it out with NextFrameIn, engine/node/FramePacing.h,
    // after every frame). A window sleeps until then and wakes early for
    // input; the default ignores it (one frame at a time).
    virtual void SetNextFrameDue(Ticks /*afterStart*/) {}
    // Shows the drawn frame. Only frames that drew something new call it:
    // otherwise the frame on screen stays as it is.
    virtual void EndFrame() = 0;
    // True once after the window lost what it showed (uncovered, resized):
    // the next frame is drawn and shown even if nothing in it changed.
    virtual bool TakeRedraw() { return false; }
    // Whether frames are drawn at all (headless without pixels skips drawing).
    virtual bool DrawsFrames() const = 0;
    // On-screen keyboard / text input for input fields.
    virtual void SetTextInput(bool) {}
    // Whether the player sees a window (false for headless and offscreen).
    virtual bool HasWindow() const { return false; }
    // Dots per inch of the screen (sizes given in centimetres use it).
    virtual float Dpi() const { return 96; }
    // The picture the desktop shows for the window (title bar, task bar).
    virtual void SetWindowIcon(const PixelImage&) {}
    // Runs frame() until it answers false. A browser must hand control back
    // to its page between frames, so the loop belongs to the back end.
    virtual void RunLoop(const std::function<bool()>& frame) {
        while (frame()) {
        }
    }
    // Corrects what the engine found out about the device (a browser knows
    // its own language, screen and model); false when there is nothing to add.
    virtual bool DescribeDevice(DeviceFacts&) const { return false; }
};

}  // namespace engine
