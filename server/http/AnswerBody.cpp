/*
 * Puts a body on an answer, gzipped where that pays. SetAnswerBody asks for the type, the size and
 * the client's Accept-Encoding in turn, then Gzip runs the text through a Deflater owned by the
 * calling thread. When compression fails, the plain body goes out instead.
 */
#include "server/http/AnswerBody.h"

#include <zlib.h>

#include <cctype>
#include <memory>

namespace quill::server {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool RefusedByQuality(std::string_view params) {
    while (!params.empty()) {
        size_t semi = params.find(';');
        std::string_view p = Trim(params.substr(0, semi));
        params = semi == std::string_view::npos ? std::string_view{} : params.substr(semi + 1);
        if (p.size() < 2 || (p[0] != 'q' && p[0] != 'Q') || p[1] != '=') continue;
        std::string_view q = Trim(p.substr(2));
        // "0.5" passes this test and is then let through by its 5; "1" is let through here.
        if (q.empty() || q[0] != '0') return false;
        for (char c : q.substr(1))
            if (c != '.' && c != '0') return false;
        return true;
    }
    return false;
}

// Prefix tests, so "application/json; charset=utf-8" matches too.
bool CompressibleType(const std::string& type) {
    return type.rfind("text/", 0) == 0 || type.rfind("application/json", 0) == 0 ||
           type.rfind("image/svg+xml", 0) == 0;
}

// One deflate state per request thread: setting one up allocates about
// 256 KiB, more than compressing a login answer costs.
class Deflater {
  public:
    Deflater() {
        // 15 is the largest window (32 KiB); adding 16 makes zlib write a gzip header and trailer
        // instead of its own.
        _ok = deflateInit2(&_z, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (_ok) deflateEnd(&_z);
    }
    // zlib's state points back at its z_stream, and a copy would end the same state twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::optional<std::string> Run(std::string_view text) {
        if (!_ok || deflateReset(&_z) != Z_OK) return std::nullopt;
        // deflateBound is the worst case for this size, so one Z_FINISH call has room to end the
        // stream; any other outcome counts as failure.
        std::string out(deflateBound(&_z, static_cast<uLong>(text.size())), '\0');
        _z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        _z.avail_in = static_cast<uInt>(text.size());
        _z.next_out = reinterpret_cast<Bytef*>(out.data());
        _z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&_z, Z_FINISH) != Z_STREAM_END) return std::nullopt;
        out.resize(_z.total_out);
        return out;
    }

  private:
    z_stream _z{};
    bool _ok = false;
};

}  // namespace

// For "br, gzip;q=0.5" the first item is skipped and the second accepted, as its quality is not
// zero.
bool AcceptsGzip(std::string_view acceptEncoding) {
    while (!acceptEncoding.empty()) {
        size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
        size_t semi = item.find(';');
        std::string_view coding = Trim(item.substr(0, semi));
        if (!SameText(coding, "gzip") && !SameText(coding, "x-gzip") && coding != "*") continue;
        if (semi == std::string_view::npos || !RefusedByQuality(item.substr(semi + 1))) return true;
    }
    return false;
}

std::optional<std::string> Gzip(std::string_view text) {
    thread_local Deflater deflater;
    return deflater.Run(text);
}

void SetAnswerBody(const HttpRequest& req, HttpAnswer& res, std::string body,
                   const std::string& type) {
    if (CompressibleType(type)) {
        // Set even when the body stays plain, so a cache keeps the variants for different clients
        // apart.
        res.SetHeader("Vary", "Accept-Encoding");
        if (body.size() >= kGzipMinBytes && AcceptsGzip(req.Header("Accept-Encoding"))) {
            if (auto packed = Gzip(body)) {
                body = std::move(*packed);
                res.SetHeader("Content-Encoding", "gzip");
            }
        }
    }
    res.SetHeader("Content-Type", type);
    res.body = std::move(body);
}

}  // namespace quill::server
