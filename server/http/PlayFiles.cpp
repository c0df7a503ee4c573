/*
 * Serves files from one root folder to browsers, with caching, gzip and conditional requests. Get
 * checks the path, resolves it on disk, makes sure the result lies under the root and has Load
 * fetch the bytes. Load keeps entries in a cache shared by the request threads under _mutex, and
 * looks at the disk each time to see whether an entry still fits. Bodies are shared pointers, so
 * an answer keeps its bytes even after the cache drops them. AnswerPlayFile and SendFileAnswer
 * translate from and to httplib.
 */
#include "server/http/PlayFiles.h"

#include <httplib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "server/http/AnswerBody.h"

namespace quill::server {
namespace {

// Files above this are read for each request and never compressed on the
// fly; the cache is emptied when it would pass kCacheBytes.
constexpr int64_t kMaxCachedFile = int64_t{64} << 20;
constexpr size_t kCacheBytes = size_t{256} << 20;
// Compressed once per file version and kept, so a slower level pays.
constexpr int kFileGzipLevel = 6;

struct TypeOf {
    std::string_view ending, type;
    // False for formats that are already compressed. Get also reads it to decide on the Vary
    // header.
    bool compress;
};
constexpr TypeOf kTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".htm", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".svg", "image/svg+xml", true},
    {".ttf", "font/ttf", true},
    {".otf", "font/otf", true},
    {".woff2", "font/woff2", false},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".webp", "image/webp", false},
    {".ico", "image/x-icon", true},
    {".ogg", "audio/ogg", false},
    {".wav", "audio/wav", true},
    {".mp3", "audio/mpeg", false},
    {".gz", "application/gzip", false},
    // Packed asset bundles of the web build.
    {".data", "application/octet-stream", true},
};

// Matches by ending and by case, so "A.PNG" has no type; neither has a bare ".js", as the name
// must be longer than the ending.
const TypeOf* FindType(std::string_view name) {
    for (const TypeOf& t : kTypes)
        if (name.size() > t.ending.size() &&
            name.compare(name.size() - t.ending.size(), t.ending.size(), t.ending) == 0)
            return &t;
    return nullptr;
}

struct FileStat {
    bool ok = false, dir = false, regular = false;
    int64_t size = 0, mtimeNs = 0;
};

// Follows symbolic links. When stat fails, every flag stays false, so callers can test regular or
// dir without looking at ok.
FileStat StatOf(const std::string& path) {
    struct stat st {};
    FileStat f;
    if (::stat(path.c_str(), &st) != 0) return f;
    f.ok = true;
    f.dir = S_ISDIR(st.st_mode);
    f.regular = S_ISREG(st.st_mode);
    f.size = st.st_size;
    // Nanoseconds tell apart two writes within the same second, both in the cache check and in the
    // ETag.
    f.mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return f;
}

// Resolves links and ".." on the disk; a path that does not exist gives nullopt.
std::optional<std::string> RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

std::optional<std::string> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::ostringstream s;
    // An empty file sets failbit on s, which nobody checks, so it comes back as an empty string
    // and not as nullopt.
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

std::optional<std::string> GzipAt(std::string_view data, int level) {
    z_stream z{};
    // 15 is the full 32 KB window, and adding 16 asks zlib for a gzip wrapper instead of its own.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound gives room for the worst case, so the single Z_FINISH call below can complete;
    // the resize then cuts the string to the bytes written.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    if (!done) return std::nullopt;
    return out;
}

std::string Hex(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string HttpDate(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    // The day and month names follow the C locale; HTTP wants the English ones, so LC_TIME must
    // stay at its default.
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    std::string s(text);
    std::tm tm{};
    // Takes only the form HttpDate writes. Other forms or trailing text give nullopt, and Get then
    // sends the file as if no date had come.
    const char* end = strptime(s.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') return std::nullopt;
    return static_cast<int64_t>(timegm(&tm));
}

// If-None-Match: "*" or a list of tags, weak ones compared by their value.
bool TagListHas(std::string_view list, const std::vector<std::string>& tags) {
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        // After the last item the list becomes empty, which ends the loop.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item == "*") return true;
        if (item.substr(0, 2) == "W/") item.remove_prefix(2);
        for (const std::string& t : tags)
            if (item == t) return true;
    }
    return false;
}

FileAnswer Plain(int status, std::string text) {
    FileAnswer a;
    a.status = status;
    a.type = "text/plain; charset=utf-8";
    a.body = std::make_shared<const std::string>(std::move(text));
    return a;
}

}  // namespace

std::string PlayFileType(std::string_view name) {
    const TypeOf* t = FindType(name);
    return t ? std::string(t->type) : "application/octet-stream";
}

