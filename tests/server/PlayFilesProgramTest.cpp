// The browser build as the real server program serves it at /play/: types,
// gzip (made on the fly or built beside the file), validators and cache
// lifetimes, and requests that try to leave the folder. Requests go out
// through a plain socket, so every target reaches the server exactly as
// written.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "server/http/AnswerBody.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

namespace fs = std::filesystem;

// A default RawReply, with status 0, is what RawGet hands back when no usable HTTP/1.1 answer
// arrived, so a check for any real status fails on it. A header sent twice keeps only its last
// value.
struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // The name must be given in lower case, as RawGet stores it. A missing header and an empty one
    // both give "", which lets a test expect "" for a header that should be absent.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

// GET of the target as written, one request per connection.
RawReply RawGet(int port, const std::string& target, const std::string& extraHeaders = "",
                const std::string& method = "GET") {
    RawReply reply;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return reply;
    }
    // Connection: close makes the server end the connection after its answer, and the read loop
    // below relies on that to stop. Each line in extraHeaders must bring its own CRLF, because the
    // last one added here is the blank line that ends the headers.
    const std::string request = method + " " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                extraHeaders + "\r\n";
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
    // return; otherwise SIGPIPE would end the whole test program.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        close(fd);
        return reply;
    }
    std::string text;
    char buf[65536];
    // Reads until the peer closes (0) or an error (-1). There is no look at Content-Length, so the
    // body is whatever came before the close.
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) text.append(buf, size_t(n));
    close(fd);
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos || text.compare(0, 9, "HTTP/1.1 ") != 0) return reply;
    // The prefix checked above is nine characters long, so atoi starts at the code and stops at
    // the space after it: "HTTP/1.1 404 Not Found" gives 404.
    reply.status = std::atoi(text.c_str() + 9);
    size_t at = text.find("\r\n") + 2;
    // The last header line ends at the CRLF that begins the blank line, so after it at is end + 2
    // and the loop stops. An answer without headers starts at end + 2 and skips the loop.
    while (at < end) {
        size_t eol = text.find("\r\n", at);
        std::string line = text.substr(at, eol - at);
        at = eol + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Leading spaces are dropped from the value. A value of nothing but spaces gives npos,
        // which substr would throw on, hence the separate case.
        size_t v = line.find_first_not_of(' ', colon + 1);
        reply.headers[name] = v == std::string::npos ? "" : line.substr(v);
    }
    // The body is kept as it came over the wire. Nothing undoes chunked framing or gzip, so tests
    // can compare exact bytes and must call Gunzip themselves.
    reply.body = text.substr(end + 4);
    return reply;
}

// Replaces a file that already exists, which the rebuild step relies on. The temporary stream
// closes at the end of the statement, so the text is handed over before the next line touches the
// file or its time.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Adds whole units until the size is reached, so the result may run over: Repeat("wave", 10) gives
// 12 bytes. An empty unit would never finish.
std::string Repeat(const std::string& unit, size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

// Stands only in files that must not be served, so finding it in any answer proves a leak. Keep it
// out of the contents listed in the fixture.
const std::string kSecret = "TOP-SECRET-NOT-FOR-THE-WEB";

// Each test gets its own tree and its own server process. The served root is the folder web inside
// dir, and secret.txt lies beside it in dir, exactly one step above the root.
class PlayFilesProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(Program())) GTEST_SKIP() << "program not built";
        dir = quilltest::TestFolder("quill-play-files");
        root = dir / "web";
        // Keyed by path below the root, this map is both what gets written and what the answers
        // are compared with. The long repeated texts shrink well under gzip, while the very short
        // ones leave nothing to gain.
        files = {
            {"index.html", "<!DOCTYPE html><title>Quillmoor</title><script src=q.js></script>"},
            {"quillmoor.js", Repeat("function frame(t){return draw(t);}\n", 40000)},
            {"quillmoor.wasm", "\0asm\1\0\0\0" + Repeat(std::string("\0\0\1\2\3\4", 6), 20000)},
            {"tiny.js", "let x = 1;\n"},
            {"art/lobby.png", "\x89PNG\r\n\x1a\n" + Repeat("png-pixels", 3000)},
            {"sound/click.ogg", "OggS" + Repeat("ogg-frames", 3000)},
            {"sound/voice.wav", "RIFF" + Repeat("wave", 10)},
            {"content/game.json", "{\"rooms\":[" + Repeat("{\"id\":10010},", 3000) + "{}]}"},
            {"fonts/Body.ttf", Repeat("glyf", 10)},
            {"fonts/Title.otf", Repeat("CFF ", 10)},
            {"assets.data", Repeat("packed-asset-bundle ", 4000)},
            {"quillmoor.3f9a0c2e.js", Repeat("var hashed = 1;\n", 200)},
            {"sub/index.html", "<p>sub</p>"},
            {"sub/inner.txt", "inner"},
            {"odd.unknownext", "mystery"},
        };
        for (const auto& [name, text] : files) Write(root / name, text);
        Write(dir / "secret.txt", kSecret);
        Write(root / ".hidden", kSecret);
        // The original is written before its .gz, so the .gz starts out not older and counts as
        // current. Swapping the two writes could make it stale from the start.
        Write(root / "pre.js", Repeat("precompressed original ", 5000));
        // The built .gz sibling says something else, so the test sees which was sent.
        Write(root / "pre.js.gz", *Gzip("the sibling's own text"));
        // This link leads to the parent of the root, so out/secret.txt names the secret through a
        // path without any "..". The next link points at the file directly, and alias.js stays
        // inside the root and is expected to work.
        fs::create_directory_symlink(dir, root / "out");
        fs::create_symlink(dir / "secret.txt", root / "leak.txt");
        fs::create_symlink(root / "tiny.js", root / "alias.js");
        // The server starts last because the folder given as --web-root has to exist by then; a
        // missing one stops the program.
        ASSERT_TRUE(server.Start(dir.string(), {"--web-root", root.string()})) << server.Log();
        // Takes the digits after the last colon, so a url ending in ":40123" gives 40123.
        port = std::stoi(server.url.substr(server.url.rfind(':') + 1));
    }

    fs::path dir, root;
    std::map<std::string, std::string> files;
    e2e::LocalServer server;
    int port = 0;
};

