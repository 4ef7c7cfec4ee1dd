// Traditional PKWARE encryption ("ZipCrypto"): weak, but the one that Windows Explorer opens.
// A member's data is a 12-byte encrypted header, whose last byte is a check byte, then the ciphertext.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vkzip::zipcrypto {

constexpr std::size_t kHeaderLength = 12;

class Keys {
  public:
    explicit Keys(std::string_view password);
    ~Keys();
    Keys(const Keys&) = default;
    Keys& operator=(const Keys&) = default;
    void Encrypt(std::uint8_t* data, std::size_t n);
    void Decrypt(std::uint8_t* data, std::size_t n);

  private:
    void Update(std::uint8_t plain);
    std::uint8_t StreamByte() const;
    std::uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

// Builds the encrypted header from 11 random bytes and the check byte (the high byte of the CRC, or of
// the DOS time when the sizes follow the data), advancing `keys`. False when no random bytes were had.
[[nodiscard]] bool MakeHeader(Keys& keys, std::uint8_t check, std::uint8_t out[kHeaderLength]);
// Decrypts a stored header, advancing `keys`; true when its check byte matches.
[[nodiscard]] bool CheckHeader(Keys& keys, const std::uint8_t in[kHeaderLength], std::uint8_t check);

}  // namespace vkzip::zipcrypto
