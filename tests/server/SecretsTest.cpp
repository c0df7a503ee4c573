// The development secrets file and the development identity tokens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <openssl/pem.h>

#include "server/app/Secrets.h"
#include "server/app/ServerApp.h"
#include "server/auth/DevSocialVerifier.h"

namespace quill::server {
namespace {

// Checks how development keys are made, stored and reused, and how the identity tokens signed with
// such a key are judged. The fixture gives each secrets test a temporary folder, where MakeDev
// writes a file and Load reads it back. One test goes through ServerApp::Create instead, with the
// data folder redirected there. The token test needs no files: it mints with a fixed key and moves
// a manual clock past the expiry.
class SecretsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array,
        // not a pointer to a literal.
        char tmpl[] = "/tmp/quill-secrets-test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(SecretsTest, MakeDevWritesAPrivateFileWithUsableKeys) {
    std::string path = dir + "/dev-secrets.json";
    ASSERT_TRUE(SecretsFile::MakeDev(path).ok());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto s = SecretsFile::Load(path);
    ASSERT_TRUE(s.ok()) << s.status().message();
    EXPECT_EQ(s->hmacKey.size(), 32u);
    // The BIO reads straight from the string's memory without copying it, so the loaded secrets
    // must outlive it.
    BIO* bio = BIO_new_mem_buf(s->rsaPublicKeyPem.data(), int(s->rsaPublicKeyPem.size()));
    EVP_PKEY* pub = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(EVP_PKEY_get_bits(pub), 2048);
    EVP_PKEY_free(pub);
    BIO_free(bio);
    // This label marks an unencrypted PKCS#8 key; the older RSA-only form has a different header.
    EXPECT_NE(s->rsaPrivateKeyPem.find("BEGIN PRIVATE KEY"), std::string::npos);

    auto again = SecretsFile::MakeDev(path);
    EXPECT_FALSE(again.ok()) << "an existing file is never overwritten";
    EXPECT_EQ(SecretsFile::Load(path)->hmacKey, s->hmacKey);

    ASSERT_TRUE(SecretsFile::MakeDev(dir + "/other.json").ok());
    EXPECT_NE(SecretsFile::Load(dir + "/other.json")->hmacKey, s->hmacKey) << "keys are random";
}

TEST_F(SecretsTest, DevelopmentRunMakesItsSecretsOnceInTheDataFolder) {
    // Points the data folder into the test's own directory, so a developer's real secrets file is
    // not touched. No secrets path is set in the options, which makes the server fall back to this
    // folder.
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ServerOptions o;
    o.listenPort = 0;
    o.db = "sqlite:" + dir + "/db.sqlite";
    o.content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    o.dev = true;
    o.quiet = true;
    o.threads = 1;
    std::string path = dir + "/quillmoor-server/dev-secrets.json";
    // The created server is a temporary and is gone at the end of this statement, before the
    // second one opens the same database.
    ASSERT_TRUE(ServerApp::Create(o, nullptr).ok());
    auto first = SecretsFile::Load(path);
    ASSERT_TRUE(first.ok()) << first.status().message();
    ASSERT_TRUE(ServerApp::Create(o, nullptr).ok());
    EXPECT_EQ(SecretsFile::Load(path)->hmacKey, first->hmacKey) << "the file is kept, not remade";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The environment belongs to the whole process, so the setting must not reach later tests.
    unsetenv("XDG_DATA_HOME");
}

TEST(DevSocialVerifierTest, AcceptsOnlyLiveTokensOfTheClaimedId) {
    ManualClock clock(1000);
    DevSocialVerifier verifier("key-bytes-0123456789", clock);
    std::string token = DevSocialVerifier::Mint("key-bytes-0123456789", "42", 2000);
    // The text before the signature holds the version, the id and the expiry. It is 13 characters
    // long, which is why substr(13) below yields the signature alone.
    EXPECT_EQ(token.rfind("dev1.42.2000.", 0), 0u);
    EXPECT_TRUE(verifier.Verify("42", token).ok());
    EXPECT_FALSE(verifier.Verify("43", token).ok());
    // Covers a missing signature, another version, a later expiry under the old signature, an
    // empty id and a negative expiry.
    for (const std::string& bad :
         {std::string("dev1.42.2000"), std::string("dev2") + token.substr(4),
          std::string("dev1.42.3000.") + token.substr(13), std::string("dev1..2000.ab"),
          std::string("dev1.42.-1.") + token.substr(13)})
        EXPECT_FALSE(verifier.Verify("42", bad).ok()) << bad;
    clock.Set(2000);
    EXPECT_FALSE(verifier.Verify("42", token).ok()) << "expired at its moment";
}

}  // namespace
}  // namespace quill::server
