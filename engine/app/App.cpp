/*
 * Builds the program's services around one back end, windowed or headless, and drives them frame
 * by frame until quit. Both constructors end in Init(), which sets up log, preferences, HTTP,
 * audio and device facts; without a back end it sets up just silent audio and a device, and Run()
 * reports the error and returns 1. RunFrame() takes a frame from scene changes, network and input
 * through the world's updates to drawing and saving, and the back end's loop or RunFor() repeats
 * it. The destructor takes the scene tree down before the services.
 */
#include "engine/app/App.h"

#include <algorithm>

#include "engine/audio/SilentAudio.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/backend/PlatformParts.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceInfo.h"
#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/FrameRecorder.h"
#include "engine/render/RenderContext.h"
#include "engine/resource/SvgRasterizer.h"

namespace engine {
namespace {

// Returns a reference so that Init() and the destructor can assign the pointer. The App
// initialised last is the current one.
App*& CurrentApp() {
    static App* app = nullptr;
    return app;
}

}  // namespace

App* App::Current() {
    return CurrentApp();
}

// A failure is logged and gives an empty image, so startup goes on without an icon. The scale
// comes from the width alone: for a target of 64 pixels, a picture 128 wide is drawn at 0.5.
PixelImage App::WindowIcon(const Resources& resources) {
    const std::string path = resources.PathOf(WINDOW_ICON);
    Vec2 size;
    std::string error;
    if (!SvgRasterizer::ReadSize(path, size, error) || size.x <= 0) {
        LogWarning("window icon: ", error);
        return {};
    }
    PixelImage icon;
    if (!SvgRasterizer::Rasterize(path, WINDOW_ICON_PIXELS / size.x, icon, size, error)) {
        LogWarning("window icon: ", error);
        return {};
    }
    return icon;
}

App::App(AppOptions options, std::string assetsRoot) : _options(std::move(options)) {
    if (_options.headless) {
        auto h = OpenHeadlessBackend(_options.width, _options.height, !_options.screenshot.empty());
        // _headless is a second, non-owning view of the back end, taken before ownership moves
        // into _backend.
        _headless = h.get();
        _backend = std::move(h);
    } else {
        _backend = OpenWindowBackend("Quillmoor", _options.width, _options.height);
        if (!_backend) _error = "no window could be opened (try --headless)";
    }
    // Made even when no back end opened, because Init() asks for its root in that case too.
    _resources =
        std::make_unique<Resources>(assetsRoot.empty() ? Resources::FindRoot(nullptr) : assetsRoot,
                                    _backend && _backend->DrawsFrames());
    Init();
}

App::App(AppOptions options, std::unique_ptr<Backend> backend, std::string assetsRoot)
    : _options(std::move(options)), _backend(std::move(backend)) {
    // Becomes null when the given back end is of another kind or is itself null.
    _headless = dynamic_cast<HeadlessBackend*>(_backend.get());
    _resources =
        std::make_unique<Resources>(assetsRoot.empty() ? Resources::FindRoot(nullptr) : assetsRoot,
                                    _backend && _backend->DrawsFrames());
    Init();
}

void App::Init() {
    CurrentApp() = this;
    if (_options.seed) Random::Shared().Seed(*_options.seed);
    if (!_backend) {
        if (_error.empty()) _error = "no back end";
        // Still answer every service, so callers need not check Ok() first.
        _audio = std::make_unique<SilentAudio>(_resources->Root());
        _device = std::make_unique<DeviceInfo>("");
        return;
    }
    // Sharp pictures: rasterise at the pixels one layout unit covers.
    _recorder = std::make_unique<FrameRecorder>(_backend->GetRenderer());
    // The smaller ratio wins, so the whole layout fits: an output twice the reference width but
    // only its height gives a scale of 1.
    Vec2 px = _backend->GetRenderer().OutputSize();
    float scale = std::min(px.x / REFERENCE_WIDTH, px.y / REFERENCE_HEIGHT);
    // An output without size gives 0, and the raster scale is then left as it was.
    if (scale > 0) _resources->SetRasterScale(scale);
    _world.SetViewSize({REFERENCE_WIDTH, REFERENCE_HEIGHT});
    if (_backend->HasWindow()) _backend->SetWindowIcon(WindowIcon(*_resources));

    // Settled before the log, the preferences and the device, which all depend on this folder.
    _dataFolder = DataFolder::Resolve(_options.dataDir);
    std::string error;
    if (!_dataFolder.empty() && DataFolder::Ensure(_dataFolder, error)) {
        // Remembered before opening ours, so the destructor can go back to the earlier log.
        _logBefore = Log::Path();
        if (Log::Open(DataFolder::Join(_dataFolder, "quillmoor.log"))) _logPath = Log::Path();
        _prefs = MakePreferenceStore(_dataFolder);
    } else {
        LogWarning("no data folder (", error, "); preferences will not be kept");
        // Cleared so that DeviceInfo below gets no folder; _prefs stays null, and FlushPrefs()
        // then does nothing.
        _dataFolder.clear();
    }
    _http = MakeHttpClient();

    if (_options.headless || !_backend->HasWindow()) {
        auto silent = std::make_unique<SilentAudio>(_resources->Root());
        // Recorded plays carry the real time of the run's clock.
        silent->SetClock([this] { return _world.GetClock().RealTime(); });
        _audio = std::move(silent);
    } else {
        _audio = MakeSoundOutput(_resources->Root());
    }
    _device = std::make_unique<DeviceInfo>(_dataFolder);
    _device->SetScreenSize(static_cast<int>(px.x), static_cast<int>(px.y));
    DeviceFacts facts = _device->Facts();
    // The back end may amend a copy of the facts, which replaces the device's own only when it
    // reports true.
    if (_backend->DescribeDevice(facts)) _device->Override(facts);
}

void App::SetAudio(std::unique_ptr<AudioDevice> audio) {
    // Null is ignored so that there is still an audio device. SetPrefs() and SetHttp() do accept
    // null, which FlushPrefs() and RunFrame() test for.
    if (audio) _audio = std::move(audio);
}

SilentAudio* App::Silent() const {
    return dynamic_cast<SilentAudio*>(_audio.get());
}

App::~App() {
    // The tree goes before the services its components may still call.
    _world.SceneLayer().NotifyDestroyTree();
    _world.ServiceLayer().NotifyDestroyTree();
    // A newer App may have taken the place; its pointer must survive this one's end.
    if (CurrentApp() == this) CurrentApp() = nullptr;
    // Our log file lives in our data folder, which may go with us.
    if (!_logPath.empty() && Log::Path() == _logPath) {
        Log::Close();
        if (!_logBefore.empty()) Log::Open(_logBefore);
    }
}

void App::SetPrefs(std::unique_ptr<PreferenceStore> prefs) {
    _prefs = std::move(prefs);
}
void App::SetHttp(std::unique_ptr<HttpClient> http) {
    _http = std::move(http);
}

// The world's origin lands in the middle of the output, and the scale is the same on both axes. At
// scale 2, the world point (0, 10) lies 20 pixels above the centre. Without a back end the
// reference size stands in, giving scale 1.
Affine2D App::WorldToScreen() const {
    Vec2 px =
        _backend ? _backend->GetRenderer().OutputSize() : Vec2{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    float s = std::min(px.x / REFERENCE_WIDTH, px.y / REFERENCE_HEIGHT);
    // y flips: world y grows up, pixels grow down.
    return {s, 0, 0, -s, px.x / 2, px.y / 2};
}

float App::Aspect() const {
    Vec2 px =
        _backend ? _backend->GetRenderer().OutputSize() : Vec2{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    // An output of no height gives 1 rather than a division by zero.
    return px.y > 0 ? px.x / px.y : 1;
}

void App::HandleEvents() {
    _input.BeginFrame();
    _pending.clear();
    _backend->PollEvents(_pending);
    _inputThisFrame = !_pending.empty();
    // Real ticks, not game ticks, so the time since input keeps counting while the game is paused.
    if (_inputThisFrame) _lastInputAt = _world.GetClock().RealTicks();
    // Taken once, so all events of this batch are mapped alike.
    Affine2D toWorld = ScreenToWorld();
    for (const InputEvent& e : _pending) {
        _input.Feed(e, toWorld.Apply(e.position));
        switch (e.type) {
            case InputType::Quit:
                // Only sets the flag: the remaining events and the rest of this frame still run.
                _quit = true;
                break;
            case InputType::FocusGained:
            case InputType::FocusLost:
                for (auto& h : _focusHandlers) h(e.type == InputType::FocusGained);
                break;
            default:
                _events.Process(e, _world.Root(), toWorld);
                break;
        }
    }
}

void App::RunFrame() {
    if (!_backend) return;
    // A pending scene change is applied before the clock moves on, so the new scene gets this
    // whole frame.
    _scenes.ApplyPending();
    _world.BeginFrame(_backend->BeginFrame());
    if (_http) _http->Pump();
    _world.RunPreUpdate();
    // Input is handled before the tree's update, so components see it in the same frame.
    HandleEvents();
    _world.UpdateTree();
    _world.StepTweens();
    _world.RunRoutines();
    _world.LateUpdateTree();
    // False for a back end that draws nothing and for an unchanged picture; EndFrame() is then
    // skipped.
    const bool presented = _backend->DrawsFrames() && DrawIfChanged();
    _world.RunEndOfFrame();
    // Comes after drawing and the end-of-frame step, so objects destroyed during the frame remain
    // allocated until both are done.
    _world.FreeDestroyed();
    FlushPrefs();
    if (presented) _backend->EndFrame();
    // Asked last, so that the facts include the work this frame has left behind.
    _backend->SetNextFrameDue(NextFrameIn(Facts(presented), Pacing()));
}

Pace App::Pacing() const {
    return _backend && _backend->HasWindow() ? Pace::Window : Pace::Headless;
}

FrameFacts App::Facts(bool presented) const {
    FrameFacts f = _world.TimeFacts();
    f.input = _inputThisFrame;
    // Before the first input there is nothing to measure from, and the value from TimeFacts() is
    // kept.
    f.sinceInput = _lastInputAt
                       ? Clock::TicksToSeconds(_world.GetClock().RealTicks() - *_lastInputAt)
                       : f.sinceInput;
    f.scenePending = !_scenes.PendingName().empty();
    f.presented = presented;
    // Skipped frames only line up with frame-by-frame ones at the normal speed.
    if (Pacing() == Pace::Headless && _world.GetClock().TimeScale() != 1)
        f.routinesNextFrame = true;
    return f;
}

// Walks the tree once to see whether the picture changed, and a second time only if it did.
// Drawing code therefore runs twice in a changed frame and should not alter state that it draws
// from.
bool App::DrawIfChanged() {
    _recorder->Begin(false);
    DrawInto(*_recorder);
    // Must come before Changed(), so that a requested redraw counts in this frame's decision.
    if (_backend->TakeRedraw()) _recorder->Forget();
    if (!_recorder->Changed()) return false;
    _recorder->Begin(true);
    DrawInto(*_recorder);
    _recorder->Shown();
    return true;
}

void App::FlushPrefs() {
    if (!_prefs) return;
    const Ticks now = _world.GetClock().RealTicks();
    // After a success the retry time is 0, so the next frame calls Save() again; after a failure
    // calls wait until the time set below.
    if (now < _prefsRetryAt) return;
    // A full or read-only disk is not retried every frame: once a second is
    // enough, and the store logs the failure once.
    _prefsRetryAt = _prefs->Save() ? 0 : now + Clock::SecondsToTicks(PREFS_RETRY_SECONDS);
}

// Draws straight to the renderer whether or not anything changed, which SaveScreenshot() relies
// on.
void App::Draw() {
    DrawInto(_backend->GetRenderer());
    // What is on the surface now is not the frame the recorder last played.
    if (_recorder) _recorder->Forget();
}

// Takes any Renderer, so the recorder and the real surface receive the same drawing. The clip is
// centred on the origin because WorldToScreen() puts the origin in the middle.
void App::DrawInto(Renderer& r) {
    r.Clear(Color::Black());
    Affine2D view = WorldToScreen();
    RenderContext ctx(r, view);
    // Letterbox: nothing is drawn outside the layout rectangle.
    ctx.PushClip({-REFERENCE_WIDTH / 2, -REFERENCE_HEIGHT / 2, REFERENCE_WIDTH, REFERENCE_HEIGHT});
    DrawTree(_world.Root(), ctx);
    ctx.PopClip();
}

void App::RunFor(double seconds) {
    // The end is set in game time, so a slowed game takes longer in real time. Zero or negative
    // seconds run no frame.
    Ticks end = _world.GetClock().GameTicks() + Clock::SecondsToTicks(seconds);
    while (!_quit && _world.GetClock().GameTicks() < end) {
        Ticks before = _world.GetClock().RealTicks();
        RunFrame();
        // A paused game (time scale 0) would never get there.
        if (_world.GetClock().TimeScale() == 0 && _world.GetClock().RealTicks() - before > 0 &&
            _world.GetClock().RealTicks() > end + 10 * TICKS_PER_SECOND)
            break;
    }
}

int App::Run() {
    if (!Ok()) {
        LogError(_error);
        return 1;
    }
    if (_options.runFor) {
        RunFor(*_options.runFor);
    } else {
        _backend->RunLoop([this] {
            // Tested before the frame, so a quit raised during one takes effect at the next call.
            if (_quit) return false;
            RunFrame();
            return true;
        });
    }
    // Taken after the run has ended, showing its final state; a failed save makes the exit code 1.
    if (!_options.screenshot.empty() && !SaveScreenshot(_options.screenshot)) return 1;
    return 0;
}

bool App::SaveScreenshot(const std::string& path) {
    if (!_backend->DrawsFrames()) {
        LogError("this run draws nothing to save");
        return false;
    }
    // Drawn afresh just before reading the pixels, since the last frame may have been skipped as
    // unchanged.
    Draw();
    return SavePng(_backend->GetRenderer().ReadPixels(), path);
}

}  // namespace engine
