// Platform crypto on CNG (bcrypt.dll), which Windows 7 and later and Wine provide.
// windows.h first: bcrypt.h needs its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "zip/crypto.h"

#include <cstring>
#include <vector>

namespace vkzip::crypto {

namespace {

bool Ok(NTSTATUS s) {
    return s >= 0;
}

// Algorithm providers are opened once per process and shared: opening one is the slow step of CNG
// (it finds and loads the provider), and an algorithm handle may be used from any thread.
class Provider {
  public:
    Provider(LPCWSTR alg, ULONG flags, LPCWSTR chainingMode = nullptr) {
        if (!Ok(BCryptOpenAlgorithmProvider(&h_, alg, nullptr, flags))) {
            h_ = nullptr;
        } else if (chainingMode &&
                   !Ok(BCryptSetProperty(
                       h_, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(chainingMode)),
                       static_cast<ULONG>((wcslen(chainingMode) + 1) * sizeof(wchar_t)), 0))) {
            BCryptCloseAlgorithmProvider(h_, 0);
            h_ = nullptr;
        }
    }
    ~Provider() {
        if (h_) BCryptCloseAlgorithmProvider(h_, 0);
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return h_; }

  private:
    BCRYPT_ALG_HANDLE h_ = nullptr;
};

BCRYPT_ALG_HANDLE HmacSha1Provider() {
    static const Provider p(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    return p.get();
}

BCRYPT_ALG_HANDLE AesEcbProvider() {
    static const Provider p(BCRYPT_AES_ALGORITHM, 0, BCRYPT_CHAIN_MODE_ECB);
    return p.get();
}

class CngHmac final : public HmacSha1 {
  public:
    CngHmac(BCRYPT_HASH_HANDLE hash, std::vector<UCHAR> object) : hash_(hash), object_(std::move(object)) {}
    ~CngHmac() override { BCryptDestroyHash(hash_); }
    CngHmac(const CngHmac&) = delete;
    CngHmac& operator=(const CngHmac&) = delete;
    void Update(std::span<const std::uint8_t> data) override {
        while (!data.empty()) {
            ULONG n = data.size() > 0x40000000u ? 0x40000000u : static_cast<ULONG>(data.size());
            ok_ = ok_ && Ok(BCryptHashData(hash_, const_cast<PUCHAR>(data.data()), n, 0));
            data = data.subspan(n);
        }
    }
    void Final(std::uint8_t out[20]) override {
        // The interface has no failure path: a code of zeros makes the comparison fail.
        if (!ok_ || !Ok(BCryptFinishHash(hash_, out, 20, 0))) std::memset(out, 0, 20);
    }

  private:
    BCRYPT_HASH_HANDLE hash_;
    std::vector<UCHAR> object_;
    bool ok_ = true;
};

class CngAes final : public AesEcb {
  public:
    CngAes(BCRYPT_KEY_HANDLE key, std::vector<UCHAR> object) : key_(key), object_(std::move(object)) {}
    ~CngAes() override { BCryptDestroyKey(key_); }
    CngAes(const CngAes&) = delete;
    CngAes& operator=(const CngAes&) = delete;
    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        while (blocks > 0) {
            std::size_t n = blocks > 65536 ? 65536 : blocks;
            ULONG done = 0;
            ULONG bytes = static_cast<ULONG>(n * 16);
            if (!Ok(BCryptEncrypt(key_, data, bytes, nullptr, nullptr, 0, data, bytes, &done, 0)) ||
                done != bytes)
                return false;
            data += n * 16;
            blocks -= n;
        }
        return true;
    }

  private:
    BCRYPT_KEY_HANDLE key_;
    std::vector<UCHAR> object_;
};

ULONG ObjectLength(BCRYPT_ALG_HANDLE alg) {
    ULONG len = 0, got = 0;
    if (!Ok(BCryptGetProperty(alg, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&len), sizeof len, &got,
                              0)))
        return 0;
    return len;
}

}  // namespace

bool RandomBytes(std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    return Ok(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool Pbkdf2Sha1(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                std::span<std::uint8_t> out) {
    BCRYPT_ALG_HANDLE alg = HmacSha1Provider();
    if (iterations == 0 || !alg) return false;
    return Ok(BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(const_cast<char*>(password.data())),
                                    static_cast<ULONG>(password.size()), const_cast<PUCHAR>(salt.data()),
                                    static_cast<ULONG>(salt.size()), iterations, out.data(),
                                    static_cast<ULONG>(out.size()), 0));
}

std::unique_ptr<HmacSha1> HmacSha1::Create(std::span<const std::uint8_t> key) {
    BCRYPT_ALG_HANDLE alg = HmacSha1Provider();
    if (!alg) return nullptr;
    ULONG objLen = ObjectLength(alg);
    if (objLen == 0) return nullptr;
    std::vector<UCHAR> object(objLen);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Ok(BCryptCreateHash(alg, &hash, object.data(), objLen, const_cast<PUCHAR>(key.data()),
                             static_cast<ULONG>(key.size()), 0)))
        return nullptr;
    return std::make_unique<CngHmac>(hash, std::move(object));
}

std::unique_ptr<AesEcb> AesEcb::Create(std::span<const std::uint8_t> key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) return nullptr;
    BCRYPT_ALG_HANDLE alg = AesEcbProvider();
    if (!alg) return nullptr;
    ULONG objLen = ObjectLength(alg);
    if (objLen == 0) return nullptr;
    std::vector<UCHAR> object(objLen);
    BCRYPT_KEY_HANDLE hkey = nullptr;
    if (!Ok(BCryptGenerateSymmetricKey(alg, &hkey, object.data(), objLen, const_cast<PUCHAR>(key.data()),
                                       static_cast<ULONG>(key.size()), 0)))
        return nullptr;
    return std::make_unique<CngAes>(hkey, std::move(object));
}

}  // namespace vkzip::crypto