// Splits the last path component at dots, dashes and underscores and looks for a part of eight or
// more lowercase hex characters with at least one digit. "app.3f2a9c1b.js" passes by its middle
// part; "deadbeef.js" does not, as a word could look like that. Get lets browsers keep such files
// for a year, so their content must not change under the same name.
bool IsHashedName(std::string_view name) {
    size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        // The end of the name counts as a separator, so the last part is tested too.
        if (i < name.size() && name[i] != '.' && name[i] != '-' && name[i] != '_') continue;
        std::string_view part = name.substr(start, i - start);
        start = i + 1;
        if (part.size() < 8) continue;
        bool hex = true, digit = false;
        for (char c : part) {
            digit = digit || (c >= '0' && c <= '9');
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        }
        if (hex && digit) return true;
    }
    return false;
}

// Judges the text alone, before the disk is touched: "", "a/b.js" and "a/" pass; "/a", "a//b",
// "../x" and ".git/x" do not.
bool PlayPathOk(std::string_view path) {
    if (path.size() > 1024) return false;
    for (char c : path) {
        // Where char is signed, bytes of UTF-8 names would be negative and count as control
        // characters without this cast. Control characters are refused also because Get copies the
        // path into a Location header.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\') return false;
    }
    // Each part is a plain name; the last may be empty (a folder's index).
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        bool last = slash == std::string_view::npos;
        std::string_view part = path.substr(start, last ? std::string_view::npos : slash - start);
        if (part.empty() ? !last : part.front() == '.') return false;
        if (last) break;
        start = slash + 1;
    }
    return true;
}

PlayFiles::PlayFiles(std::string root, std::string mount) : _mount(std::move(mount)) {
    // Inside compares resolved paths, so the root must be resolved as well; if it cannot be, it
    // stays as given.
    _root = RealPath(root).value_or(root);
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
}

// Expects a path from RealPath. The slash after the prefix matters: with root /srv/play,
// /srv/playground/x is refused, and so is the root itself.
std::optional<std::string> PlayFiles::Inside(const std::string& real) const {
    if (real.size() <= _root.size() || real.compare(0, _root.size(), _root) != 0 ||
        real[_root.size()] != '/')
        return std::nullopt;
    return real;
}

// Returns the cached entry while size and both times still match the disk, else reads the file
// anew. Reading and packing happen outside the lock so a large file does not hold up other
// requests; two threads may therefore load the same file, and the later one replaces the entry.
// Null means not a regular file or not readable.
std::shared_ptr<const PlayFiles::Entry> PlayFiles::Load(const std::string& real) const {
    const FileStat st = StatOf(real);
    if (!st.regular) return nullptr;
    // A ".gz" built beside the file stands for its gzip while it is not older.
    std::optional<std::string> gzPath = RealPath(real + ".gz");
    // The .gz may itself be a link, so it has to pass the same root check as the file.
    if (gzPath) gzPath = Inside(*gzPath);
    FileStat gzSt = gzPath ? StatOf(*gzPath) : FileStat{};
    const bool sibling = gzSt.regular && gzSt.mtimeNs >= st.mtimeNs;
    // -1 stands for no usable .gz. As part of the cache check it makes an entry stale when a .gz
    // appears, changes or goes away.
    const int64_t gzMtime = sibling ? gzSt.mtimeNs : -1;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto found = _cache.find(real);
        if (found != _cache.end() && found->second->size == st.size &&
            found->second->mtimeNs == st.mtimeNs && found->second->gzMtimeNs == gzMtime)
            return found->second;
    }
    auto entry = std::make_shared<Entry>();
    // These values were taken before the read. If the file is rewritten in between, the next
    // request finds a different time and loads it again.
    entry->size = st.size;
    entry->mtimeNs = st.mtimeNs;
    entry->gzMtimeNs = gzMtime;
    auto data = ReadAll(real);
    if (!data) return nullptr;
    const TypeOf* type = FindType(real);
    if (sibling) {
        if (auto packed = ReadAll(*gzPath))
            entry->gzip = std::make_shared<const std::string>(std::move(*packed));
    } else if (type && type->compress && data->size() >= kGzipMinBytes &&
               st.size <= kMaxCachedFile) {
        // Kept only where it saves a tenth or more.
        auto packed = GzipAt(*data, kFileGzipLevel);
        // In whole numbers: 1000 bytes must pack to 900 or fewer, as 900 * 10 <= 1000 * 9.
        if (packed && packed->size() * 10 <= data->size() * 9)
            entry->gzip = std::make_shared<const std::string>(std::move(*packed));
    }
    entry->body = std::make_shared<const std::string>(std::move(*data));
    if (st.size > kMaxCachedFile) return entry;
    const size_t bytes = entry->body->size() + (entry->gzip ? entry->gzip->size() : 0);
    std::lock_guard<std::mutex> lock(_mutex);
    // Clearing drops only the cache's references; answers still being sent hold their own.
    if (_cachedBytes + bytes > kCacheBytes) {
        _cache.clear();
        _cachedBytes = 0;
    }
    auto& slot = _cache[real];
    // A new path gets an empty slot. A stale entry's bytes are taken off first, so _cachedBytes
    // stays the sum of all bodies and gzips held.
    if (slot) _cachedBytes -= slot->body->size() + (slot->gzip ? slot->gzip->size() : 0);
    slot = entry;
    _cachedBytes += bytes;
    return entry;
}

