/*
 * Turns text into ciphertext and back by two routes, with the keys fetched from TarnSettings on
 * each call so that a changed key applies to the next one. The AES route runs through RunAes and
 * carries its bytes as hex; the XOR route works on UTF-16 units and carries its result as base64.
 * Failures on the AES route are logged in detail here, while the caller gets one of the fixed
 * messages.
 */
#include "common/util/TarnCipher.h"

#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "common/util/LogSink.h"
#include "common/util/TarnMisc.h"
#include "common/util/TarnSettings.h"
#include "common/util/TextCodec.h"

namespace quill {
namespace {

using Bytes = std::vector<unsigned char>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr size_t AES_BYTES = 16;

// One fresh cipher per call, freed (and wiped by OpenSSL) on return.
Result<Bytes> RunAes(bool encrypt, const Bytes& input) {
    // Local copies keep the bytes behind k and v alive until the cipher has been set up.
    const std::string key = TarnSettings::RijndaelKey();
    const std::string iv = TarnSettings::RijndaelIV();
    if (key.size() != AES_BYTES || iv.size() != AES_BYTES) {
        return Result<Bytes>::Fail("AES key and IV must be 16 bytes each");
    }
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return Result<Bytes>::Fail("no cipher context");
    auto k = reinterpret_cast<const unsigned char*>(key.data());
    auto v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
        return Result<Bytes>::Fail("cipher set-up failed");
    }
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes encrypt to 16, and 16
    // bytes encrypt to 32.
    Bytes out(input.size() + AES_BYTES);
    int written = 0, last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        // When decrypting, the final step checks the padding, so a wrong key usually shows up
        // here; one that happens to yield valid padding passes.
        return Result<Bytes>::Fail(encrypt ? "encryption failed" : "bad padding or wrong key");
    }
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(last));
    return Result<Bytes>::Ok(std::move(out));
}

}  // namespace

std::string TarnCipher::EncryptParam(std::string_view text) {
    return TarnMisc::EncodeBase64(text);
}

Result<std::string> TarnCipher::EncryptAES(std::optional<std::string_view> text) {
    // Absent and empty text both encrypt to a single block of padding, which is 32 hex digits.
    std::string_view plain = text.value_or(std::string_view());
    auto result = RunAes(true, Bytes(plain.begin(), plain.end()));
    if (!result) {
        LogSink::Error(result.Error());
        return Result<std::string>::Fail(ENCRYPT_FAILED);
    }
    return Result<std::string>::Ok(TarnMisc::byte2Hex(result.Value()));
}

Result<std::string> TarnCipher::DecryptAES(std::optional<std::string_view> hex) {
    if (!hex) return Result<std::string>::Fail(DECRYPT_NULL);
    auto bytes = TarnMisc::hex2Byte(*hex);
    if (!bytes) {
        LogSink::Error(bytes.Error());
        return Result<std::string>::Fail(DECRYPT_FAILED);
    }
    auto result = RunAes(false, bytes.Value());
    if (!result) {
        LogSink::Error(result.Error());
        return Result<std::string>::Fail(DECRYPT_FAILED);
    }
    return Result<std::string>::Ok(std::string(result.Value().begin(), result.Value().end()));
}

Result<std::string> TarnCipher::Xor(std::string_view source) {
    std::u16string key = Utf8ToUtf16(TarnSettings::XorKey());
    if (key.empty()) return Result<std::string>::Fail("the XOR key is empty");
    std::u16string units = Utf8ToUtf16(source);
    // The key index wraps around: with a 3-unit key, units[5] meets key[2].
    for (size_t i = 0; i < units.size(); ++i) units[i] ^= key[i % key.size()];
    return Result<std::string>::Ok(Utf16ToUtf8(units));
}

Result<std::string> TarnCipher::EncryptXOR(std::string_view text) {
    auto mixed = Xor(text);
    if (!mixed) return mixed;
    return Result<std::string>::Ok(TarnMisc::EncodeBase64(mixed.Value()));
}

Result<std::string> TarnCipher::DecryptXOR(std::string_view text) {
    auto decoded = TarnMisc::DecodeBase64(text);
    // The base64 error text reaches the caller as it is and is not logged, unlike on the AES
    // route.
    if (!decoded) return decoded;
    return Xor(decoded.Value());
}

}  // namespace quill