TEST_F(PlayFilesProgramTest, EachKindOfFileComesWithItsTypeAndGzipWhereItGains) {
    struct Case {
        const char* target;
        const char* file;
        const char* type;
        bool gzip;  // when the client offers it
    };
    // The file column names the entry whose content must come back, which differs from the target
    // for folders and for the link. Images, sound and fonts are expected plain even when gzip is
    // offered.
    const Case cases[] = {
        {"/play/", "index.html", "text/html; charset=utf-8", false},  // too small to gain
        {"/play/index.html", "index.html", "text/html; charset=utf-8", false},
        {"/play/quillmoor.js", "quillmoor.js", "text/javascript; charset=utf-8", true},
        {"/play/quillmoor.wasm", "quillmoor.wasm", "application/wasm", true},
        {"/play/tiny.js", "tiny.js", "text/javascript; charset=utf-8", false},
        {"/play/art/lobby.png", "art/lobby.png", "image/png", false},
        {"/play/sound/click.ogg", "sound/click.ogg", "audio/ogg", false},
        {"/play/sound/voice.wav", "sound/voice.wav", "audio/wav", false},
        {"/play/content/game.json", "content/game.json", "application/json", true},
        {"/play/fonts/Body.ttf", "fonts/Body.ttf", "font/ttf", false},
        {"/play/fonts/Title.otf", "fonts/Title.otf", "font/otf", false},
        {"/play/assets.data", "assets.data", "application/octet-stream", true},
        {"/play/odd.unknownext", "odd.unknownext", "application/octet-stream", false},
        {"/play/alias.js", "tiny.js", "text/javascript; charset=utf-8", false},  // link inside
        {"/play/sub/", "sub/index.html", "text/html; charset=utf-8", false},
    };
    for (const Case& c : cases) {
        const std::string& content = files.at(c.file);
        for (bool offer : {true, false}) {
            SCOPED_TRACE(std::string(c.target) + (offer ? " offering gzip" : " plain"));
            // The offer also names br, yet the answer must be gzip or plain.
            RawReply r = RawGet(port, c.target, offer ? "Accept-Encoding: gzip, br\r\n" : "");
            ASSERT_EQ(r.status, 200) << r.body;
            EXPECT_EQ(r.Header("content-type"), c.type);
            EXPECT_EQ(r.Header("x-content-type-options"), "nosniff");
            const bool packed = offer && c.gzip;
            EXPECT_EQ(r.Header("content-encoding"), packed ? "gzip" : "");
            if (packed) {
                // Demands a real gain: quillmoor.js is 40005 bytes, so its packed body must stay
                // below 20002.
                EXPECT_LT(r.body.size(), content.size() / 2);
                // Should unpacking fail, the fallback text makes the comparison fail with a
                // readable message instead of reading an empty result.
                EXPECT_EQ(Gunzip(r.body).value_or("not gzip"), content);
            } else {
                EXPECT_EQ(r.body, content);
            }
        }
    }
}

