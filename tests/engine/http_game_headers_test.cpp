// The client sends the game's header list exactly as common/wire/GameHeaders.h
// names it (the load generator sends that list too), and decodes the codings
// it offers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <optional>
#include <string>

#include "common/wire/GameHeaders.h"
#include "engine/http/CurlHttpClient.h"
#include "http_local_server.h"

namespace {

// Compresses text in one pass into a gzip stream for the test server to send.
std::string GzipOf(const std::string& text) {
    z_stream z{};
    // Window bits of 15 ask for the largest window, and the added 16 tells zlib to write a gzip
    // header and trailer instead of its own.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can need, so the single Z_FINISH call below
    // has room to complete; the string is then cut to the bytes written.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HttpGameHeadersTest, APostCarriesTheGameHeaderListAndAGzipAnswerArrivesDecoded) {
    quilltest::LocalServer server;
    // A multimap keeps repeated headers apart, so one sent twice shows up as a count of 2. Its
    // plain string keys also make the name check below case-sensitive.
    std::multimap<std::string, std::string> seen;
    // The distinct tail shows up an answer that was decoded but cut short.
    const std::string answer = std::string(3000, 'q') + "end";
    server.Routes().Post("/h", [&](const httplib::Request& req, httplib::Response& res) {
        for (const auto& [name, value] : req.headers) seen.emplace(name, value);
        res.set_header("Content-Encoding", "gzip");
        // A provider body is sent as it is: no second compression by the library.
        auto body = std::make_shared<std::string>(GzipOf(answer));
        // The library calls the provider after this handler has returned, so the lambda holds its
        // own shared pointer to keep the bytes alive.
        res.set_content_provider(body->size(), "application/json",
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(body->data() + offset, length);
                                     return true;
                                 });
    });
    server.Start();

    engine::CurlHttpClient client;
    std::optional<engine::HttpResponse> got;
    client.PostForm(server.Url("/h"), {{"params", "e30="}}, {}, 5,
                    [&](const engine::HttpResponse& r) { got = r; });
    ASSERT_TRUE(quilltest::PumpUntil(client, [&] { return got.has_value(); }));
    ASSERT_TRUE(got->Ok()) << got->error;
    EXPECT_EQ(got->body, answer);

    for (const quill::api::HeaderLine& line : quill::api::GAME_REQUEST_HEADERS) {
        ASSERT_EQ(seen.count(line.name), 1u) << line.name;
        EXPECT_EQ(seen.find(line.name)->second, line.value) << line.name;
    }
}

}  // namespace
