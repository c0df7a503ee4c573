#pragma once
// The running game: one back end, the world, scenes, input, resources and the
// services every part of the game reaches (preferences, HTTP). Built once in
// main; game code reaches it through App::Current().
//
// One frame (RunFrame), in order:
//   scene switch -> clock -> HTTP pump and pre-update hooks -> input (keys,
//   pointer handlers) -> Start/Update -> tweens -> routines and delayed calls
//   -> LateUpdate -> draw -> end-of-frame routines -> free destroyed nodes
//   -> preferences written if changed.
// World.h gives the reasons for that order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/AppOptions.h"
#include "engine/backend/Backend.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/math/Affine2D.h"
#include "engine/node/World.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class HttpClient;
class PreferenceStore;
class HeadlessBackend;
class AudioDevice;
class SilentAudio;
class DeviceInfo;
class FrameRecorder;

class App {
  public:
    // Builds the back end the options ask for: headless (virtual clock;
    // offscreen pixels when a screenshot is wanted) or a window.
    // `assetsRoot` empty: Resources::FindRoot. Check Ok() afterwards.
    explicit App(AppOptions options, std::string assetsRoot = "");
    // Uses a back end made by the caller (tests inject input through a
    // HeadlessBackend).
    App(AppOptions options, std::unique_ptr<Backend> backend, std::string assetsRoot = "");
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The app being run, or nullptr.
    static App* Current();

    // The window icon's art under the assets root, and the icon at the size
    // desktops ask for; an empty image when the art cannot be read.
    static constexpr const char* WINDOW_ICON = "art/app/window_icon.svg";
    static constexpr int WINDOW_ICON_PIXELS = 64;
    static PixelImage WindowIcon(const Resources& resources);

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    const AppOptions& Options() const { return _options; }

    World& GetWorld() { return _world; }
    SceneManager& Scenes() { return _scenes; }
    Input& GetInput() { return _input; }
    EventSystem& Events() { return _events; }
    Resources& GetResources() { return *_resources; }
    Backend& GetBackend() { return *_backend; }
    // The headless back end when running headless, else nullptr.
    HeadlessBackend* Headless() const { return _headless; }

    // Services; null until set. The App pumps the HTTP client once per frame
    // and saves the preferences at the end of every frame (a no-op without
    // changes), so a change made in a frame survives the app being killed
    // after it.
    PreferenceStore* Prefs() const { return _prefs.get(); }
    void SetPrefs(std::unique_ptr<PreferenceStore> prefs);
    HttpClient* Http() const { return _http.get(); }
    void SetHttp(std::unique_ptr<HttpClient> http);
    // Sound: SDL_mixer with a window (silent when the machine has no sound
    // device), the recording silent device when headless.
    AudioDevice& Audio() { return *_audio; }
    void SetAudio(std::unique_ptr<AudioDevice> audio);
    // The silent device when that is what plays (tests read what was played).
    SilentAudio* Silent() const;
    // Unique id, model, system, language, screen of this machine.
    DeviceInfo& Device() { return *_device; }
    // The data folder in use (created at start), empty if unavailable.
    const std::string& DataFolder() const { return _dataFolder; }

    // Window pixels <-> world units. The 1136 x 640 layout is fitted whole
    // into the window and centred (letterboxed).
    Affine2D WorldToScreen() const;
    Affine2D ScreenToWorld() const { return WorldToScreen().Inverse(); }
    // Width / height of the window or offscreen surface.
    float Aspect() const;
    // Dots per inch of the screen.
    float ScreenDpi() const { return _backend ? _backend->Dpi() : 96; }

    // Focus changes (true = gained), for purchases and timers that resume.
    void OnFocus(std::function<void(bool)> handler) {
        _focusHandlers.push_back(std::move(handler));
    }

    void RunFrame();
    // Runs frames for this much game time (as fast as the back end allows).
    void RunFor(double seconds);
    // Frames until Quit() or the window closes, or --run-for is used up;
    // then writes --screenshot. Returns the exit code.
    int Run();
    void Quit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    // Draws the current state and writes it as PNG (offscreen or window).
    bool SaveScreenshot(const std::string& path);
    // Draws the tree now, without presenting.
    void Draw();

  private:
    // After a failed save the next try waits this long (real time).
    static constexpr double PREFS_RETRY_SECONDS = 1;

    void Init();
    void HandleEvents();
    // Records the frame, and draws it through to the renderer only if it
    // differs from the one on screen; true when it did.
    bool DrawIfChanged();
    void DrawInto(Renderer& renderer);
    Pace Pacing() const;
    FrameFacts Facts(bool presented) const;
    void FlushPrefs();

    AppOptions _options;
    std::string _error;
    std::unique_ptr<Backend> _backend;
    HeadlessBackend* _headless = nullptr;
    std::unique_ptr<Resources> _resources;
    std::unique_ptr<PreferenceStore> _prefs;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<AudioDevice> _audio;
    std::unique_ptr<DeviceInfo> _device;
    std::string _dataFolder;
    std::string _logPath;    // the log file this app opened, if any
    std::string _logBefore;  // the one open before, reopened when we go
    World _world;
    SceneManager _scenes{_world};
    Input _input;
    EventSystem _events;
    std::vector<InputEvent> _pending;
    std::vector<std::function<void(bool)>> _focusHandlers;
    bool _quit = false;
    Ticks _prefsRetryAt = 0;
    std::unique_ptr<FrameRecorder> _recorder;
    bool _inputThisFrame = false;
    std::optional<Ticks> _lastInputAt;  // real ticks
};

}  // namespace engine
