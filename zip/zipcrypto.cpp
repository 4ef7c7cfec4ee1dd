/*
 * Stream cipher whose three key words are stirred by each plaintext byte, so order matters: the
 * password seeds a Keys object, the header goes through it first, then the data, in sequence.
 * Encrypt and Decrypt both feed plaintext to Update, which keeps the two sides in step.
 */
#include "zip/zipcrypto.h"

#include <array>
#include <cstring>
#include <span>

#include "zip/crypto.h"

namespace vkzip::zipcrypto {

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr auto kCrc = MakeCrcTable();

std::uint32_t Crc1(std::uint32_t crc, std::uint8_t b) {
    return kCrc[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

}  // namespace

Keys::Keys(std::string_view password) {
    for (char c : password) Update(static_cast<std::uint8_t>(c));
}

Keys::~Keys() {
    // Writing through volatile keeps the compiler from dropping stores to a dying object.
    volatile std::uint32_t* v[] = {&k0_, &k1_, &k2_};
    for (auto* p : v) *p = 0;
}

void Keys::Update(std::uint8_t plain) {
    k0_ = Crc1(k0_, plain);
    k1_ = (k1_ + (k0_ & 0xFF)) * 134775813u + 1;
    k2_ = Crc1(k2_, static_cast<std::uint8_t>(k1_ >> 24));
}

std::uint8_t Keys::StreamByte() const {
    // With k2_ ending in 0x7890, t is 0x7892, and bits 8 to 15 of 0x7892 * 0x7893 give 0xAB.
    std::uint32_t t = (k2_ & 0xFFFFu) | 2u;
    return static_cast<std::uint8_t>(((t * (t ^ 1u)) >> 8) & 0xFFu);
}

void Keys::Encrypt(std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t p = data[i];
        data[i] = static_cast<std::uint8_t>(p ^ StreamByte());
        Update(p);
    }
}

void Keys::Decrypt(std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t p = static_cast<std::uint8_t>(data[i] ^ StreamByte());
        data[i] = p;
        Update(p);
    }
}

bool MakeHeader(Keys& keys, std::uint8_t check, std::uint8_t out[kHeaderLength]) {
    // On failure `keys` has not advanced.
    if (!crypto::RandomBytes(std::span(out, kHeaderLength - 1))) return false;
    out[kHeaderLength - 1] = check;
    keys.Encrypt(out, kHeaderLength);
    return true;
}

bool CheckHeader(Keys& keys, const std::uint8_t in[kHeaderLength], std::uint8_t check) {
    std::uint8_t h[kHeaderLength];
    std::memcpy(h, in, kHeaderLength);
    keys.Decrypt(h, kHeaderLength);
    // A wrong password still matches about once in 256, and `keys` has moved on 12 bytes either
    // way, so another attempt needs fresh Keys.
    return h[kHeaderLength - 1] == check;
}

}  // namespace vkzip::zipcrypto
