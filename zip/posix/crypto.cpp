// Platform crypto on OpenSSL (native builds).
#include "zip/crypto.h"

// The one-block SHA-1 calls that PBKDF2 needs are in the library's older interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace vkzip::crypto {

bool RandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    // RAND_bytes takes its length as an int, so a larger request is refused rather than cut short.
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

// PBKDF2 on OpenSSL's SHA-1 with the two padded keys hashed once: each of its thousands of HMACs
// is then two compressions and two copies of a small state, where the library's PBKDF2 builds and copies
// whole digest contexts for every one (a third of the time).
bool Pbkdf2Sha1(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                std::span<std::uint8_t> out) {
    // The salt limit also keeps the vector's four extra bytes within range. An empty password or
    // salt is allowed.
    if (iterations == 0 || salt.size() > INT_MAX || password.size() > INT_MAX) return false;
    constexpr std::size_t kBlock = 64, kDigest = SHA_DIGEST_LENGTH;
    // HMAC wants a key of exactly one block: a shorter password is padded with the zeros set here,
    // and one above 64 bytes is replaced by its 20-byte digest, again followed by zeros.
    std::uint8_t key[kBlock] = {};
    if (password.size() > kBlock)
        SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
    else
        std::memcpy(key, password.data(), password.size());
    std::uint8_t pad[kBlock];
    SHA_CTX inner, outer;
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x36;
    // The pad fills one whole SHA-1 block, so inner now holds a finished compression that every
    // HMAC can start from by copying it. The same goes for outer below.
    bool ok = SHA1_Init(&inner) == 1 && SHA1_Update(&inner, pad, kBlock) == 1;
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x5c;
    ok = ok && SHA1_Init(&outer) == 1 && SHA1_Update(&outer, pad, kBlock) == 1;
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    // HMAC of `data` under the key, into `mac`.
    auto hmac = [&](const std::uint8_t* data, std::size_t n, std::uint8_t* mac) {
        // Works on a copy, so inner and outer stay as they were for the next call. The data are
        // taken in before mac is written, which lets the loop below pass u as both input and
        // output.
        SHA_CTX c = inner;
        ok = ok && SHA1_Update(&c, data, n) == 1 && SHA1_Final(mac, &c) == 1;
        c = outer;
        ok = ok && SHA1_Update(&c, mac, kDigest) == 1 && SHA1_Final(mac, &c) == 1;
        OPENSSL_cleanse(&c, sizeof c);
    };
    // Holds the salt followed by room for the block number, which the loop writes with its highest
    // byte first.
    std::vector<std::uint8_t> first(salt.begin(), salt.end());
    first.resize(salt.size() + 4);
    std::uint8_t u[kDigest], t[kDigest];
    // Block numbers start at 1. Each round yields 20 bytes and shortens out, so 66 bytes take four
    // rounds: 20, 20, 20 and 6.
    for (std::uint32_t block = 1; ok && !out.empty(); ++block) {
        for (int i = 0; i < 4; ++i) first[salt.size() + i] = static_cast<std::uint8_t>(block >> (24 - 8 * i));
        hmac(first.data(), first.size(), u);
        std::memcpy(t, u, kDigest);
        // Starts at 1 because the HMAC over salt and block number was the first iteration; with
        // iterations equal to 1 the loop does not run.
        for (unsigned j = 1; j < iterations; ++j) {
            hmac(u, kDigest, u);
            for (std::size_t i = 0; i < kDigest; ++i) t[i] ^= u[i];
        }
        const std::size_t n = std::min(out.size(), kDigest);
        std::memcpy(out.data(), t, n);
        out = out.subspan(n);
    }
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    // When this is false, what was written to out is not a usable key.
    return ok;
}

namespace {

// Owns the context it is given. An error in Update is remembered in ok_ and comes out only in
// Final.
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
        // In: the room in out. On return: the length written, which must be the full SHA-1 size.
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

// Encrypts in place with a context whose key and mode CreateAesEcb has already set.
class OsslAes final : public AesEcb {
  public:
    explicit OsslAes(EVP_CIPHER_CTX* ctx) : ctx_(ctx) {}
    ~OsslAes() override { EVP_CIPHER_CTX_free(ctx_); }
    OsslAes(const OsslAes&) = delete;
    OsslAes& operator=(const OsslAes&) = delete;
    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        while (blocks > 0) {
            // The library counts bytes in an int, so long runs go in pieces of at most 65536 * 16
            // = 1048576 bytes.
            std::size_t n = blocks > 65536 ? 65536 : blocks;
            int outl = 0;
            // ECB gives out as many bytes as whole blocks go in, so any other count is a failure.
            // Pieces already done stay encrypted when this returns false.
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
    // EVP_PKEY_free accepts null, so one branch serves both failures.
    if (!pkey || EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, pkey) != 1) {
        EVP_PKEY_free(pkey);
        EVP_MD_CTX_free(ctx);
        return nullptr;
    }
    EVP_PKEY_free(pkey);  // the context keeps its own reference
    return std::make_unique<OsslHmac>(ctx);
}

AesEngine ChosenAesEngine() {
    return AesEngine::Platform;  // OpenSSL uses the processor's AES instructions itself
}

std::unique_ptr<AesEcb> AesEcb::Create(std::span<const std::uint8_t> key) {
    return CreateAesEcb(key, AesEngine::Platform);
}

// Returns nullptr for another engine, for a key that is not 16, 24 or 32 bytes long, and when
// OpenSSL fails.
std::unique_ptr<AesEcb> CreateAesEcb(std::span<const std::uint8_t> key, AesEngine engine) {
    if (engine != AesEngine::Platform) return nullptr;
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
    // Callers pass whole blocks only, so nothing is to be padded.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return std::make_unique<OsslAes>(ctx);
}

}  // namespace vkzip::crypto
