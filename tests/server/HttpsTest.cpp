// With a certificate the server speaks HTTPS only.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "server/app/ServerApp.h"
#include "tests/TestFolder.h"

namespace quill::server {
namespace {

// A throwaway self-signed certificate for 127.0.0.1.
void WriteSelfSigned(const std::string& certPath, const std::string& keyPath) {
    // The key signs its own certificate below, and both are written as PEM files for the server to
    // load. A failed ASSERT leaves only this helper, not the test that called it.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago for an hour, so a start time equal to the present second cannot make
    // it look not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. It must be
    // set before signing, since the signature covers it.
    X509_set_issuer_name(cert, name);
    // X509_sign returns the length of the signature, or 0 when it fails.
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* f = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyPath.c_str(), "w");
    // No cipher is given, so the key is stored without a passphrase.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    // The certificate holds its own reference to the key, so both have to be freed.
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(HttpsTest, ServesTheGameOverTls) {
    // mkdtemp writes the chosen name over the X characters, so this must be an array that can be
    // changed, not a pointer to a literal.
    char tmpl[] = "/tmp/quill-https-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    WriteSelfSigned(dir + "/cert.pem", dir + "/key.pem");

    ServerOptions o;
    // Port 0 lets the system pick a free port, read back later through Port().
    o.listenPort = 0;
    o.db = "sqlite:" + dir + "/db.sqlite";
    o.content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    o.tlsCert = dir + "/cert.pem";
    o.tlsKey = dir + "/key.pem";
    o.quiet = true;
    o.threads = 4;
    auto app = ServerApp::Create(o, nullptr);
    ASSERT_TRUE(app.ok()) << app.status().message();
    // Serve blocks until Stop is called, so it gets a thread of its own.
    std::thread serving([&] { (*app)->Serve(); });

    httplib::SSLClient tls("127.0.0.1", (*app)->Port());
    // No authority vouches for a self-signed certificate, so a client that verified it would
    // refuse to connect.
    tls.enable_server_certificate_verification(false);
    auto res = tls.Get("/healthz");
    // The thread may not be serving yet. Up to 100 more tries, 10 ms apart, give it about a second
    // on top of the time the tries take.
    for (int i = 0; i < 100 && !res; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res = tls.Get("/healthz");
    }
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);

    httplib::Client plain("127.0.0.1", (*app)->Port());
    // Clear text sent to a TLS port may get no reply at all; the limit keeps the test from waiting
    // long for one.
    plain.set_read_timeout(2);
    auto clear = plain.Get("/healthz");
    // Either no answer or one with another status will do; only a real 200 in clear text fails.
    EXPECT_FALSE(clear && clear->status == 200) << "no answer in clear text";

    (*app)->Stop();
    // The order matters: the thread has to leave Serve before the app is destroyed, and the app
    // has to be gone before the folder with its database is removed.
    serving.join();
    app->reset();
    std::filesystem::remove_all(dir);

    ServerOptions bad = o;
    bad.tlsKey = "";
    EXPECT_FALSE(ServerApp::Create(bad, nullptr).ok()) << "a certificate without its key";
}

// A connection that never starts its handshake is cut at the header
// deadline; keep-alive clients go on being served meanwhile.
TEST(HttpsTest, KeepsServingWhileASilentConnectionIsCut) {
    auto dir = quilltest::TestFolder("quill-https-test");
    WriteSelfSigned((dir / "cert.pem").string(), (dir / "key.pem").string());
    ServerOptions o;
    o.listenPort = 0;
    o.db = "sqlite:" + (dir / "db.sqlite").string();
    o.content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    o.tlsCert = (dir / "cert.pem").string();
    o.tlsKey = (dir / "key.pem").string();
    o.quiet = true;
    // A short deadline, so that the cut happens within the test.
    o.headerTimeoutMs = 500;
    auto app = ServerApp::Create(o, nullptr);
    ASSERT_TRUE(app.ok()) << app.status().message();
    std::thread serving([&] { (*app)->Serve(); });

    // A bare socket that connects and then sends nothing, not even the first TLS message.
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>((*app)->Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    httplib::SSLClient tls("127.0.0.1", (*app)->Port());
    tls.enable_server_certificate_verification(false);
    // The five requests below can share one connection, open next to the silent one.
    tls.set_keep_alive(true);
    for (int i = 0; i < 5; ++i) {
        auto res = tls.Get("/healthz");
        ASSERT_TRUE(res) << i;
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "ok\n");
    }
    pollfd p{silent, POLLIN, 0};
    // A socket closed by its peer counts as readable, so poll wakes on the cut. Ten seconds is far
    // more than the 500 ms deadline and leaves room for a slow machine.
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the silent connection is still open";
    char byte = 0;
    // 0 means an orderly close and -1 a reset; a 1 would mean that the server had sent something.
    EXPECT_LE(::recv(silent, &byte, 1, 0), 0) << "closed without an answer";
    ::close(silent);

    (*app)->Stop();
    serving.join();
    app->reset();
}

}  // namespace
}  // namespace quill::server
