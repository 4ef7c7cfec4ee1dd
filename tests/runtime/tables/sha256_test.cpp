/*
 * Compares SHA-256, HMAC-SHA-256 and PBKDF2 output with fixed hex digests. Input goes in whole
 * through Sha256Of or in pieces through Update and Final, and both ways must agree.
 */
#include "runtime/tables/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace vk::tables {
namespace {

// Works for a fixed-size digest as well as a derived key of chosen length. High half first, in
// lower case: 0xe3 becomes "e3".
template <class Bytes>
std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

TEST(Sha256, KnownDigests) {
    const std::string thousand(1000, 'a');  // spans several blocks and a partial one
    struct Case {
        std::string input, digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {thousand, "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
        // The padding's edges: the length fits the last block, just does not, and a full block.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    // Padding adds one marker byte and an eight-byte length: 55 + 1 + 8 = 64 just fills a block,
    // while 56 bytes need a second one.
    for (const Case& c : cases) EXPECT_EQ(Hex(Sha256Of(c.input.data(), c.input.size())), c.digest);
    // Fed in uneven pieces.
    Sha256 s;
    // Pieces of 7 do not divide a 64-byte block, so some straddle a boundary. 1000 is 142 * 7 + 6;
    // min keeps the last piece at 6 bytes.
    for (std::size_t i = 0; i < thousand.size(); i += 7)
        s.Update(thousand.data() + i, std::min<std::size_t>(7, thousand.size() - i));
    EXPECT_EQ(Hex(s.Final()), cases[2].digest);
}

TEST(Sha256, HmacAndPbkdf2KnownVectors) {
    const std::string fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Hex(HmacSha256("key", fox.data(), fox.size())),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    struct Case {
        std::string password, salt;
        std::uint32_t iterations;
        // In bytes. The digest has 32, so 64 takes two whole output blocks and 40 takes one and a
        // quarter, which tests the cut.
        std::size_t length;
        std::string derived;
    } cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b845b1e30bd50"
         "9112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a2"
         "72bdebba1d07"
         "8478f62b397f33c8d"},
        {std::string(100, 'k'), "salt", 2, 40,  // a key longer than a block is hashed first
         "2c1357648009149f57e4d5544c3435bbca87a6b231300fa3abb2a89b50f56ec3eb3e22ce8267e0fe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Pbkdf2Sha256(c.password, c.salt.data(), c.salt.size(), c.iterations, c.length)),
                  c.derived);
}

}  // namespace
}  // namespace vk::tables
