#include "common/devformats/DevSecrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"

namespace quill {
namespace {

std::string BioText(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(n));
}

template <class T>
Result<T> Fail(DevSecretsFile::Fault* out, DevSecretsFile::Fault fault, std::string why) {
    if (out) *out = fault;
    return Result<T>::Fail(std::move(why));
}

}  // namespace

Result<DevSecrets> DevSecretsFile::Load(const std::string& path, Fault* fault) {
    if (fault) *fault = Fault::None;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail<DevSecrets>(fault, Fault::Missing, "cannot read secrets file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (!doc.is_object())
        return Fail<DevSecrets>(fault, Fault::Malformed, path + ": not a JSON object");
    auto text = [&](const char* k) {
        auto it = doc.find(k);
        return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    DevSecrets s;
    std::string hex = text("hmacKeyHex");
    if (!hex.empty()) {
        auto key = HexDecode(hex);
        if (!key || key->size() < 16)
            return Fail<DevSecrets>(fault, Fault::Malformed,
                                    path + ": hmacKeyHex must be at least 32 hex digits");
        s.hmacKey = *key;
    }
    s.rsaPrivateKeyPem = text("rsaPrivateKeyPem");
    s.rsaPublicKeyPem = text("rsaPublicKeyPem");
    s.facebookAppId = text("facebookAppId");
    s.facebookAppSecret = text("facebookAppSecret");
    s.googlePlayPublicKey = text("googlePlayPublicKey");
    return Result<DevSecrets>::Ok(std::move(s));
}

Result<std::string> DevSecretsFile::MakeDev(const std::string& path, Fault* fault) {
    using R = std::string;
    if (fault) *fault = Fault::None;
    std::string key = RandomBytes(32);
    if (key.size() != 32) return Fail<R>(fault, Fault::Failed, "no random bytes available");

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_RSA_gen(2048), EVP_PKEY_free);
    if (!pkey) return Fail<R>(fault, Fault::Failed, "RSA key generation failed");
    std::unique_ptr<BIO, decltype(&BIO_free)> priv(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> pub(BIO_new(BIO_s_mem()), BIO_free);
    if (!PEM_write_bio_PrivateKey(priv.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_PUBKEY(pub.get(), pkey.get()))
        return Fail<R>(fault, Fault::Failed, "cannot write the RSA keys as PEM");

    nlohmann::json doc = {{"format", "quillmoor-secrets-1"},
                          {"hmacKeyHex", HexEncode(key)},
                          {"rsaPrivateKeyPem", BioText(priv.get())},
                          {"rsaPublicKeyPem", BioText(pub.get())}};
    std::string text = doc.dump(2) + "\n";

    // Created 0600 from the start: the keys never sit in a readable file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return Fail<R>(fault, Fault::Exists, "cannot create " + path + " (does it exist already?)");
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return Fail<R>(fault, Fault::Failed, "cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0600);
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        return Fail<R>(fault, Fault::Failed, "cannot write " + path);
    return Result<R>::Ok(path);
}

}  // namespace quill
