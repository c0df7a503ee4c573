#pragma once
// The pieces each platform build supplies, picked when linking: the
// desktop's live in backend/sdl, the browser's in backend/web. The App and the
// game ask for them here and never name a platform.
#include <memory>
#include <string>

namespace engine {

class Backend;
class HeadlessBackend;
class HttpClient;
class AudioDevice;
class PreferenceStore;
class Renderer;

// A window for the player; nullptr when none can be opened.
std::unique_ptr<Backend> OpenWindowBackend(const std::string& title, int width, int height);
// The virtual-clock back end (tests, tools, automation).
std::unique_ptr<HeadlessBackend> OpenHeadlessBackend(int width, int height, bool pixels);
// Pixels drawn without a display, for headless screenshots; nullptr where
// the platform has none.
std::unique_ptr<Renderer> MakeOffscreenRenderer(int width, int height);
// The HTTP channel: libcurl on the desktop, fetch in the browser.
std::unique_ptr<HttpClient> MakeHttpClient();
// Sound output for a player (silent where there is no device).
std::unique_ptr<AudioDevice> MakeSoundOutput(const std::string& assetsRoot);
// Preferences kept across runs: a file in the data folder, or the browser's
// storage.
std::unique_ptr<PreferenceStore> MakePreferenceStore(const std::string& dataFolder);

}  // namespace engine
