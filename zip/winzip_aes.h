// WinZip AES member encryption: PBKDF2-HMAC-SHA1 key derivation (1000 iterations), AES in CTR mode with
// a little-endian counter starting at 1, and HMAC-SHA1 over the ciphertext cut to a 10-byte code.
// A member's data is: salt, 2-byte password verifier, ciphertext, authentication code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "zip/crypto.h"

namespace vkzip::aes {

constexpr int kStrength128 = 1;
constexpr int kStrength192 = 2;
constexpr int kStrength256 = 3;
constexpr std::size_t kVerifierLength = 2;
constexpr std::size_t kCodeLength = 10;
constexpr unsigned kIterations = 1000;

// 8, 12 or 16 for strengths 1..3; 0 for anything else.
std::size_t SaltLength(int strength);
// 16, 24 or 32 for strengths 1..3; 0 for anything else.
std::size_t KeyLength(int strength);

// Derived key material of one member.
struct Keys {
    std::uint8_t enc[32] = {};
    std::uint8_t mac[32] = {};
    std::uint8_t verifier[2] = {};
    std::size_t keyLength = 0;
};
[[nodiscard]] bool DeriveKeys(std::string_view password, int strength, std::span<const std::uint8_t> salt,
                              Keys& out);

// The CTR key stream shared by both directions.
class CtrStream {
  public:
    // The key stream is made this many bytes at a time with one call of the cipher.
    static constexpr std::size_t kStretch = 16384;
    [[nodiscard]] bool Init(std::span<const std::uint8_t> key);
    // The same with a cipher of the caller's (a test's cipher that fails).
    [[nodiscard]] bool InitWith(std::unique_ptr<crypto::AesEcb> aes);
    // False once the cipher has failed: from then on nothing is applied, and the data must not be used.
    [[nodiscard]] bool Apply(std::uint8_t* data, std::size_t n);
    [[nodiscard]] bool Failed() const { return failed_; }

  private:
    // Encrypts the next `blocks` counter values into the start of `stream_`.
    [[nodiscard]] bool Refill(std::size_t blocks);
    std::unique_ptr<crypto::AesEcb> aes_;
    std::uint64_t low_ = 0, high_ = 0;  // the counter of the last block made
    static constexpr std::size_t kMinBlocks = 256;
    std::uint8_t stream_[kStretch] = {};
    std::size_t used_ = sizeof stream_;
    bool failed_ = false;
};

class Encryptor {
  public:
    // Derives the keys from the password and the given salt (random in real use).
    [[nodiscard]] static std::unique_ptr<Encryptor> Create(std::string_view password, int strength,
                                                           std::span<const std::uint8_t> salt);
    // Salt followed by the verifier: what precedes the ciphertext.
    std::span<const std::uint8_t> Header() const { return {header_, headerLength_}; }
    // False when the platform's cipher failed: the data is not encrypted and the member must fail.
    [[nodiscard]] bool Encrypt(std::uint8_t* data, std::size_t n);
    void Finish(std::uint8_t code[kCodeLength]);

  private:
    Encryptor() = default;
    CtrStream ctr_;
    std::unique_ptr<crypto::HmacSha1> mac_;
    std::uint8_t header_[18] = {};
    std::size_t headerLength_ = 0;
};

class Decryptor {
  public:
    enum class Status { Ok, WrongPassword, CryptoFailure };
    // `header` is the salt followed by the verifier, as stored before the ciphertext.
    [[nodiscard]] static std::unique_ptr<Decryptor> Create(std::string_view password, int strength,
                                                           std::span<const std::uint8_t> header,
                                                           Status& status);
    ~Decryptor();
    Decryptor(const Decryptor&) = delete;
    Decryptor& operator=(const Decryptor&) = delete;
    // Once kHashAside bytes have been hashed, the code of the rest is computed on a thread of its own over
    // a copy of the ciphertext, while the caller decrypts and inflates. Not sooner: a thread takes
    // about 1.3 ms to start and end under Wine (30 us natively), the time it hashes 1 MB in.
    static constexpr std::size_t kHashAside = 1024 * 1024;
    void Decrypt(std::uint8_t* data, std::size_t n);
    // True when the stored code matches the ciphertext seen and the cipher never failed.
    [[nodiscard]] bool Check(const std::uint8_t code[kCodeLength]);
    // Whether the code is being computed on its own thread (for tests).
    [[nodiscard]] bool HashingAside() const { return aside_ != nullptr; }

  private:
    class Aside;
    Decryptor() = default;
    CtrStream ctr_;
    std::unique_ptr<crypto::HmacSha1> mac_;
    std::unique_ptr<Aside> aside_;
    std::uint64_t hashedHere_ = 0;  // bytes hashed on the caller's thread
    bool asideTried_ = false;
};

}  // namespace vkzip::aes
