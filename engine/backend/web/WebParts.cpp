// What the browser build supplies to the App (see PlatformParts.h).
#include <emscripten.h>

#include <cstdio>

#include "engine/app/StartupNotice.h"
#include "engine/backend/PlatformParts.h"
#include "engine/backend/web/FetchHttpClient.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/WebBackends.h"
#include "engine/backend/web/WebPreferenceStore.h"
#include "engine/render/Renderer.h"

namespace engine {

std::unique_ptr<Backend> OpenWindowBackend(const std::string&, int, int) {
    return WebWindowBackend::Create();
}

std::unique_ptr<HeadlessBackend> OpenHeadlessBackend(int, int, bool) {
    return WebHeadlessBackend::Create();
}

// Headless runs in a page draw on its canvas (WebHeadlessBackend); one made
// by name draws nothing.
std::unique_ptr<Renderer> MakeOffscreenRenderer(int, int) {
    return nullptr;
}

std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<FetchHttpClient>();
}

std::unique_ptr<AudioDevice> MakeSoundOutput(const std::string& assetsRoot) {
    return std::make_unique<WebAudio>(assetsRoot);
}

std::unique_ptr<PreferenceStore> MakePreferenceStore(const std::string&) {
    return std::make_unique<WebPreferenceStore>();
}

void ShowStartupNotice(const std::string& title, const std::string& text, bool withWindow) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (withWindow) EM_ASM({ alert(UTF8ToString($0)); }, text.c_str());
}

}  // namespace engine
