/*
 * Posts over HTTPS to a local server whose certificate is made on the spot, and checks that the
 * client accepts it when told to trust it and refuses it otherwise. The certificate and key are
 * files in a temporary folder shared by the suite through a static pointer, so they must exist
 * before a server is built from them. Needs the openssl command on the path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/http/CurlHttpClient.h"
#include "engine/log/Log.h"
#include "http_local_server.h"

namespace fs = std::filesystem;
using engine::CurlHttpClient;
using engine::HttpResponse;

namespace {

// One self-signed certificate for 127.0.0.1, made once for the whole suite.
class HttpTlsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "quill-tls-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = new fs::path(pattern);
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            Key() + "' -out '" + Cert() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a test certificate";
    }
    static void TearDownTestSuite() {
        // The pointer stays null if making the folder failed, and this still runs then.
        if (folder) fs::remove_all(*folder);
        delete folder;
        folder = nullptr;
    }
    static std::string Cert() { return (*folder / "cert.pem").string(); }
    static std::string Key() { return (*folder / "key.pem").string(); }

    // Posts one fixed form and pumps until the callback has run; empty if it does not within
    // PumpUntil's limit.
    static std::optional<HttpResponse> PostTo(CurlHttpClient& client, const std::string& url) {
        std::optional<HttpResponse> got;
        client.PostForm(url, {{"params", "eyJhIjoxfQ=="}}, {}, 5,
                        [&](const HttpResponse& r) { got = r; });
        quilltest::PumpUntil(client, [&] { return got.has_value(); });
        return got;
    }

    static fs::path* folder;
};
fs::path* HttpTlsTest::folder = nullptr;

TEST_F(HttpTlsTest, HttpsWorksWithATrustedCertificateAndRefusesAnUntrustedOne) {
    quilltest::LocalServer server(Cert(), Key());
    server.Routes().Post("/User/login", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(
            "{\"result\":{\"status\":0},\"p\":\"" + req.get_param_value("params") + "\"}",
            "application/json");
    });
    server.Start();
    const std::string url = server.Url("/User/login", "https");

    engine::CurlHttpClientOptions trusting;
    // A self-signed certificate is its own issuer, so the same file serves as the authority to
    // trust.
    trusting.caFile = Cert();
    CurlHttpClient trusted(trusting);
    auto ok = PostTo(trusted, url);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->Ok()) << ok->error;
    EXPECT_EQ(ok->body, "{\"result\":{\"status\":0},\"p\":\"eyJhIjoxfQ==\"}");

    // The system store has never heard of this certificate: no answer, and
    // no silent fallback to an unchecked connection.
    CurlHttpClient systemStore;
    auto refused = PostTo(systemStore, url);
    ASSERT_TRUE(refused.has_value());
    // The failed handshake counts as no answer, and it must not pass for a time-out either.
    EXPECT_FALSE(refused->completed);
    EXPECT_FALSE(refused->timedOut);
    EXPECT_FALSE(refused->error.empty());
    EXPECT_TRUE(refused->body.empty());
}

}  // namespace
