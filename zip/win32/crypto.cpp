// Platform crypto on CNG (bcrypt.dll), which Windows 7 and later and Wine provide.
// windows.h first: bcrypt.h needs its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include "zip/crypto.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <wmmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <vector>

namespace vkzip::crypto {

namespace {

// An NTSTATUS is negative for warnings and errors; success and informational codes are not.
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
    // Built on the first call, with concurrent callers waiting for it. A failed open is kept as
    // well: the handle then stays null for the rest of the process and callers must check for it.
    static const Provider p(BCRYPT_SHA1_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    return p.get();
}

BCRYPT_ALG_HANDLE AesEcbProvider() {
    static const Provider p(BCRYPT_AES_ALGORITHM, 0, BCRYPT_CHAIN_MODE_ECB);
    return p.get();
}

class CngHmac final : public HmacSha1 {
  public:
    // CNG keeps the hash state inside the object buffer, so the buffer must outlive the handle.
    // Moving a vector keeps its heap block, so the address given to BCryptCreateHash stays valid,
    // and the destructor's body destroys the handle before the member is freed.
    CngHmac(BCRYPT_HASH_HANDLE hash, std::vector<UCHAR> object) : hash_(hash), object_(std::move(object)) {}
    ~CngHmac() override { BCryptDestroyHash(hash_); }
    CngHmac(const CngHmac&) = delete;
    CngHmac& operator=(const CngHmac&) = delete;
    void Update(std::span<const std::uint8_t> data) override {
        while (!data.empty()) {
            // CNG takes a 32-bit length, so longer data goes in pieces of at most 1 GiB; 2.5 GiB
            // becomes pieces of 1, 1 and 0.5.
            ULONG n = data.size() > 0x40000000u ? 0x40000000u : static_cast<ULONG>(data.size());
            // A failure sticks: later pieces are skipped, and Final reports it through its zeros.
            ok_ = ok_ && Ok(BCryptHashData(hash_, const_cast<PUCHAR>(data.data()), n, 0));
            data = data.subspan(n);
        }
    }
    // Call this once, as the last step: CNG does not accept more data for a finished hash, and the
    // handle was not created as reusable.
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
    // As in CngHmac, the buffer holds the state behind the handle and has to live until the handle
    // is destroyed.
    CngAes(BCRYPT_KEY_HANDLE key, std::vector<UCHAR> object) : key_(key), object_(std::move(object)) {}
    ~CngAes() override { BCryptDestroyKey(key_); }
    CngAes(const CngAes&) = delete;
    CngAes& operator=(const CngAes&) = delete;
    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        while (blocks > 0) {
            // ECB blocks do not depend on each other, so cutting the data into calls of 65536
            // blocks (1 MiB) gives the same bytes and keeps the length within a ULONG.
            std::size_t n = blocks > 65536 ? 65536 : blocks;
            ULONG done = 0;
            ULONG bytes = static_cast<ULONG>(n * 16);
            // Encrypts in place and without padding, so the output length must equal the input
            // length. After a failure, pieces already done remain encrypted in the buffer.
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

// Returns 0 on failure, which the callers take as "no object can be made".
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
    // The null algorithm handle is valid only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG, so no
    // provider has to be opened here.
    return Ok(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()),
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

bool Pbkdf2Sha1(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                std::span<std::uint8_t> out) {
    // The derivation needs a provider opened with the HMAC flag, so it shares the one that
    // HmacSha1::Create uses. The const_casts only fit the API's parameter types; password and salt
    // are inputs.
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
    // Allocated at the size the provider asks for, before the handle exists; if creation fails,
    // the vector frees itself and there is no handle to destroy.
    std::vector<UCHAR> object(objLen);
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Ok(BCryptCreateHash(alg, &hash, object.data(), objLen, const_cast<PUCHAR>(key.data()),
                             static_cast<ULONG>(key.size()), 0)))
        return nullptr;
    return std::make_unique<CngHmac>(hash, std::move(object));
}

namespace {

std::unique_ptr<AesEcb> CreateCngAes(std::span<const std::uint8_t> key) {
    // AES has keys of 128, 192 and 256 bits only; other lengths give null before CNG is involved.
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

// --- The processor's AES instructions ---------------------------------------------------------------

bool HasAesInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports AES in ECX and SSE2 in EDX. The call returns 0 when the processor does not
    // offer the leaf.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_AES) != 0 && (d & bit_SSE2) != 0;
}

// The S-box, made from its definition: the inverse in GF(2^8), then the affine map.
const std::array<std::uint8_t, 256>& SBox() {
    static const std::array<std::uint8_t, 256> box = [] {
        std::array<std::uint8_t, 256> t{};
        auto rotl = [](std::uint8_t x, int k) {
            return static_cast<std::uint8_t>((x << k) | (x >> (8 - k)));
        };
        // p steps through all 255 nonzero values as powers of 3 while q stays its inverse. The
        // first step gives p = 3 and q = 0xF6, and so t[3] = 0x7B.
        std::uint8_t p = 1, q = 1;
        do {
            p = static_cast<std::uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));  // p * 3
            q ^= static_cast<std::uint8_t>(q << 1);                                 // q / 3
            q ^= static_cast<std::uint8_t>(q << 2);
            q ^= static_cast<std::uint8_t>(q << 4);
            if (q & 0x80) q ^= 0x09;
            t[p] = static_cast<std::uint8_t>(q ^ rotl(q, 1) ^ rotl(q, 2) ^ rotl(q, 3) ^ rotl(q, 4) ^ 0x63);
        } while (p != 1);
        // Zero has no inverse and the loop never reaches it; the affine map of 0 leaves just the
        // constant.
        t[0] = 0x63;
        return t;
    }();
    return box;
}

class ProcessorAes final : public AesEcb {
  public:
    // The round keys as the standard's key expansion gives them, in the byte order the instructions take.
    explicit ProcessorAes(std::span<const std::uint8_t> key) {
        // Key lengths of 16, 24 and 32 bytes give nk = 4, 6 and 8, rounds of 10, 12 and 14, and
        // 44, 52 and 60 words. The largest fills roundKeys_ exactly (15 * 16 = 240 bytes). The
        // length is not checked here; CreateProcessorAes has done that.
        const std::size_t nk = key.size() / 4;
        rounds_ = static_cast<int>(nk) + 6;
        const std::size_t words = 4 * static_cast<std::size_t>(rounds_ + 1);
        const auto& sbox = SBox();
        std::uint8_t* w = roundKeys_[0];
        std::memcpy(w, key.data(), key.size());
        std::uint8_t rcon = 1;
        for (std::size_t i = nk; i < words; ++i) {
            std::uint8_t t[4];
            std::memcpy(t, w + 4 * (i - 1), 4);
            if (i % nk == 0) {
                // Kept because t[0] is overwritten before the rotation needs it for t[3].
                const std::uint8_t first = t[0];
                t[0] = static_cast<std::uint8_t>(sbox[t[1]] ^ rcon);
                t[1] = sbox[t[2]];
                t[2] = sbox[t[3]];
                t[3] = sbox[first];
                // Doubling in GF(2^8): 1, 2, 4 and so on up to 0x80, then 0x1B and 0x36. A 16-byte
                // key uses all ten of these.
                rcon = static_cast<std::uint8_t>((rcon << 1) ^ ((rcon & 0x80) ? 0x1B : 0));
            } else if (nk > 6 && i % nk == 4) {
                // Only 32-byte keys get this extra substitution, halfway through each group of
                // eight words.
                for (auto& b : t) b = sbox[b];
            }
            for (int j = 0; j < 4; ++j) w[4 * i + j] = static_cast<std::uint8_t>(w[4 * (i - nk) + j] ^ t[j]);
        }
    }
    // SecureZeroMemory is not optimized away, as a plain memset on an object about to die could
    // be.
    ~ProcessorAes() override { SecureZeroMemory(roundKeys_, sizeof roundKeys_); }
    ProcessorAes(const ProcessorAes&) = delete;
    ProcessorAes& operator=(const ProcessorAes&) = delete;

    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        Encrypt(data, blocks);
        return true;
    }