// Each step relies on the one before: path text, real location, root check, folder redirect, load,
// headers, then the conditions. A bad path, a missing file and one outside the root all get the
// same 404.
FileAnswer PlayFiles::Get(const FileRequest& request) const {
    if (!PlayPathOk(request.path)) return Plain(404, "not found\n");
    std::string relative(request.path);
    const bool folder = relative.empty() || relative.back() == '/';
    const std::string asked = _root + "/" + relative + (folder ? "index.html" : "");
    std::optional<std::string> real = RealPath(asked);
    if (real) real = Inside(*real);
    if (!real) return Plain(404, "not found\n");
    // A folder asked for without its slash is redirected, because relative links in its index
    // would otherwise resolve against the parent folder.
    if (StatOf(*real).dir) {
        FileAnswer moved = Plain(301, "moved\n");
        moved.headers.emplace_back("Location", _mount + relative + "/");
        return moved;
    }
    auto entry = Load(*real);
    if (!entry) return Plain(404, "not found\n");

    // The closing quote comes with each variant. Size 4096 and time 16 give "1000-10" for the
    // plain body and "1000-10-gz" for the packed one; a built .gz of time 32 makes that
    // "1000-10-gz20".
    const std::string tag = "\"" + Hex(entry->size) + "-" + Hex(entry->mtimeNs);
    // A built .gz has bytes of its own, so its own tag.
    const std::string plainTag = tag + "\"",
                      gzipTag = tag + "-gz" +
                                (entry->gzMtimeNs >= 0 ? Hex(entry->gzMtimeNs) : std::string()) +
                                "\"";
    const bool packed = entry->gzip && AcceptsGzip(request.acceptEncoding);
    const TypeOf* type = FindType(*real);

    FileAnswer a;
    a.status = 200;
    a.type = PlayFileType(*real);
    a.headers.emplace_back("ETag", packed ? gzipTag : plainTag);
    a.headers.emplace_back("Last-Modified", HttpDate(entry->mtimeNs / 1000000000));
    // A hashed name never changes its content; anything else is checked
    // again each time (a 304 costs a round trip, not the file).
    const bool forever = IsHashedName(*real) && a.type.rfind("text/html", 0) != 0;
    a.headers.emplace_back("Cache-Control",
                           forever ? "public, max-age=31536000, immutable" : "no-cache");
    a.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Sent with the plain body too, so that a shared cache does not hand one client's encoding to
    // another.
    if (entry->gzip || (type && type->compress)) a.headers.emplace_back("Vary", "Accept-Encoding");

    bool unchanged = false;
    // If-None-Match wins over the date, as HTTP asks; the date is read only when no tags came.
    if (!request.ifNoneMatch.empty()) {
        // Either tag will do, since both name the same version of the file.
        unchanged = TagListHas(request.ifNoneMatch, {plainTag, gzipTag});
    } else if (!request.ifModifiedSince.empty()) {
        auto since = ParseHttpDate(request.ifModifiedSince);
        // Compares whole seconds, as Last-Modified carries no fraction: a file from second 12.5 is
        // announced as 12 and must still match 12.
        unchanged = since && entry->mtimeNs / 1000000000 <= *since;
    }
    if (unchanged) {
        // Goes out with the headers gathered so far but no body, which SendFileAnswer takes as
        // status and headers only.
        a.status = 304;
        return a;
    }
    if (packed) a.headers.emplace_back("Content-Encoding", "gzip");
    a.body = packed ? entry->gzip : entry->body;
    return a;
}

void SendFileAnswer(const FileAnswer& answer, httplib::Response& res) {
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    if (!answer.body) return;
    if (answer.body->empty()) {
        res.set_content("", answer.type);
        return;
    }
    // A provider: the library neither copies nor compresses it again.
    auto body = answer.body;
    // The lambda holds its own reference to the body, because the library calls it after this
    // function has returned.
    res.set_content_provider(body->size(), answer.type,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(body->data() + offset, length);
                                 return true;
                             });
}

// rest is the path below the mount without a leading slash, which PlayPathOk would refuse. A
// missing header reads as an empty string, which Get takes as no condition.
FileAnswer AnswerPlayFile(const PlayFiles& files, const httplib::Request& req,
                          std::string_view rest) {
    const std::string encoding = req.get_header_value("Accept-Encoding");
    const std::string match = req.get_header_value("If-None-Match");
    const std::string since = req.get_header_value("If-Modified-Since");
    return files.Get({rest, encoding, match, since});
}

}  // namespace quill::server
