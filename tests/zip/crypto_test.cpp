// Known answers for the platform crypto (CNG under Wine, OpenSSL natively) and the two zip encryptions
// built on it. The same vectors run against both back ends.
#include "zip/crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zip/winzip_aes.h"
#include "zip/zipcrypto.h"

namespace vkzip::test {
namespace {

// Checks the crypto primitives against fixed vectors, then the two zip encryptions with fixed data
// and round trips. Vectors are kept as hex text: small helpers turn them into bytes for the calls
// and turn results back into lowercase hex, so a mismatch prints in readable form. The WinZip AES
// tests share one stored member and run it in both directions, first decrypting it and then
// producing the same bytes again. Encryption and decryption work in place and carry state from
// call to call, so each test keeps to one order: header, data in sequence, then the authentication
// code.
std::vector<std::uint8_t> Hex(std::string_view h) {
    std::vector<std::uint8_t> v;
    // The bound i + 1 drops an odd last digit instead of reading past the end. Ten digits such as
    // "0001020304" give five bytes.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        v.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return v;
}

// The high half of each byte comes first and the letters are lowercase, because results are
// compared as text with the expected strings: 0x5a gives "5a".
std::string ToHex(const std::uint8_t* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// This is a view and not a copy, so the text must outlive the span. The length comes from the
// string_view, which keeps zero bytes inside a salt.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crypto, Pbkdf2Sha1Rfc6070) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view password, salt;
        unsigned iterations;
        const char* expected;
    } cases[] = {
        {"password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"sv, "sa\0lt"sv, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
        // Longer than SHA-1's block, so the key is its hash; what AES-256 derives (four blocks, cut).
        {"Long passphrase of an office: "
         "\u0414\u043d\u0435\u0432\u043d\u0438\u043a "
         "\u03b7\u03bc\u03b5\u03c1\u03bf\u03bb\u03cc\u03b3\u03b9\u03bf "
         "\u65e5\u8a18 \U0001F4D2 "
         "\u0414\u043d\u0435\u0432\u043d\u0438\u043a "
         "\u03b7\u03bc\u03b5\u03c1\u03bf\u03bb\u03cc\u03b3\u03b9\u03bf "
         "\u65e5\u8a18 \U0001F4D2 ",
         "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"sv, 1000,
         "64112a5b2e5dc0c98d96d3e767c6daa67d90492685922115d7b93345db50911653d97c9898d43c534a59d8349b324481f74"
         "7a5288fef8e4b7a2273134179c7c43994"},
        {std::string_view("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 64), "salt", 3,
         "7e83bd3be356536e1b79d79236d0536da34ede2c"},  // exactly one block: used as it is
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out(std::string_view(c.expected).size() / 2);
        ASSERT_TRUE(crypto::Pbkdf2Sha1(c.password, Bytes(c.salt), c.iterations, out));
        EXPECT_EQ(ToHex(out.data(), out.size()), c.expected) << c.password << " " << c.iterations;
    }
}

TEST(Crypto, HmacSha1Rfc2202InOneOrManyPieces) {
    // The 80-byte key is longer than SHA-1's 64-byte block, so it takes the path where HMAC hashes
    // the key first.
    struct Case {
        std::vector<std::uint8_t> key;
        std::string data;
        const char* expected;
    } cases[] = {
        {std::vector<std::uint8_t>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::vector<std::uint8_t>(20, 0xaa), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::vector<std::uint8_t>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    };
    for (const auto& c : cases) {
        // Piece 0 stands for a single Update with all the data. Size 7 splits "Hi There" into 7
        // bytes and 1, and the min in the loop trims that last piece.
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            // A new object for each piece size, so nothing carries over from the run before.
            auto mac = crypto::HmacSha1::Create(c.key);
            ASSERT_TRUE(mac);
            auto data = Bytes(c.data);
            if (piece == 0) {
                mac->Update(data);
            } else {
                for (std::size_t i = 0; i < data.size(); i += piece)
                    mac->Update(data.subspan(i, std::min(piece, data.size() - i)));
            }
            std::uint8_t out[20];
            mac->Final(out);
            EXPECT_EQ(ToHex(out, 20), c.expected) << c.data << " pieces of " << piece;
        }
    }
}

// Every engine this build and processor have: the platform's always; the processor's instructions on
// Windows with AES-NI (taken where the provider is far slower, as under Wine).
std::vector<crypto::AesEngine> AvailableEngines() {
    std::vector<crypto::AesEngine> engines{crypto::AesEngine::Platform};
    if (crypto::CreateAesEcb(std::vector<std::uint8_t>(16), crypto::AesEngine::Processor))
        engines.push_back(crypto::AesEngine::Processor);
    return engines;
}

TEST(Crypto, AesFips197OnEveryEngine) {
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
        // The keys of the standard's key expansion examples (appendix A), for schedules of all three sizes.
        {"2b7e151628aed2a6abf7158809cf4f3c", "8df4e9aac5c7573a27d8d055d6e4d64b"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "eb1b03f2acb64bcf28c9991cc8a4fa50"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "d83414223d20a0c928b136c884d07ea2"},
    };
    for (crypto::AesEngine engine : AvailableEngines()) {
        for (const auto& c : cases) {
            auto aes = crypto::CreateAesEcb(Hex(c.key), engine);
            ASSERT_TRUE(aes);
            // Five blocks: the processor's engine takes four at a time and then one.
            auto block =
                Hex(std::string("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"
                                "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"
                                "00112233445566778899aabbccddeeff"));
            ASSERT_TRUE(aes->EncryptBlocks(block.data(), 5));
            for (int b = 0; b < 5; ++b)  // ECB: the same block five times
                EXPECT_EQ(ToHex(block.data() + 16 * b, 16), c.expected) << static_cast<int>(engine);
        }
        EXPECT_FALSE(crypto::CreateAesEcb(Hex("0001020304"), engine));
    }
    EXPECT_FALSE(crypto::AesEcb::Create(Hex("0001020304")));
}

// The engines agree over a long run of different blocks, for every key size; the chosen one is an
// engine there is.
TEST(Crypto, AesEnginesAgree) {
    const auto engines = AvailableEngines();
    const auto chosen = crypto::ChosenAesEngine();
    EXPECT_NE(std::find(engines.begin(), engines.end(), chosen), engines.end());
    for (std::size_t keyLength : {16, 24, 32}) {
        std::vector<std::uint8_t> key(keyLength);
        for (std::size_t i = 0; i < keyLength; ++i) key[i] = static_cast<std::uint8_t>(i * 53 + keyLength);
        std::vector<std::uint8_t> input(16 * 1027);
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 7 ^ (i >> 4));
        auto reference = input;
        ASSERT_TRUE(
            crypto::CreateAesEcb(key, crypto::AesEngine::Platform)->EncryptBlocks(reference.data(), 1027));
        for (crypto::AesEngine engine : engines) {
            auto data = input;
            ASSERT_TRUE(crypto::CreateAesEcb(key, engine)->EncryptBlocks(data.data(), 1027));
            EXPECT_TRUE(data == reference) << keyLength << " engine " << static_cast<int>(engine);
        }
        auto data = input;
        ASSERT_TRUE(crypto::AesEcb::Create(key)->EncryptBlocks(data.data(), 1027));
        EXPECT_TRUE(data == reference) << keyLength << " chosen engine";
    }
}

TEST(Crypto, RandomBytesDiffer) {
    // Both arrays start as zeros, so a RandomBytes that reports success without writing anything
    // fails the comparison. Two real 16-byte results are equal by chance only once in 2^128.
    std::uint8_t a[16] = {}, b[16] = {};
    ASSERT_TRUE(crypto::RandomBytes(a));
    ASSERT_TRUE(crypto::RandomBytes(b));
    EXPECT_NE(ToHex(a, 16), ToHex(b, 16));
}

// A member written by 7-Zip (AES-256, stored, password "abc", text "hello, removals").
const char* kSalt = "b9aa734c597c869a413caed498c99cbc";
// These two bytes follow the salt in the header. They let Create refuse a wrong password before it
// has seen any data.
const char* kVerifier = "f571";
// 15 bytes, as many as the text has: the cipher is used as a key stream, so nothing is padded.
const char* kCipher = "e17766b97f33c3a2a6c49c37978a4a";
// The ten-byte authentication code, which Check compares after the data has gone through Decrypt.
const char* kCode = "55b95775ec396323df5a";

TEST(WinZipAes, DecryptsAMemberOfAnotherProgram) {
    auto header = Hex(std::string(kSalt) + kVerifier);
    aes::Decryptor::Status st;
    auto d = aes::Decryptor::Create("abc", aes::kStrength256, header, st);
    ASSERT_TRUE(d);
    EXPECT_EQ(st, aes::Decryptor::Status::Ok);
    auto data = Hex(kCipher);
    // The second call has to go on at byte 5 of the key stream, in the middle of the first 16-byte
    // AES block. Starting a new block there would spoil the rest of the text.
    d->Decrypt(data.data(), 5);  // in pieces across the key stream
    d->Decrypt(data.data() + 5, data.size() - 5);
    EXPECT_EQ(std::string(data.begin(), data.end()), "hello, removals");
    EXPECT_TRUE(d->Check(Hex(kCode).data()));

    // Only the password differs here. The header alone is enough to tell, and st gives the reason
    // for the empty result.
    EXPECT_FALSE(aes::Decryptor::Create("abd", aes::kStrength256, header, st));
    EXPECT_EQ(st, aes::Decryptor::Status::WrongPassword);
}

TEST(WinZipAes, EncryptsWhatTheOtherProgramWrote) {
    auto salt = Hex(kSalt);
    auto e = aes::Encryptor::Create("abc", aes::kStrength256, salt);
    ASSERT_TRUE(e);
    EXPECT_EQ(ToHex(e->Header().data(), e->Header().size()), std::string(kSalt) + kVerifier);
    std::string text = "hello, removals";
    std::vector<std::uint8_t> data(text.begin(), text.end());
    ASSERT_TRUE(e->Encrypt(data.data(), data.size()));
    EXPECT_EQ(ToHex(data.data(), data.size()), kCipher);
    std::uint8_t code[aes::kCodeLength];
    e->Finish(code);
    EXPECT_EQ(ToHex(code, sizeof code), kCode);
}

TEST(WinZipAes, StreamsOfAnyLengthRoundTripAndTamperingFailsTheCode) {
    for (int strength : {aes::kStrength128, aes::kStrength192, aes::kStrength256}) {
        std::vector<std::uint8_t> salt(aes::SaltLength(strength), 0x5a);
        auto e = aes::Encryptor::Create("pw", strength, salt);
        ASSERT_TRUE(e);
        std::vector<std::uint8_t> plain(10000);
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
        auto data = plain;
        // Uneven pieces that cross the key stream's internal buffer.
        for (std::size_t i = 0, step = 1; i < data.size(); i += step, step = step * 3 % 4999 + 1)
            ASSERT_TRUE(e->Encrypt(data.data() + i, std::min(step, data.size() - i)));
        std::uint8_t code[aes::kCodeLength];
        e->Finish(code);
        std::vector<std::uint8_t> header(e->Header().begin(), e->Header().end());
        for (bool tamper : {false, true}) {
            auto copy = data;
            if (tamper) copy[4321] ^= 1;
            aes::Decryptor::Status st;
            auto d = aes::Decryptor::Create("pw", strength, header, st);
            ASSERT_TRUE(d);
            d->Decrypt(copy.data(), copy.size());
            EXPECT_EQ(d->Check(code), !tamper) << strength;
            if (!tamper) {
                EXPECT_EQ(copy, plain);
            }
        }
    }
}

// The key stream against one made a block at a time from the cipher and the little-endian counter,
// with pieces that end off the 16-byte blocks and off the stretches the stream makes at once.
TEST(WinZipAes, TheKeyStreamIsTheCounterEncryptedWhateverThePieces) {
    const std::vector<std::uint8_t> key(32, 0x3c);
    const std::size_t total = 5 * aes::CtrStream::kStretch + 777;
    std::vector<std::uint8_t> expected(total);
    auto ecb = crypto::AesEcb::Create(key);
    ASSERT_TRUE(ecb);
    for (std::size_t b = 0; b * 16 < total; ++b) {
        std::uint8_t block[16] = {};
        for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>((b + 1) >> (8 * i));
        ASSERT_TRUE(ecb->EncryptBlocks(block, 1));
        std::memcpy(expected.data() + b * 16, block, std::min<std::size_t>(16, total - b * 16));
    }
    const std::size_t s = aes::CtrStream::kStretch;
    const std::vector<std::vector<std::size_t>> plans = {
        {},                                 // one call over several stretches
        {1, 15, 17, 31, s - 64, 3, s + 5},  // off the blocks, across a stretch's end
        {s - 1, 2, s, 2 * s + 1},           // a stretch less one, then a piece across it
        {7, 4096, 4095, 3 * s},
    };
    for (const auto& plan : plans) {
        aes::CtrStream ctr;
        ASSERT_TRUE(ctr.Init(key));
        std::vector<std::uint8_t> data(total, 0);
        std::size_t off = 0;
        for (std::size_t piece : plan) {
            const std::size_t n = std::min(piece, total - off);
            ASSERT_TRUE(ctr.Apply(data.data() + off, n));
            off += n;
        }
        ASSERT_TRUE(ctr.Apply(data.data() + off, total - off));  // the rest in one call
        for (std::size_t i = 0; i < total; ++i) {
            if (data[i] != expected[i]) {
                ADD_FAILURE() << "byte " << i << " of the key stream differs (plan of " << plan.size()
                              << " pieces)";
                break;
            }
        }
    }
}

// Past the first megabyte, the code is computed on a thread of its own over a copy of the ciphertext: the
// code still covers every byte, in order, whatever the mix of small and large pieces, and a tampered
// byte in any piece still fails it.
TEST(WinZipAes, TheCodeComputedAsideStillCoversEveryPiece) {
    const std::size_t big = aes::Decryptor::kHashAside;
    struct Case {
        const char* what;
        std::vector<std::size_t> pieces;
        bool aside;
    } cases[] = {
        {"less than kHashAside before the last piece", {1000, 5000, big - 6001, 3 * big}, false},
        {"large pieces", {big, 2 * big + 3, big}, true},
        {"small before and after large", {17, big - 17, 3, 2 * big + 5, 1}, true},
    };
    const std::string password = "\u0414\u043d\u0435\u0432\u043d\u0438\u043a \U0001F4D2";
    const std::vector<std::uint8_t> salt(aes::SaltLength(aes::kStrength256), 0x21);
    for (const auto& c : cases) {
        std::size_t total = 0;
        for (std::size_t p : c.pieces) total += p;
        std::vector<std::uint8_t> plain(total);
        for (std::size_t i = 0; i < total; ++i) plain[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
        auto e = aes::Encryptor::Create(password, aes::kStrength256, salt);
        ASSERT_TRUE(e);
        auto cipher = plain;
        ASSERT_TRUE(e->Encrypt(cipher.data(), cipher.size()));
        std::uint8_t code[aes::kCodeLength];
        e->Finish(code);
        const std::vector<std::uint8_t> header(e->Header().begin(), e->Header().end());
        // No change, then one byte changed in the first, a middle and the last piece.
        for (std::size_t at : {total, std::size_t{0}, total / 2, total - 1}) {
            auto data = cipher;
            if (at < total) data[at] ^= 0x40;
            aes::Decryptor::Status st;
            auto d = aes::Decryptor::Create(password, aes::kStrength256, header, st);
            ASSERT_TRUE(d);
            std::size_t off = 0;
            for (std::size_t p : c.pieces) {
                d->Decrypt(data.data() + off, p);
                off += p;
            }
            EXPECT_EQ(d->HashingAside(), c.aside) << c.what;
            EXPECT_EQ(d->Check(code), at == total) << c.what << ", byte " << at << " changed";
            if (at == total) {
                EXPECT_TRUE(data == plain) << c.what;
            }
        }
        // Left before its check: it ends without waiting for anything else.
        aes::Decryptor::Status st;
        auto d = aes::Decryptor::Create(password, aes::kStrength256, header, st);
        ASSERT_TRUE(d);
        auto data = cipher;
        for (std::size_t off = 0, i = 0; i < c.pieces.size(); off += c.pieces[i++])
            d->Decrypt(data.data() + off, c.pieces[i]);
    }
}

TEST(ZipCrypto, RoundTripsAndChecksTheHeaderByte) {
    // The keys change with every byte they process. The same object must therefore make the header
    // first and then encrypt the data, and the reading side must go through the header in the same
    // way before it decrypts.
    zipcrypto::Keys enc("secret");
    std::uint8_t header[zipcrypto::kHeaderLength];
    ASSERT_TRUE(zipcrypto::MakeHeader(enc, 0xA7, header));
    std::string text = "The quick brown fox jumps over the lazy dog";
    std::vector<std::uint8_t> data(text.begin(), text.end());
    enc.Encrypt(data.data(), data.size());
    EXPECT_NE(std::string(data.begin(), data.end()), text);

    zipcrypto::Keys dec("secret");
    ASSERT_TRUE(zipcrypto::CheckHeader(dec, header, 0xA7));
    dec.Decrypt(data.data(), data.size());
    EXPECT_EQ(std::string(data.begin(), data.end()), text);

    // The header holds one check byte, so a wrong password passes it for about one random header in
    // 256: over many headers it must be refused nearly always, and the right one never.
    int passed = 0;
    // With 64 headers a wrong password is expected to pass 64 / 256 = 0.25 times, so the limit of
    // 4 below leaves ample room for chance. New Keys are needed on each turn, because handling a
    // header moves them on.
    for (int i = 0; i < 64; ++i) {
        zipcrypto::Keys e("secret");
        ASSERT_TRUE(zipcrypto::MakeHeader(e, 0xA7, header));
        zipcrypto::Keys right("secret");
        EXPECT_TRUE(zipcrypto::CheckHeader(right, header, 0xA7));
        zipcrypto::Keys wrong("Secret");
        if (zipcrypto::CheckHeader(wrong, header, 0xA7)) ++passed;
    }
    EXPECT_LE(passed, 4);
}

}  // namespace
// A cipher whose platform call fails (BCryptEncrypt's status, EVP's return): the key stream must
// never be the counter blocks themselves, which would leave the data readable.
class FailingAes final : public crypto::AesEcb {
  public:
    explicit FailingAes(int goodCalls) : good_(goodCalls) {}
    bool EncryptBlocks(std::uint8_t* data, std::size_t blocks) override {
        if (good_-- > 0) {
            for (std::size_t i = 0; i < blocks * 16; ++i) data[i] ^= 0xA5;
            return true;
        }
        return false;  // the data stays as it came: the counter blocks
    }

  private:
    int good_;
};

TEST(WinZipAes, AFailingCipherStopsTheStreamInsteadOfApplyingTheCounter) {
    for (int goodCalls : {0, 1}) {
        aes::CtrStream ctr;
        ASSERT_TRUE(ctr.InitWith(std::make_unique<FailingAes>(goodCalls)));
        std::vector<std::uint8_t> data(2 * aes::CtrStream::kStretch + 1000, 0);
        EXPECT_FALSE(ctr.Apply(data.data(), data.size())) << goodCalls;
        EXPECT_TRUE(ctr.Failed());
        std::uint8_t more[16] = {};
        EXPECT_FALSE(ctr.Apply(more, sizeof more)) << "a failed stream stays failed";
        // What was applied before the failure is the good key stream; nothing after it is a counter.
        for (std::size_t i = 0; i < data.size(); ++i) {
            const bool good = goodCalls > 0 && i < aes::CtrStream::kStretch;
            if (!good && data[i] != 0) {
                ADD_FAILURE() << "byte " << i << " was changed by a failed cipher (goodCalls " << goodCalls
                              << ")";
                break;
            }
        }
    }
}

}  // namespace vkzip::test
