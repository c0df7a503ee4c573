#include "engine/backend/web/WebBackends.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

std::unique_ptr<WebWindowBackend> WebWindowBackend::Create() {
    auto b = std::unique_ptr<WebWindowBackend>(new WebWindowBackend());
    int w = 0, h = 0;
    b->_page.FitCanvas(w, h);
    b->_renderer = WebGlRenderer::Create(WebPage::CANVAS);
    if (!b->_renderer) return nullptr;
    b->_renderer->Resize(w, h);
    return b;
}

void WebWindowBackend::PollEvents(std::vector<InputEvent>& out) {
    _page.TakeEvents(out);
}

Ticks WebWindowBackend::BeginFrame() {
    int w = 0, h = 0;
    if (_page.FitCanvas(w, h)) _renderer->Resize(w, h);
    const double now = emscripten_get_now();
    if (_lastMs == 0) _lastMs = now - 1000.0 / 60;
    const double elapsed = now - _lastMs;
    _lastMs = now;
    // A tab in the background gets no frames; coming back counts as at most
    // 0.1 s so timers do not fire in a burst (as the desktop window does).
    Ticks ticks = static_cast<Ticks>(elapsed * TICKS_PER_SECOND / 1000);
    return std::clamp<Ticks>(ticks, 1, TICKS_PER_SECOND / 10);
}

void WebWindowBackend::RunLoop(const std::function<bool()>& frame) {
    WebPage::RunLoop([frame] {
        const double start = emscripten_get_now();
        const bool more = frame();
        WebPage::CountFrame(emscripten_get_now() - start);
        return more;
    });
}

std::unique_ptr<WebHeadlessBackend> WebHeadlessBackend::Create() {
    int w = 0, h = 0;
    WebPage probe;
    probe.FitCanvas(w, h);
    auto gl = WebGlRenderer::Create(WebPage::CANVAS);
    if (!gl) return nullptr;
    gl->Resize(w, h);
    WebGlRenderer* raw = gl.get();
    return std::unique_ptr<WebHeadlessBackend>(new WebHeadlessBackend(std::move(gl), raw));
}

void WebHeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    HeadlessBackend::PollEvents(out);
    _page.TakeEvents(out);
}

void WebHeadlessBackend::RunLoop(const std::function<bool()>& frame) {
    // Virtual frames back to back, then the page gets its turn (fetch
    // answers, input, painting).
    WebPage::RunLoop([frame] {
        const double start = emscripten_get_now();
        double now = start;
        do {
            const bool more = frame();
            const double after = emscripten_get_now();
            WebPage::CountFrame(after - now);
            now = after;
            if (!more) return false;
        } while (now - start < BUDGET_MS);
        return true;
    });
}

}  // namespace engine
