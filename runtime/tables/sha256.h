// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256, for the owner-password verifier of table files.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vk::tables {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
  public:
    Sha256();
    void Update(const void* data, std::size_t size);
    Sha256Digest Final();

  private:
    void Block(const std::uint8_t* p);
    std::uint32_t h_[8];
    std::uint8_t buffer_[64];
    std::size_t used_ = 0;
    std::uint64_t total_ = 0;
};

Sha256Digest Sha256Of(const void* data, std::size_t size);
Sha256Digest HmacSha256(std::string_view key, const void* data, std::size_t size);
// Derives `length` bytes from the password and salt with `iterations` rounds.
std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view password, const void* salt, std::size_t saltSize,
                                       std::uint32_t iterations, std::size_t length);

}  // namespace vk::tables
