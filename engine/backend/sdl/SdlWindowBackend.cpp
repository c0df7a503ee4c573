/*
 * Runs the engine in an SDL window: it opens the window and its renderer, turns SDL events into
 * InputEvents and paces the frames. SetNextFrameDue stores how long the next BeginFrame may sleep,
 * and BeginFrame returns the time that passed, with a cap. PollEvents also notes when the window
 * needs repainting, which TakeRedraw reports once. The SDL handles live in Impl, whose destructor
 * releases them in the right order.
 */
#include "engine/backend/sdl/SdlWindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/backend/sdl/QuietDrivers.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Several keys can share one engine key: Android's back button acts as Escape, the keypad's Enter
// as Enter, and both Shift keys as Shift. Keys without an entry become Key::Unknown and are still
// sent on as events.
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_w:
            return Key::W;
        case SDLK_a:
            return Key::A;
        case SDLK_s:
            return Key::S;
        case SDLK_d:
            return Key::D;
        case SDLK_b:
            return Key::B;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        default:
            return Key::Unknown;
    }
}

}  // namespace

struct SdlWindowBackend::Impl {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    // Performance counter reading at the start of the last frame; 0 means no frame has run yet.
    Uint64 last = 0;
    Ticks due = TICKS_PER_FRAME;  // after the start of the last frame
    // Starts true so that the first frame is shown.
    bool redraw = true;
    ~Impl() {
        // The renderer draws on the window, so it has to be destroyed before it.
        renderer.reset();
        if (window) SDL_DestroyWindow(window);
    }
};

SdlWindowBackend::SdlWindowBackend(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SdlWindowBackend::~SdlWindowBackend() = default;

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Create(const std::string& title, int width,
                                                           int height) {
    // Comes before SDL starts, so that messages from the start itself reach the log too.
    RouteDriverMessagesToLog();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError("video start failed: ", SDL_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        LogError("window failed: ", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, MIN_WIDTH, MIN_HEIGHT);
    impl->renderer = SdlRenderer::CreateForWindow(impl->window);
    // Impl's destructor closes the window that was already opened.
    if (!impl->renderer) return nullptr;
    // SDL2 can start with text input switched on; it stays off until SetTextInput asks for it.
    SDL_StopTextInput();
    return std::unique_ptr<SdlWindowBackend>(new SdlWindowBackend(std::move(impl)));
}

void SdlWindowBackend::SetWindowIcon(const PixelImage& icon) {
    if (icon.width <= 0 || icon.height <= 0) return;
    // SDL copies the pixels, so the surface may wrap the image's bytes.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                           icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LogWarning("window icon: ", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(_impl->window, surface);
    SDL_FreeSurface(surface);
}

void SdlWindowBackend::MinimumSize(int& width, int& height) const {
    SDL_GetWindowMinimumSize(_impl->window, &width, &height);
}

Renderer& SdlWindowBackend::GetRenderer() {
    return *_impl->renderer;
}

void SdlWindowBackend::PollEvents(std::vector<InputEvent>& out) {
    // Mouse positions come in window points; the renderer may have more pixels.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_impl->window, &ww, &wh);
    Vec2 px = _impl->renderer->OutputSize();
    // Scale from window points to pixels: a window 800 points wide with 1600 pixels gives kx = 2,
    // so a click at x = 100 is reported at 200. The max avoids dividing by zero.
    float kx = px.x / std::max(ww, 1), ky = px.y / std::max(wh, 1);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({InputType::Quit, {}, 0, Key::Unknown, {}});
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    out.push_back(InputEvent::PointerDown({e.button.x * kx, e.button.y * ky}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    out.push_back(InputEvent::PointerUp({e.button.x * kx, e.button.y * ky}));
                break;
            case SDL_MOUSEMOTION:
                out.push_back(InputEvent::PointerMove({e.motion.x * kx, e.motion.y * ky}));
                break;
            case SDL_KEYDOWN:
                // Key repeats are dropped, so holding a key gives one KeyDown; repeated characters
                // still arrive as text events.
                if (!e.key.repeat) out.push_back(InputEvent::KeyDown(MapKey(e.key.keysym.sym)));
                break;
            case SDL_KEYUP:
                out.push_back(InputEvent::KeyUp(MapKey(e.key.keysym.sym)));
                break;
            case SDL_TEXTINPUT:
                out.push_back(InputEvent::Text(e.text.text));
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    out.push_back({InputType::FocusGained, {}, 0, Key::Unknown, {}});
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    out.push_back({InputType::FocusLost, {}, 0, Key::Unknown, {}});
                // These events mean the picture may be lost or the wrong size, so the next frame
                // must be shown even if nothing in it changed.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    _impl->redraw = true;
                break;
            default:
                break;
        }
    }
}

Ticks SdlWindowBackend::BeginFrame() {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 frame = freq / 60;
    Uint64 now = SDL_GetPerformanceCounter();
    // Pretends the first frame began 1/60 s after an earlier one, so its elapsed time is one frame
    // and not the whole counter value.
    if (_impl->last == 0) _impl->last = now - frame;
    // Converts the due time from engine ticks to counter units, multiplying first to keep the
    // fraction.
    const Uint64 due = static_cast<Uint64>(_impl->due) * freq / TICKS_PER_SECOND;
    auto msUntil = [&](Uint64 at) {
        const Uint64 passed = now - _impl->last;
        // Rounded up: waking a little late is fine, early means another wait.
        return passed >= at ? 0 : static_cast<int>(((at - passed) * 1000 + freq - 1) / freq);
    };
    // Sleep until the due time; input ends the sleep early (it stays queued
    // for PollEvents), but frames never come closer than 1/60 s. No spinning.
    if (int ms = msUntil(due); ms > 0) {
        SDL_WaitEventTimeout(nullptr, ms);
        now = SDL_GetPerformanceCounter();
    }
    // Needed when input ended the first wait early or the due time was under one frame; now was
    // read again, so only the remainder is slept.
    if (int ms = msUntil(frame); ms > 0) {
        SDL_Delay(static_cast<Uint32>(ms));
        now = SDL_GetPerformanceCounter();
    }
    Uint64 elapsed = now - _impl->last;
    _impl->last = now;
    // A stall (window dragged, debugger) counts as at most 0.1 s, or the
    // idle wait asked for, so timers do not fire in a burst.
    Ticks ticks = static_cast<Ticks>(elapsed * TICKS_PER_SECOND / freq);
    // With a due time of one frame the second value is 1/30 s, so the 0.1 s limit applies; after a
    // 2 s idle wait the limit is 2 s plus one frame, and the wait counts in full.
    return std::min<Ticks>(ticks,
                           std::max<Ticks>(TICKS_PER_SECOND / 10, _impl->due + TICKS_PER_FRAME));
}

void SdlWindowBackend::SetNextFrameDue(Ticks afterStart) {
    // BeginFrame casts this to an unsigned type, where a negative value would turn into an
    // enormous wait.
    _impl->due = std::max<Ticks>(afterStart, 0);
}

bool SdlWindowBackend::TakeRedraw() {
    // Reads and clears the flag in one step, so each request leads to one forced redraw.
    return std::exchange(_impl->redraw, false);
}

float SdlWindowBackend::Dpi() const {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(_impl->window);
    // A display index below zero, a failed query or a zero reading leads to the default below.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        return ddpi;
    return 96;  // what desktops assume when the display does not say
}

void SdlWindowBackend::EndFrame() {
    // May block until the screen refreshes, since the accelerated renderer is created with vsync.
    _impl->renderer->Present();
}

void SdlWindowBackend::SetTextInput(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace engine
