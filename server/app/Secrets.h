#pragma once
// The server's view of the secrets file; the format itself is shared with the
// game's desktop services (common/devformats/DevSecrets.h).

#include <string>

#include "common/devformats/DevSecrets.h"
#include "server/core/Status.h"

namespace quill::server {

using Secrets = DevSecrets;

class SecretsFile {
  public:
    static Result<Secrets> Load(const std::string& path);
    // Writes a fresh development file: random 32-byte HMAC key, RSA-2048 pair.
    // Refuses to overwrite an existing file.
    static Status MakeDev(const std::string& path);
};

}  // namespace quill::server