TEST_F(PlayFilesProgramTest, ABuiltGzipBesideTheFileIsSentWhileItIsNotOlder) {
    const std::string gzip = "Accept-Encoding: gzip\r\n";
    RawReply sibling = RawGet(port, "/play/pre.js", gzip);
    ASSERT_EQ(sibling.status, 200);
    EXPECT_EQ(sibling.Header("content-encoding"), "gzip");
    EXPECT_EQ(Gunzip(sibling.body).value_or(""), "the sibling's own text");
    // Without an offer of gzip the .gz beside the file plays no part and the original comes back.
    EXPECT_EQ(RawGet(port, "/play/pre.js").body, Repeat("precompressed original ", 5000));

    // The original rebuilt after its .gz: the stale one is passed over.
    fs::last_write_time(root / "pre.js.gz",
                        fs::last_write_time(root / "pre.js") - std::chrono::hours(1));
    // Still gzip, but now packed from the original's own text. The tag must change too, or a
    // browser holding the sibling's bytes would be told they are still good.
    RawReply fresh = RawGet(port, "/play/pre.js", gzip);
    ASSERT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.Header("content-encoding"), "gzip");
    EXPECT_EQ(Gunzip(fresh.body).value_or(""), Repeat("precompressed original ", 5000));
    EXPECT_NE(fresh.Header("etag"), sibling.Header("etag"));
}

TEST_F(PlayFilesProgramTest, ValidatorsAnswer304AndHashedNamesAreKeptForAYear) {
    RawReply first = RawGet(port, "/play/quillmoor.js", "Accept-Encoding: gzip\r\n");
    ASSERT_EQ(first.status, 200);
    const std::string etag = first.Header("etag"), modified = first.Header("last-modified");
    // These stop the test early because the request headers below are built from both values. The
    // tag already includes its quotes, so it can be pasted in as it stands.
    ASSERT_FALSE(etag.empty());
    ASSERT_FALSE(modified.empty());
    // One address gives different bytes depending on the request's Accept-Encoding, and Vary tells
    // caches to keep those answers apart.
    EXPECT_EQ(first.Header("vary"), "Accept-Encoding");

    struct Case {
        const char* what;
        std::string headers;
        int status;
    };
    // When If-None-Match is present the date is ignored, so a tag that differs gives 200 even
    // beside a matching date. A date that cannot be parsed counts as no condition at all.
    const Case cases[] = {
        {"same tag", "If-None-Match: " + etag + "\r\n", 304},
        {"same tag, weak, in a list", "If-None-Match: \"other\", W/" + etag + "\r\n", 304},
        {"any tag", "If-None-Match: *\r\n", 304},
        {"other tag", "If-None-Match: \"0-0\"\r\n", 200},
        {"other tag wins over the date",
         "If-None-Match: \"0-0\"\r\nIf-Modified-Since: " + modified + "\r\n", 200},
        {"same date", "If-Modified-Since: " + modified + "\r\n", 304},
        {"earlier date", "If-Modified-Since: Mon, 01 Jan 2001 00:00:00 GMT\r\n", 200},
        {"unreadable date", "If-Modified-Since: yesterday\r\n", 200},
    };
    for (const Case& c : cases) {
        // Repeats the Accept-Encoding of the first request, so the tag is compared with the same
        // packed form it was issued for.
        RawReply r = RawGet(port, "/play/quillmoor.js", "Accept-Encoding: gzip\r\n" + c.headers);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == 304) {
            EXPECT_TRUE(r.body.empty()) << c.what;
            EXPECT_EQ(r.Header("etag"), etag) << c.what;
        }
    }

    struct Lifetime {
        const char* target;
        const char* cacheControl;
    };
    // no-cache lets a browser store the file but makes it ask again before each use. Only the name
    // with a hash in it gets 31536000 seconds, which is 365 days of 86400.
    const Lifetime lifetimes[] = {
        {"/play/", "no-cache"},
        {"/play/index.html", "no-cache"},
        {"/play/quillmoor.js", "no-cache"},
        {"/play/quillmoor.3f9a0c2e.js", "public, max-age=31536000, immutable"},
    };
    for (const Lifetime& l : lifetimes)
        EXPECT_EQ(RawGet(port, l.target).Header("cache-control"), l.cacheControl) << l.target;

    // A rebuilt file is a new version: the old tag no longer matches and the
    // new content is sent, not the one kept from before.
    Write(root / "quillmoor.js", "rebuilt();\n");
    // Last-Modified counts whole seconds, and this rewrite may fall in the same second as the
    // first one. Moving the time five seconds on makes the two versions differ for certain.
    fs::last_write_time(root / "quillmoor.js",
                        fs::last_write_time(root / "quillmoor.js") + std::chrono::seconds(5));
    RawReply rebuilt = RawGet(port, "/play/quillmoor.js", "If-None-Match: " + etag + "\r\n");
    EXPECT_EQ(rebuilt.status, 200);
    EXPECT_EQ(rebuilt.body, "rebuilt();\n");
    EXPECT_NE(rebuilt.Header("etag"), etag);
}

