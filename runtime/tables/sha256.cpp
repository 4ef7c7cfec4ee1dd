/*
 * Hashes bytes in 64-byte blocks and builds a keyed hash and a password-based key derivation on
 * top. Update gathers input in a buffer and passes each full block to Block, which folds it into
 * the eight state words; Final pads what is left and writes the state out. Hmac keeps two hash
 * states already fed with the key, and Pbkdf2Sha256 copies them for each round instead of hashing
 * the password again. Final pads in place and does not restore the starting state, so a Sha256
 * object serves one message.
 */
#include "runtime/tables/sha256.h"

#include <algorithm>
#include <cstring>

namespace vk::tables {

namespace {

constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline std::uint32_t Rotr(std::uint32_t x, int n) {
    // n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
    // 32-bit value.
    return (x >> n) | (x << (32 - n));
}

}  // namespace

Sha256::Sha256()
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const std::uint8_t* p) {
    std::uint32_t w[64];
    // Bytes are assembled most significant first by shifts, so the result does not depend on the
    // machine's byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | p[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    // The sums wrap modulo 2^32, as the algorithm requires; the unsigned type makes that well
    // defined.
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
}

void Sha256::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    total_ += size;
    while (size > 0) {
        // used_ is below 64 between calls, so n is at least 1 here and Final has room for its
        // marker byte. With 60 bytes waiting and 10 arriving, 4 complete the block and 6 stay in
        // the buffer.
        const std::size_t n = std::min<std::size_t>(64 - used_, size);
        std::memcpy(buffer_ + used_, p, n);
        used_ += n;
        p += n;
        size -= n;
        if (used_ == 64) {
            Block(buffer_);
            used_ = 0;
        }
    }
}

Sha256Digest Sha256::Final() {
    const std::uint64_t bits = total_ * 8;
    buffer_[used_++] = 0x80;
    // The length needs the last 8 bytes of a block. With 55 bytes left over, the marker makes
    // used_ 56 and one block suffices; with 56 it becomes 57, so this block is zero-filled and the
    // length goes into another.
    if (used_ > 56) {
        std::memset(buffer_ + used_, 0, 64 - used_);
        Block(buffer_);
        used_ = 0;
    }
    std::memset(buffer_ + used_, 0, 56 - used_);
    // Most significant byte first: a 3-byte message has 24 bits, so buffer_[63] is 24 and the
    // seven bytes before it are 0.
    for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Block(buffer_);
    used_ = 0;
    Sha256Digest out;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h_[i] >> (24 - 8 * j));
    return out;
}

Sha256Digest Sha256Of(const void* data, std::size_t size) {
    Sha256 s;
    s.Update(data, size);
    return s.Final();
}

namespace {

// HMAC with the key's inner and outer states computed once, for the many rounds of PBKDF2.
class Hmac {
  public:
    explicit Hmac(std::string_view key) {
        std::uint8_t k[64] = {};
        // A key of exactly 64 bytes is used as it is; a longer one is replaced by its 32-byte
        // digest, and zeros fill the rest.
        if (key.size() > 64) {
            const Sha256Digest d = Sha256Of(key.data(), key.size());
            std::memcpy(k, d.data(), d.size());
        } else {
            std::memcpy(k, key.data(), key.size());
        }
        std::uint8_t ipad[64], opad[64];
        for (int i = 0; i < 64; ++i) {
            ipad[i] = k[i] ^ 0x36;
            opad[i] = k[i] ^ 0x5c;
        }
        // Each pad is exactly one block, so it is compressed at once and both states are left with
        // an empty buffer.
        inner_.Update(ipad, 64);
        outer_.Update(opad, 64);
    }
    Sha256Digest Mac(const void* data, std::size_t size) const {
        // Works on copies, so the keyed states stay intact for the next call.
        Sha256 in = inner_;
        in.Update(data, size);
        const Sha256Digest d = in.Final();
        Sha256 out = outer_;
        out.Update(d.data(), d.size());
        return out.Final();
    }

  private:
    Sha256 inner_;
    Sha256 outer_;
};

}  // namespace

Sha256Digest HmacSha256(std::string_view key, const void* data, std::size_t size) {
    return Hmac(key).Mac(data, size);
}

std::vector<std::uint8_t> Pbkdf2Sha256(std::string_view password, const void* salt, std::size_t saltSize,
                                       std::uint32_t iterations, std::size_t length) {
    const Hmac hmac(password);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> block(static_cast<const std::uint8_t*>(salt),
                                    static_cast<const std::uint8_t*>(salt) + saltSize);
    block.resize(saltSize + 4);
    // Each pass yields 32 bytes, its number, from 1, appended to the salt in big-endian order. A
    // length of 40 takes two passes, the second giving 8 bytes; a length of 0 gives an empty
    // result.
    for (std::uint32_t i = 1; out.size() < length; ++i) {
        block[saltSize] = static_cast<std::uint8_t>(i >> 24);
        block[saltSize + 1] = static_cast<std::uint8_t>(i >> 16);
        block[saltSize + 2] = static_cast<std::uint8_t>(i >> 8);
        block[saltSize + 3] = static_cast<std::uint8_t>(i);
        Sha256Digest u = hmac.Mac(block.data(), block.size());
        Sha256Digest t = u;
        // Starts at 1 because the MAC of salt and block number was the first round.
        for (std::uint32_t r = 1; r < iterations; ++r) {
            u = hmac.Mac(u.data(), u.size());
            for (std::size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
        }
        const std::size_t n = std::min(t.size(), length - out.size());
        out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

}  // namespace vk::tables