  private:
    // Four blocks at a time (a 32-bit build has eight vector registers).
    __attribute__((target("aes,sse2"))) void Encrypt(std::uint8_t* data, std::size_t blocks) const {
        // The target attribute lets this one function use AES instructions in a build that does
        // not enable them generally, so it may run only where HasAesInstructions was true.
        const __m128i* rk = reinterpret_cast<const __m128i*>(roundKeys_);
        const int last = rounds_;
        std::size_t b = 0;
        // The instruction has a latency of several cycles, so interleaving four independent blocks
        // keeps the unit busy. Ten blocks run as two groups of four, and the loop below does the
        // last two.
        for (; b + 4 <= blocks; b += 4) {
            __m128i* p = reinterpret_cast<__m128i*>(data + 16 * b);
            __m128i k = _mm_loadu_si128(rk);
            // Round key 0 is only mixed in, keys 1 to last - 1 drive full rounds, and the final
            // round uses aesenclast because it has no MixColumns step. Unaligned loads and stores
            // let the caller's data start anywhere.
            __m128i s0 = _mm_xor_si128(_mm_loadu_si128(p), k);
            __m128i s1 = _mm_xor_si128(_mm_loadu_si128(p + 1), k);
            __m128i s2 = _mm_xor_si128(_mm_loadu_si128(p + 2), k);
            __m128i s3 = _mm_xor_si128(_mm_loadu_si128(p + 3), k);
            for (int r = 1; r < last; ++r) {
                k = _mm_loadu_si128(rk + r);
                s0 = _mm_aesenc_si128(s0, k);
                s1 = _mm_aesenc_si128(s1, k);
                s2 = _mm_aesenc_si128(s2, k);
                s3 = _mm_aesenc_si128(s3, k);
            }
            k = _mm_loadu_si128(rk + last);
            _mm_storeu_si128(p, _mm_aesenclast_si128(s0, k));
            _mm_storeu_si128(p + 1, _mm_aesenclast_si128(s1, k));
            _mm_storeu_si128(p + 2, _mm_aesenclast_si128(s2, k));
            _mm_storeu_si128(p + 3, _mm_aesenclast_si128(s3, k));
        }
        for (; b < blocks; ++b) {
            __m128i* p = reinterpret_cast<__m128i*>(data + 16 * b);
            __m128i s = _mm_xor_si128(_mm_loadu_si128(p), _mm_loadu_si128(rk));
            for (int r = 1; r < last; ++r) s = _mm_aesenc_si128(s, _mm_loadu_si128(rk + r));
            _mm_storeu_si128(p, _mm_aesenclast_si128(s, _mm_loadu_si128(rk + last)));
        }
    }

