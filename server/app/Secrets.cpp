/*
 * Wraps DevSecretsFile for the server: a success is passed on, and a failure pairs the shared
 * code's message with a Status code chosen from its fault.
 */
#include "server/app/Secrets.h"

namespace quill::server {
namespace {

Code CodeOf(DevSecretsFile::Fault fault) {
    switch (fault) {
        case DevSecretsFile::Fault::Missing:
            return Code::NotFound;
        case DevSecretsFile::Fault::Malformed:
            return Code::BadRequest;
        case DevSecretsFile::Fault::Exists:
            return Code::Conflict;
        // Faults without a code of their own count as internal errors.
        default:
            return Code::Internal;
    }
}

}  // namespace

Result<Secrets> SecretsFile::Load(const std::string& path) {
    DevSecretsFile::Fault fault;
    auto loaded = DevSecretsFile::Load(path, &fault);
    // `fault` is read on failure only; after a success it is ignored.
    if (!loaded) return Status(CodeOf(fault), loaded.Error());
    return std::move(loaded).Value();
}

Status SecretsFile::MakeDev(const std::string& path) {
    DevSecretsFile::Fault fault;
    auto made = DevSecretsFile::MakeDev(path, &fault);
    if (!made) return Status(CodeOf(fault), made.Error());
    return Status::Ok();
}

}  // namespace quill::server
