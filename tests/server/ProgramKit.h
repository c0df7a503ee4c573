#pragma once
// What the tests that drive the real server program over HTTP share: where
// the program is, and the game's form body for a request.

#include <zlib.h>

#include <optional>
#include <string>

#include "common/wire/Requests.h"

namespace quill::server {

inline std::string Program() {
    return std::string(QUILL_BUILD_DIR) + "/bin/quillmoor-server";
}

// "params=" and the base64 text, with the three characters of base64 that a
// form would misread escaped.
inline std::string FormOfEncoded(const std::string& base64) {
    std::string out = "params=";
    for (char c : base64) {
        if (c == '+')
            out += "%2B";
        else if (c == '/')
            out += "%2F";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

// The text of one whole gzip stream; nullopt when it is not one.
inline std::optional<std::string> Gunzip(const std::string& packed) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END || z.avail_in != 0) return std::nullopt;
    return out;
}

inline std::string FormOf(const api::ApiRequest& r) {
    return FormOfEncoded(r.Params());
}

}  // namespace quill::server
