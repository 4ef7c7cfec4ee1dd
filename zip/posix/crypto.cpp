// Platform crypto on OpenSSL (native builds).
#include "zip/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>

namespace vkzip::crypto {

bool RandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

bool Pbkdf2Sha1(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                std::span<std::uint8_t> out) {
    if (iterations == 0 || iterations > static_cast<unsigned>(INT_MAX) || out.size() > INT_MAX ||
        salt.size() > INT_MAX || password.size() > INT_MAX)
        return false;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha1(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

namespace {

class OsslHmac final : public HmacSha1 {
  public:
    explicit OsslHmac(EVP_MD_CTX* ctx) : ctx_(ctx) {}
    ~OsslHmac() override { EVP_MD_CTX_free(ctx_); }
    OsslHmac(const OsslHmac&) = delete;
    OsslHmac& operator=(const OsslHmac&) = delete;
    void Update(std::span<const std::uint8_t> data) override {
        if (!data.empty()) ok_ = ok_ && EVP_DigestSignUpdate(ctx_, data.data(), data.size()) == 1;
    }
    void Final(std::uint8_t out[20]) override {
        std::size_t len = 20;
        if (!ok_ || EVP_DigestSignFinal(ctx_, out, &len) != 1 || len != 20) {
            // The interface has no failure path: a code of zeros makes the comparison fail.
            for (int i = 0; i < 20; ++i) out[i] = 0;
        }
    }

  private:
    EVP_MD_CTX* ctx_;
    bool ok_ = true;
};

class OsslAes final : public AesEcb {
  public:
    explicit OsslAes(EVP_CIPHER_CTX* ctx) : ctx_(ctx) {}
    ~OsslAes() override { EVP_CIPHER_CTX_free(ctx_); }
    OsslAes(const OsslAes&) = delete;
    OsslAes& operator=(const OsslAes&) = delete;
    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        while (blocks > 0) {
            std::size_t n = blocks > 65536 ? 65536 : blocks;
            int outl = 0;
            if (EVP_EncryptUpdate(ctx_, data, &outl, data, static_cast<int>(n * 16)) != 1 ||
                outl != static_cast<int>(n * 16))
                return false;
            data += n * 16;
            blocks -= n;
        }
        return true;
    }

  private:
    EVP_CIPHER_CTX* ctx_;
};

}  // namespace

std::unique_ptr<HmacSha1> HmacSha1::Create(std::span<const std::uint8_t> key) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return nullptr;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_HMAC, nullptr, key.data(), key.size());
    if (!pkey || EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, pkey) != 1) {
        EVP_PKEY_free(pkey);
        EVP_MD_CTX_free(ctx);
        return nullptr;
    }
    EVP_PKEY_free(pkey);  // the context keeps its own reference
    return std::make_unique<OsslHmac>(ctx);
}

std::unique_ptr<AesEcb> AesEcb::Create(std::span<const std::uint8_t> key) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                               : key.size() == 32 ? EVP_aes_256_ecb()
                                                  : nullptr;
    if (!cipher) return nullptr;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    if (EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nullptr) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        return nullptr;
    }
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return std::make_unique<OsslAes>(ctx);
}

}  // namespace vkzip::crypto
