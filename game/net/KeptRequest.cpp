/*
 * Stores one request as a JSON object with a path and a body, and rebuilds it from that file. The
 * methods share no state beyond the file, so another object with the same folder and file name
 * sees the same request. Keeping a request replaces the one before it.
 */
#include "game/net/KeptRequest.h"

#include <filesystem>

#include "common/records/JsonRecord.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"

namespace quill {

std::string KeptRequest::Path() const {
    return _folder.empty() ? std::string() : engine::DataFolder::Join(_folder, _fileName);
}

bool KeptRequest::Keep(const api::ApiRequest& request) const {
    if (_folder.empty()) return false;
    OrderedJson file = OrderedJson::object();
    file["path"] = request.path;
    file["body"] = request.body;
    std::string error;
    if (!engine::AtomicFile::Write(Path(), file.dump(), error)) {
        engine::LogError(_owner, ": could not keep the report: ", error);
        return false;
    }
    return true;
}

std::optional<api::ApiRequest> KeptRequest::Load() const {
    if (_folder.empty()) return std::nullopt;
    std::string bytes, error;
    if (engine::AtomicFile::Read(Path(), bytes, error) != engine::AtomicFile::ReadResult::Ok)
        return std::nullopt;
    // With exceptions turned off, broken text comes back as a discarded value instead of throwing.
    OrderedJson file = OrderedJson::parse(bytes, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return std::nullopt;
    auto path = file.find("path");
    auto body = file.find("body");
    // Both fields are checked for presence and type first, because get would throw on a path that
    // is not a string.
    if (path == file.end() || !path->is_string() || body == file.end() || !body->is_object())
        return std::nullopt;
    api::ApiRequest request;
    request.path = path->get<std::string>();
    request.body = *body;
    return request;
}

void KeptRequest::Clear() const {
    if (_folder.empty()) return;
    std::error_code ec;
    // The error code form does not throw, and a file that is already gone is no error, so clearing
    // twice is harmless.
    std::filesystem::remove(Path(), ec);
}

}  // namespace quill
