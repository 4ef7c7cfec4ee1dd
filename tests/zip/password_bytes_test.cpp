// The bytes a password becomes in an archive's keys: AES from its UTF-8, ZipCrypto from the code page
// (Windows-1252 natively, the ANSI code page under Windows), no ZipCrypto for a password the code page
// cannot hold, and reading that also opens the sets that earlier versions of the program wrote.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/zip/password_cases.h"
#include "tests/zip/writer_fixture.h"
#include "zip/password_forms.h"
#include "zip/writer.h"
#include "zip/zipcrypto.h"

namespace vkzip::test {
namespace {

// One member; returns the writer's result.
int WriteSet(const TempDir& dir, const std::string& name, Protection protection, std::string_view password,
             std::string* zip = nullptr) {
    const fs::path src = dir.path() / "src" / "Diary.wld";
    if (!fs::exists(src)) WriteBytes(src, Records(5000, 7));
    WriteOptions o;
    o.protection = protection;
    o.password = password;
    const std::string path = U8(dir.path() / name);
    if (zip) *zip = path;
    return WriteArchive(path, {{U8(src), "DATA/Diary.wld"}}, o);
}

bool Opens(const std::string& zip, std::string_view password) {
    Contents c;
    return ReadAll(zip, std::string(password), c) == VKZ_OK && c.size() == 1 &&
           c.begin()->second == Records(5000, 7);
}

TEST(PasswordBytes, EachSetOpensWithThePasswordTypedAndNotWithALookAlike) {
    TempDir dir("pwbytes");
    int n = 0;
    for (const PasswordCase& c : kPasswordCases) {
        for (Protection p : {Protection::Aes256, Protection::ZipCrypto}) {
            SCOPED_TRACE(std::string(c.label) + (p == Protection::Aes256 ? " AES" : " ZipCrypto"));
            std::string zip;
            const int r = WriteSet(dir, "set" + std::to_string(n++) + ".zip", p, c.typed, &zip);
            if (p == Protection::ZipCrypto && !c.inCodePage) {
                // Refused, with nothing left behind: a stand-in would let other passwords in.
                EXPECT_EQ(r, VKZ_ERR_PASSWORD_CODE_PAGE);
                EXPECT_FALSE(fs::exists(FromU8(zip)));
                continue;
            }
            ASSERT_EQ(r, 1);
            EXPECT_TRUE(Opens(zip, c.typed));
            EXPECT_FALSE(Opens(zip, c.other));
        }
    }
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST(PasswordBytes, TheKeysAreTheUtf8BytesForAesAndTheCodePageBytesForZipCrypto) {
    vk::base::SecretText bytes;
    ASSERT_TRUE(
        password::ZipCryptoForm("Caf\xC3\xA9"
                                "2026",
                                bytes));
    EXPECT_EQ(bytes,
              "Caf\xE9"
              "2026");
    ASSERT_TRUE(
        password::ZipCryptoForm("\xE2\x82\xAC"
                                "5",
                                bytes));  // the euro sign is 0x80 there
    EXPECT_EQ(bytes,
              "\x80"
              "5");
    EXPECT_FALSE(password::ZipCryptoForm("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", bytes));
    EXPECT_TRUE(bytes.empty());

    // The ZipCrypto header of a new set is keyed with the code page's bytes.
    TempDir dir("pwkeys");
    std::string zip;
    ASSERT_EQ(WriteSet(dir, "zc.zip", Protection::ZipCrypto,
                       "Caf\xC3\xA9"
                       "2026",
                       &zip),
              1);
    ZipReader reader;
    ASSERT_EQ(reader.Open(zip), VKZ_OK);
    const ZipEntry& e = reader.Entries().at(0);
    const std::string raw = ReadBytes(FromU8(zip));
    std::uint8_t header[zipcrypto::kHeaderLength];
    std::memcpy(header, raw.data() + e.dataOffset, sizeof header);
    zipcrypto::Keys keys(
        "Caf\xE9"
        "2026");
    EXPECT_TRUE(zipcrypto::CheckHeader(keys, header, static_cast<std::uint8_t>(e.dosTime >> 8)));
}

// Sets written before the password bytes were mended: the AES and ZipCrypto keys came from the code
// page with '?' for each character it lacks, after a cut to 64 bytes of the UTF-8.
TEST(PasswordBytes, SetsOfEarlierVersionsStillOpen) {
    const std::string cyrillic64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i) s += "\xD0\xB6";
        return s;
    }();
    struct Old {
        const char* label;
        std::string typed;
        std::string key;  // the bytes the earlier version keyed the set with
        Protection protection;
    } cases[] = {
        {"code page, AES",
         "Caf\xC3\xA9"
         "2026",
         "Caf\xE9"
         "2026",
         Protection::Aes256},
        {"Cyrillic, AES",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
         "123",
         "??????123", Protection::Aes256},
        {"Cyrillic, ZipCrypto",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
         "123",
         "??????123", Protection::ZipCrypto},
        {"64 Cyrillic letters, AES (cut to 32)", cyrillic64, std::string(32, '?'), Protection::Aes256},
        {"UTF-8 cut to 64 bytes, AES (the restore's safety copies)", cyrillic64 + "\xD0\xB6",
         cyrillic64.substr(0, 64), Protection::Aes256},
    };
    TempDir dir("pwold");
    int n = 0;
    for (const Old& c : cases) {
        SCOPED_TRACE(c.label);
        std::string zip;
        ASSERT_EQ(WriteSet(dir, "old" + std::to_string(n++) + ".zip", c.protection, c.key, &zip), 1);
        EXPECT_TRUE(Opens(zip, c.typed));
    }
}

TEST(PasswordBytes, AnEarlierFormThatPassesTheCheckByteByChanceDoesNotHideTheRightOne) {
    // A new ZipCrypto set of "Café2026" is keyed with the code page's bytes; the reader tries the UTF-8
    // bytes first, and one set in 256 lets them pass the one-byte check. Write sets until one does.
    TempDir dir("pwchance");
    const char* typed =
        "Caf\xC3\xA9"
        "2026";
    for (int i = 0; i < 4000; ++i) {
        std::string zip;
        ASSERT_EQ(WriteSet(dir, "c.zip", Protection::ZipCrypto, typed, &zip), 1);
        std::uint64_t dataOffset = 0;
        std::uint16_t dosTime = 0;
        {
            ZipReader reader;
            ASSERT_EQ(reader.Open(zip), VKZ_OK);
            dataOffset = reader.Entries().at(0).dataOffset;
            dosTime = reader.Entries().at(0).dosTime;
        }
        const std::string raw = ReadBytes(FromU8(zip));
        std::uint8_t header[zipcrypto::kHeaderLength];
        std::memcpy(header, raw.data() + dataOffset, sizeof header);
        zipcrypto::Keys utf8Keys(typed);
        if (zipcrypto::CheckHeader(utf8Keys, header, static_cast<std::uint8_t>(dosTime >> 8))) {
            EXPECT_TRUE(Opens(zip, typed)) << "after " << i << " sets";
            return;
        }
        fs::remove(FromU8(zip));
    }
    FAIL() << "no set in 4000 let the UTF-8 bytes pass the check byte";
}

}  // namespace
}  // namespace vkzip::test
