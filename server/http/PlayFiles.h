#pragma once
// The browser build of the game, served from one folder ("/play/…"): the
// right type per file, gzip where it gains (or a ".gz" file built beside the
// original), validators for 304 answers, and cache lifetimes that let a
// content-hashed name be kept for a year while index.html is asked for again
// each time. A request can never reach outside the folder: no "..", no
// hidden names, no control characters, and a symbolic link counts only
// where it lands inside the folder.
//
// The answer is plain data, so any HTTP transport can send it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/http/HttpExchange.h"

namespace quill::server {

struct FileRequest {
    std::string_view path;  // below the mount, percent-decoded once ("", "a/b.js")
    std::string_view acceptEncoding, ifNoneMatch, ifModifiedSince;
};

struct FileAnswer {
    int status = 404;
    std::string type;  // Content-Type
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> body;  // null: no body (304)
};

// The type of a file by its name ("application/wasm"), or
// "application/octet-stream" for names without a known ending.
std::string PlayFileType(std::string_view name);
// Whether a name carries a content hash ("quillmoor.3f9a0c2e.wasm"): a part
// of at least 8 lower-case hex digits, one of them a digit.
bool IsHashedName(std::string_view name);
// Whether a request path may name a file: relative, no empty, "." or hidden
// part, no backslash or control character.
bool PlayPathOk(std::string_view path);

class PlayFiles {
  public:
    // mount: the address prefix with its slash ("/play/"), for redirects.
    PlayFiles(std::string root, std::string mount);

    FileAnswer Get(const FileRequest& request) const;

  private:
    struct Entry {
        int64_t size = -1, mtimeNs = 0, gzMtimeNs = -1;
        std::shared_ptr<const std::string> body, gzip;  // gzip null: sent as it is
    };
    // The path when it lies inside the root, else nullopt.
    std::optional<std::string> Inside(const std::string& real) const;
    std::shared_ptr<const Entry> Load(const std::string& real) const;

    std::string _root;  // canonical, no trailing slash
    std::string _mount;
    mutable std::mutex _mutex;
    mutable std::map<std::string, std::shared_ptr<const Entry>> _cache;
    mutable size_t _cachedBytes = 0;
};

// Puts a FileAnswer into the front's answer.
void SendFileAnswer(const FileAnswer& answer, HttpAnswer& res);
// The FileRequest of a request whose path is mount + rest.
FileAnswer AnswerPlayFile(const PlayFiles& files, const HttpRequest& req, std::string_view rest);

}  // namespace quill::server
