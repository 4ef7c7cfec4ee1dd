// The crypto the zip layer needs, from the platform: CNG on Windows, OpenSSL natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vkzip::crypto {

// Fills `out` with cryptographically strong random bytes. False on failure.
[[nodiscard]] bool RandomBytes(std::span<std::uint8_t> out);

// PBKDF2-HMAC-SHA1.
[[nodiscard]] bool Pbkdf2Sha1(std::string_view password, std::span<const std::uint8_t> salt,
                              unsigned iterations, std::span<std::uint8_t> out);

// Incremental HMAC-SHA1.
class HmacSha1 {
  public:
    static std::unique_ptr<HmacSha1> Create(std::span<const std::uint8_t> key);
    virtual ~HmacSha1() = default;
    virtual void Update(std::span<const std::uint8_t> data) = 0;
    virtual void Final(std::uint8_t out[20]) = 0;
};

// AES in ECB mode on single 16-byte blocks (the CTR mode of WinZip AES is built on it).
class AesEcb {
  public:
    // 16, 24 or 32 bytes; the cipher of ChosenAesEngine().
    static std::unique_ptr<AesEcb> Create(std::span<const std::uint8_t> key);
    virtual ~AesEcb() = default;
    // Encrypts `blocks` consecutive 16-byte blocks in place; false when the platform's cipher failed
    // (the data is then not encrypted and must not be used).
    [[nodiscard]] virtual bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) = 0;
};

// Where AES runs. The platform's provider, unless the processor's AES instructions are measured far
// faster than it (once per process): then those, with each key's schedule checked against the
// provider's cipher before use. Natively, and wherever the processor lacks them, always the platform.
enum class AesEngine { Platform, Processor };
[[nodiscard]] AesEngine ChosenAesEngine();
// The cipher of one engine; nullptr for a bad key or an engine this build or processor lacks.
std::unique_ptr<AesEcb> CreateAesEcb(std::span<const std::uint8_t> key, AesEngine engine);

}  // namespace vkzip::crypto