    alignas(16) std::uint8_t roundKeys_[15][16] = {};
    int rounds_ = 0;
};

std::unique_ptr<AesEcb> CreateProcessorAes(std::span<const std::uint8_t> key) {
    if ((key.size() != 16 && key.size() != 24 && key.size() != 32) || !HasAesInstructions()) return nullptr;
    return std::make_unique<ProcessorAes>(key);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The best of a few runs of `aes` over `blocks` of `data`, in seconds; negative when it failed or gave
// other bytes than `expected` (when given).
double TimeCipher(AesEcb& aes, std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& input,
                  const std::vector<std::uint8_t>* expected) {
    LARGE_INTEGER frequency, from, to;
    if (!QueryPerformanceFrequency(&frequency)) return -1;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // Encryption is in place, so every run starts from a fresh copy, made before the clock
        // starts.
        data = input;
        QueryPerformanceCounter(&from);
        if (!aes.EncryptBlocks(data.data(), data.size() / 16)) return -1;
        QueryPerformanceCounter(&to);
        // The minimum drops runs that were slowed by a task switch or cold caches.
        best = std::min(best, Seconds(from, to, frequency));
    }
    // data still holds the output of the last run; Choose also relies on this to keep the
    // provider's bytes.
    if (expected && data != *expected) return -1;
    return best;
}

// The processor's instructions are taken only when they give the provider's bytes and the provider
// is far slower than them (Wine's bcrypt runs AES-ECB a block at a time); on Windows itself, whose
// provider uses the same instructions, the provider stays.
AesEngine Choose() {
    constexpr double kFarSlower = 4;
    std::uint8_t key[32];
    // A fixed pattern serves as the test key; it protects nothing, and its 32 bytes exercise the
    // longest schedule.
    for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(i * 29 + 7);
    auto platform = CreateCngAes(key);
    auto processor = CreateProcessorAes(key);
    if (!platform || !processor) return AesEngine::Platform;
    std::vector<std::uint8_t> input(16384), data, byPlatform;
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    const double tPlatform = TimeCipher(*platform, data, input, nullptr);
    // Any failure, here or below, settles on the provider, so the processor's path is taken only
    // on a full match.
    if (tPlatform < 0) return AesEngine::Platform;
    byPlatform = data;
    const double tProcessor = TimeCipher(*processor, data, input, &byPlatform);
    if (tProcessor < 0) return AesEngine::Platform;
    // 50 µs against 10 µs chooses the processor, while 30 µs against 10 µs stays with the
    // provider. Two times of zero also stay, as the comparison is strict.
    return tPlatform > kFarSlower * tProcessor ? AesEngine::Processor : AesEngine::Platform;
}

}  // namespace

AesEngine ChosenAesEngine() {
    // Measured once per process; the first caller pays for the timing and everyone after gets the
    // same answer.
    static const AesEngine chosen = Choose();
    return chosen;
}

// Uses the engine it is given, with neither the timing nor the cross-check of AesEcb::Create. Null
// when the key length is wrong, or when the processor is requested and lacks the instructions.
std::unique_ptr<AesEcb> CreateAesEcb(std::span<const std::uint8_t> key, AesEngine engine) {
    return engine == AesEngine::Processor ? CreateProcessorAes(key) : CreateCngAes(key);
}

std::unique_ptr<AesEcb> AesEcb::Create(std::span<const std::uint8_t> key) {
    if (ChosenAesEngine() == AesEngine::Processor) {
        // The key's schedule checked against the provider's cipher on one block before it is used.
        auto platform = CreateCngAes(key);
        auto processor = CreateProcessorAes(key);
        // With a wrong key length both are null, so the caller gets null; if only the processor's
        // cipher is missing, the provider's is used.
        if (!platform || !processor) return platform;
        std::uint8_t a[16], b[16];
        for (int i = 0; i < 16; ++i) a[i] = b[i] = static_cast<std::uint8_t>(0xA5 ^ i);
        // Both buffers start with the same 16 bytes. A failed call or a single differing byte
        // falls through to the provider's cipher.
        if (platform->EncryptBlocks(a, 1) && processor->EncryptBlocks(b, 1) && std::memcmp(a, b, 16) == 0)
            return processor;
        return platform;
    }
    return CreateCngAes(key);
}

}  // namespace vkzip::crypto
