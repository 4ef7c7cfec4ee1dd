// Reading good archives of every kind the reader accepts, and the name rules.
#include "zip/reader.h"

#include <gtest/gtest.h>

#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::Crypt;
using testing::MemberSpec;

// Builds n bytes of job names whose numbers step by 7919 modulo 1000: "job 0;job 919;job 838;" and
// so on. The step shares no factor with 1000, so the text repeats after 1000 names, or 7890 bytes.
// That gives deflate plenty to match while the bytes still depend on their position.
std::string Text(int n) {
    std::string s;
    for (int i = 0; s.size() < static_cast<std::size_t>(n); ++i)
        s += "job " + std::to_string(i * 7919 % 1000) + ";";
    // The loop stops at the first name that reaches or passes n, so the last one is cut to give
    // the exact length.
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// One row of the table below. `what` labels failures and also becomes part of the test's name, so
// two rows must still differ once their punctuation has turned into underscores.
struct GoodCase {
    const char* what;
    MemberSpec member;
    bool zip64End = false;
};

// Fields a row leaves out keep the MemberSpec defaults: deflate, no encryption, AES strength 3 and
// AE-2. The last AES row therefore gets its 256 bits from the default strength. The "empty" row
// still has a payload, because deflating nothing yields a short final block.
const GoodCase kGood[] = {
    {"stored", {.name = "a.tps", .data = Text(3000), .method = 0}},
    {"deflated", {.name = "a.tps", .data = Text(300000)}},
    {"empty", {.name = "empty.tps", .data = ""}},
    {"data descriptor", {.name = "a.tps", .data = Text(5000), .descriptor = true}},
    {"ZIP64 fields", {.name = "a.tps", .data = Text(5000), .zip64 = true}, true},
    {"ZIP64 data descriptor", {.name = "a.tps", .data = Text(5000), .descriptor = true, .zip64 = true}},
    {"traditional, check byte from the CRC",
     {.name = "a.tps", .data = Text(7000), .crypt = Crypt::ZipCrypto, .password = "Qorv"}},
    {"traditional, check byte from the time",
     {.name = "a.tps",
      .data = Text(7000),
      .crypt = Crypt::ZipCrypto,
      .password = "Qorv",
      .descriptor = true}},
    {"traditional, stored",
     {.name = "a.tps", .data = Text(70), .method = 0, .crypt = Crypt::ZipCrypto, .password = "p"}},
    {"AES-128 AE-1",
     {.name = "a.tps",
      .data = Text(9000),
      .crypt = Crypt::Aes,
      .password = "pw",
      .aesStrength = 1,
      .aesVersion = 1}},
    {"AES-192 AE-2",
     {.name = "a.tps", .data = Text(9000), .crypt = Crypt::Aes, .password = "pw", .aesStrength = 2}},
    {"AES-256 AE-2",
     {.name = "a.tps", .data = Text(600000), .crypt = Crypt::Aes, .password = "pw", .aesStrength = 3}},
    {"AES-256 AE-1 stored",
     {.name = "a.tps",
      .data = Text(100),
      .method = 0,
      .crypt = Crypt::Aes,
      .password = "pw",
      .aesVersion = 1}},
    {"backslash separators", {.name = "DATA\\diary.tps", .data = Text(100)}},
};

class GoodArchive : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodArchive, ReadsBackTheSameBytes) {
    const GoodCase& c = GetParam();
    // A small member goes first so that the one under test has a local header offset other than
    // zero and is read by index 1.
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "first.wld", .data = "x"}, c.member},
                                   .zip64End = c.zip64End});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK) << c.what;
    ASSERT_EQ(r.Entries().size(), 2u);
    const ZipEntry& e = r.Entries()[1];
    std::string expectedName = c.member.name;
    // The reader is expected to report '/' for a stored '\', so "DATA\diary.tps" must come back as
    // "DATA/diary.tps".
    std::replace(expectedName.begin(), expectedName.end(), '\\', '/');
    EXPECT_EQ(e.name, expectedName);
    EXPECT_EQ(e.uncompressedSize, c.member.data.size());
    std::string out;
    EXPECT_EQ(r.Read(1, c.member.password,
                     [&](const std::uint8_t* p, std::size_t n) {
                         // The sink may be called several times for one member, so the pieces are
                         // appended; returning true asks for more.
                         out.append(reinterpret_cast<const char*>(p), n);
                         return true;
                     }),
              VKZ_OK)
        << c.what;
    // Comparing to a bool keeps a failure message down to the case label instead of printing up to
    // 600000 bytes.
    EXPECT_TRUE(out == c.member.data) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodArchive, ::testing::ValuesIn(kGood),
                         [](const ::testing::TestParamInfo<GoodCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "AES-128 AE-1" becomes "AES_128_AE_1".
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(ZipReader, AnEmptyArchiveHasNoMembers) {
    auto built = Build(ArchiveSpec{});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK);
    EXPECT_TRUE(r.Entries().empty());
}