TEST_F(PlayFilesProgramTest, NoPathLeavesTheServedFolder) {
    // From sub, two steps up reach dir, where secret.txt really exists, so a target that got
    // through would show its text. Other targets vary the spelling: %252e becomes %2e after one
    // decoding and a dot only after two. The rest try absolute paths, NUL and newline bytes,
    // links, dot names, a file used as a folder and a plain missing name.
    const char* hostile[] = {
        "/play/../secret.txt",
        "/play/%2e%2e/secret.txt",
        "/play/%2E%2E/secret.txt",
        "/play/.%2e/secret.txt",
        "/play/..%2fsecret.txt",
        "/play/%2e%2e%2fsecret.txt",
        "/play/sub/../../secret.txt",
        "/play/sub/%2e%2e/%2e%2e/secret.txt",
        "/play/sub%2f..%2f..%2fsecret.txt",
        "/play/sub/./../../secret.txt",
        "/play/..\\secret.txt",
        "/play/%5c..%5csecret.txt",
        "/play/..;/secret.txt",
        "/play/%252e%252e/secret.txt",
        "/play/%c0%ae%c0%ae/secret.txt",
        "/play//etc/passwd",
        "/play/%2fetc%2fpasswd",
        "/play/index.html%00.png",
        "/play/%00",
        "/play/out/secret.txt",
        "/play/leak.txt",
        "/play/.hidden",
        "/play/%2ehidden",
        "/play/sub/%0a",
        "/play/sub/inner.txt/",
        "/play/nothing-here.js",
    };
    for (const char* target : hostile) {
        for (const char* method : {"GET", "HEAD"}) {
            RawReply r = RawGet(port, target, "", method);
            // The range asks for a refusal as a client error. A crash or dropped connection leaves
            // status 0 and fails here, as does a 5xx.
            EXPECT_GE(r.status, 400) << method << " " << target;
            EXPECT_LT(r.status, 500) << method << " " << target;
            EXPECT_EQ(r.body.find(kSecret), std::string::npos) << target;
            // Account lines in /etc/passwd normally include one starting with "root:", so this
            // covers the absolute targets, which would not show kSecret.
            EXPECT_EQ(r.body.find("root:"), std::string::npos) << target;
        }
    }
    // The same folder's own files, by the plain road, for contrast.
    EXPECT_EQ(RawGet(port, "/play/sub/inner.txt").body, "inner");
    // This path would resolve to the very file just served, yet ".." is refused even when it stays
    // inside the root.
    EXPECT_EQ(RawGet(port, "/play/sub/../sub/inner.txt").status, 404);

    struct Moved {
        const char* target;
        const char* location;
    };
    // The slash matters for relative links: q.js in the index page resolves to /play/q.js from
    // /play/, but to /q.js from /play.
    for (const Moved& m : {Moved{"/play", "/play/"}, Moved{"/play/sub", "/play/sub/"}}) {
        RawReply r = RawGet(port, m.target);
        EXPECT_EQ(r.status, 301) << m.target;
        EXPECT_EQ(r.Header("location"), m.location) << m.target;
    }
}

// A plain TEST, since the fixture would first start a server with a valid root.
TEST(PlayFilesOptionTest, AWebRootThatIsNoFolderStopsTheStart) {
    if (!fs::exists(Program())) GTEST_SKIP() << "program not built";
    const std::string dir = quilltest::TestFolder("quill-play-option").string();
    const std::string missing = dir + "/missing";
    // Port 0 lets the system choose a free port, so a clash over ports cannot be the reason the
    // program stops.
    pid_t pid = e2e::Spawn({Program(), "--db", "sqlite:" + dir + "/db.sqlite", "--listen",
                            "127.0.0.1:0", "--web-root", missing},
                           dir + "/out", dir + "/err", dir);
    // Waiting for the exit comes before reading err, so the message is complete by then. The exit
    // code and the text are both checked, because code 1 alone would not show which failure it
    // was.
    EXPECT_EQ(e2e::WaitExit(pid, 30), 1);
    const std::string err = e2e::ReadText(dir + "/err");
    EXPECT_NE(err.find("--web-root " + missing + " is not a folder"), std::string::npos) << err;
}

}  // namespace
}  // namespace quill::server
