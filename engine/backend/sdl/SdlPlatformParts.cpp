/*
 * Supplies the desktop side of PlatformParts.h: each function builds one SDL, libcurl or
 * file-based class and hands ownership to the caller. Callers see only the declared types, so
 * another platform can link its own definitions instead.
 */
#include "engine/audio/SdlMixerAudio.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/backend/PlatformParts.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlWindowBackend.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/FilePreferenceStore.h"

namespace engine {

std::unique_ptr<Backend> OpenWindowBackend(const std::string& title, int width, int height) {
    // A nullptr from Create passes straight through, so the caller has to check for it.
    return SdlWindowBackend::Create(title, width, height);
}

std::unique_ptr<HeadlessBackend> OpenHeadlessBackend(int width, int height, bool pixels) {
    return std::make_unique<HeadlessBackend>(width, height, pixels);
}

std::unique_ptr<Renderer> MakeOffscreenRenderer(int width, int height) {
    return SdlRenderer::CreateOffscreen(width, height);
}

std::unique_ptr<HttpClient> MakeHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

std::unique_ptr<AudioDevice> MakeSoundOutput(const std::string& assetsRoot) {
    return std::make_unique<SdlMixerAudio>(assetsRoot);
}

std::unique_ptr<PreferenceStore> MakePreferenceStore(const std::string& dataFolder) {
    // The store gets a full file path, built here from the folder.
    return std::make_unique<FilePreferenceStore>(
        DataFolder::Join(dataFolder, FilePreferenceStore::FILE_NAME));
}

}  // namespace engine
