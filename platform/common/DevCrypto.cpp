/*
 * Computes hex digests, an RSA signature and random hex digits through OpenSSL. The digest
 * functions and RandomHex share LowerHex for their output, while the signature leaves as Base64.
 * Nothing is kept between calls. Signing reports trouble through its Result, RandomHex through an
 * empty string.
 */
#include "platform/common/DevCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <memory>
#include <vector>

#include "common/util/TarnMisc.h"

namespace quill::platform {
namespace {

// Two digits per byte, high half first: 0xAF gives "af".
std::string LowerHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(DIGITS[bytes[i] >> 4]);
        out.push_back(DIGITS[bytes[i] & 15]);
    }
    return out;
}

}  // namespace

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
    // Sized for OpenSSL's largest digest; length comes back as 32 for SHA-256, so the result has
    // 64 characters.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
    return LowerHex(digest, length);
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    return LowerHex(digest, length);
}

Result<std::string> SignRsaSha1Base64(const std::string& privateKeyPem, std::string_view data) {
    using R = Result<std::string>;
    // The BIO reads the caller's string in place without copying it, so privateKeyPem must stay
    // alive until the key has been parsed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), BIO_free);
    if (!bio) return R::Fail("out of memory reading the store key");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key) return R::Fail("the development store key is not a PEM private key");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // With no output buffer, EVP_DigestSign signs nothing and only stores the largest possible
    // signature size in length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return R::Fail("cannot sign with the development store key");
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return R::Fail("cannot sign with the development store key");
    // The second call sets length to the bytes really written, which may be fewer than the size
    // announced before.
    signature.resize(length);
    return R::Ok(TarnMisc::EncodeBase64(std::span<const std::uint8_t>(signature)));
}

// Gives 2 * count characters, or an empty string when OpenSSL cannot supply random bytes, so
// callers must be ready for empty.
std::string RandomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return {};
    return LowerHex(bytes.data(), count);
}

}  // namespace quill::platform
