/*
 * Chooses the renderer for a run without a window and hands over injected input, oldest event
 * first.
 */
#include "engine/backend/HeadlessBackend.h"

#include "engine/backend/PlatformParts.h"
#include "engine/log/Log.h"
#include "engine/render/NullRenderer.h"

namespace engine {

HeadlessBackend::HeadlessBackend(int width, int height, bool pixels) : _pixels(pixels) {
    if (pixels) {
        _renderer = MakeOffscreenRenderer(width, height);
        if (!_renderer) {
            LogWarning("offscreen drawing unavailable; headless run without pixels");
            // Cleared so that DrawsFrames reports what is really there; the NullRenderer below
            // then fills in, keeping GetRenderer's dereference valid.
            _pixels = false;
        }
    }
    if (!_renderer) _renderer = std::make_unique<NullRenderer>(Vec2{float(width), float(height)});
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    while (!_queue.empty()) {
        out.push_back(std::move(_queue.front()));
        _queue.pop_front();
    }
}

}  // namespace engine
