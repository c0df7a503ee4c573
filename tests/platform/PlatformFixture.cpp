/*
 * Supplies the platform tests with signing keys, a signature check, file readers and a temporary
 * folder with simulated time. The key pair feeds both the secrets file and the verifier, so a
 * signature made from the written secrets can be checked against the same public key. Services
 * built from the context share the fixture's scheduler and wall clock; their delayed work runs
 * only while a test steps frames.
 */
#include "tests/platform/PlatformFixture.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <memory>

#include "common/util/TarnMisc.h"

namespace quill::platform::testing {
namespace fs = std::filesystem;

namespace {

// The pointer refers to the BIO's own buffer, which has no terminating zero, so the bytes are
// copied by length before the BIO is freed.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(n));
}

// The 32 random bytes become 64 hex digits; the RSA pair is written out as unencrypted PEM text
// through memory BIOs.
TestKeys MakeKeys() {
    TestKeys keys;
    unsigned char raw[32];
    RAND_bytes(raw, sizeof raw);
    keys.hmacKeyHex = TarnMisc::byte2Hex(std::span<const std::uint8_t>(raw, sizeof raw));
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> priv(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> pub(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(priv.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub.get(), pkey.get());
    keys.privatePem = BioText(priv.get());
    keys.publicPem = BioText(pub.get());
    return keys;
}

}  // namespace

const TestKeys& Keys() {
    static const TestKeys keys = MakeKeys();
    return keys;
}

bool VerifyRsaSha1(const std::string& publicPem, const std::string& data,
                   const std::string& signatureBase64) {
    auto signature = TarnMisc::DecodeBase64Bytes(signatureBase64);
    if (!signature) return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(publicPem.data(), static_cast<int>(publicPem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The key is null when the PEM text does not parse. OpenSSL reports success as exactly 1, so
    // zero and negative results both count as failure.
    if (!key || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), signature.Value().data(), signature.Value().size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<nlohmann::ordered_json> ReadJsonLines(const fs::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a bad line gives a discarded value, which fails the check below but
        // is still added to the result.
        auto parsed = nlohmann::ordered_json::parse(line, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << "not a JSON object line: " << line;
        lines.push_back(parsed);
    }
    return lines;
}

PlatformTest::PlatformTest() {
    std::string pattern = (fs::temp_directory_path() / "quill-platform-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer ending in zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    dataDir = ::mkdtemp(buffer.data());
    folder = dataDir / "platform";
    fs::create_directories(folder);
    now = DateTime(std::chrono::seconds(1767225600));  // 2026-01-01T00:00:00Z
}

PlatformTest::~PlatformTest() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}

ServiceContext PlatformTest::Context() const {
    ServiceContext ctx;
    ctx.folder = folder.string();
    ctx.scheduler = const_cast<engine::Scheduler*>(&scheduler);
    // Reads the fixture's time at the moment of the call, so a test that moves now also affects
    // services already built.
    ctx.now = [this] { return now; };
    return ctx;
}

std::string PlatformTest::WriteSecrets(bool withStoreKey) const {
    nlohmann::json doc = {{"format", "quillmoor-secrets-1"},
                          {"hmacKeyHex", Keys().hmacKeyHex},
                          {"rsaPublicKeyPem", Keys().publicPem}};
    if (withStoreKey) doc["rsaPrivateKeyPem"] = Keys().privatePem;
    std::ofstream(SecretsPath()) << doc.dump(2);
    return SecretsPath();
}

void PlatformTest::Frame() {
    clock.Advance(engine::TICKS_PER_FRAME);
    scheduler.RunDue();
}

void PlatformTest::RunFor(double seconds) {
    // Stops at the first frame at or past the end, so 0.1 s takes about six frames.
    engine::Ticks end = clock.RealTicks() + engine::Clock::SecondsToTicks(seconds);
    while (clock.RealTicks() < end) Frame();
}

}  // namespace quill::platform::testing