TEST(ZipReader, AnEmptyDeflatedMemberMayHaveNoDataAtAll) {
    // Method 9 makes the builder store the data raw, which gives a payload of zero bytes; method 8
    // would have written a short deflate stream. The method is patched to 8 in both headers
    // afterwards.
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "e.tps", .data = "", .method = 9}}});
    built.bytes[8] = 8;  // the local header's method, now deflate over zero bytes
    built.bytes[built.centralOffset + 10] = 8;
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK);
    EXPECT_EQ(r.Test(0, ""), VKZ_OK);
}

TEST(ZipReader, SinkRefusalStopsTheRead) {
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = Text(100000)}}});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK);
    // The sink refuses its first piece, and Read must turn that into the write error rather than
    // success.
    EXPECT_EQ(r.Read(0, "", [](const std::uint8_t*, std::size_t) { return false; }), VKZ_ERR_EXTRACT_WRITE);
}

TEST(ZipReader, MissingFileCannotBeOpened) {
    ZipReader r;
    EXPECT_EQ(r.Open("/no/such/folder/archive.zip"), VKZ_ERR_OPEN_ARCHIVE);
}

TEST(SafeNames, AcceptsOrdinaryNames) {
    // Near misses of the refusal rules: longer words that begin with a device name, a two-digit
    // COM number, leading dots that are not a whole ".." part, and an accent that is not a
    // superscript digit.
    for (const char* n : {"diary.tps", "DATA/diary.tps", "DATA/", "a b/c.d.tps", "CONFIG.tps", "console.tps",
                          "com10.tps", "nul_backup.tps", ".hidden",
                          "\xC3\xBC"
                          "ber.tps",
                          "..data.tps", "COM\xC2\xB9x.tps", "LPT\xC2\xB4.tps", "COM\xC2\xB9\xC2\xB2"})
        EXPECT_TRUE(IsSafeRelativeName(n)) << n;
}

TEST(SafeNames, RefusesWhatLeavesTheFolderOrNamesADevice) {
    // The rules hold for each part of the path, as "a/b./c" shows, and a device name counts
    // whatever its case or extension. "a\b" is refused here although the reader accepts
    // backslashes, because the reader has already turned them into '/' in the entry's name.
    for (const char* n : {"", "/", "../a", "a/../b", "a/..", "./a", "a//b", "/a", "\\a", "c:a", "a:b", "CON",
                          "con.tps", "Aux", "prn.x.y", "COM9", "lpt1.tps", "nul .tps", "a.", "a ", "a/b./c",
                          "a\tb", "a|b", "a*b", "a?b", "a\"b", "a<b", "a\\b",
                          // The superscript digits one to three name devices too, in UTF-8 and as ANSI bytes.
                          "COM\xC2\xB9", "com\xC2\xB2.tps", "DATA/LPT\xC2\xB3.x.y", "lpt\xC2\xB9 .tps",
                          "COM\xB9.tps", "LPT\xB3"})
        EXPECT_FALSE(IsSafeRelativeName(n)) << n;
}

}  // namespace
}  // namespace vkzip
