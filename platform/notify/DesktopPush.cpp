/*
 * Hands one token to its subscriber: subscribing takes the token from memory, from the file or
 * freshly made, then posts it to the handler.
 */
#include "platform/notify/DesktopPush.h"

#include "common/util/Crypto.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"

namespace quill::platform {

std::string DesktopPush::Token() {
    if (!_token.empty()) return _token;
    std::string path = _ctx.PathOf(FILE_NAME), bytes, error;
    if (engine::AtomicFile::Read(path, bytes, error) == engine::AtomicFile::ReadResult::Ok) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
        // Fewer than 16 characters after trimming counts as no token, so an emptied file gets a
        // new one.
        if (bytes.size() >= 16) return _token = bytes;
    }
    _token = "desktop:" + RandomHex(32);
    // A failed write is only logged: _token still serves this run, but a later run may make
    // another.
    if (!engine::AtomicFile::Write(path, _token + "\n", error))
        engine::LogWarning("Push token not kept: ", error);
    return _token;
}

void DesktopPush::OnTokenReceived(std::function<void(const std::string&)> handler) {
    if (!handler) {
        _handler.reset();
        return;
    }
    // Owned by the subscription: a later subscription drops this delivery.
    _handler = std::make_shared<std::function<void(const std::string&)>>(std::move(handler));
    std::weak_ptr<std::function<void(const std::string&)>> weak = _handler;
    std::string token = Token();
    _ctx.Post(
        0,
        [weak, token] {
            if (auto h = weak.lock()) (*h)(token);
        },
        _handler);
}

}  // namespace quill::platform
