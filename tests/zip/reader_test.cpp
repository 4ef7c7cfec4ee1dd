// Reading good archives of every kind the reader accepts, and the name rules.
#include "zip/reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>

#include "zip/files.h"
#include "zip/format.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::Crypt;
using testing::MemberSpec;

// Builds exactly n bytes of repeatable text that starts "job 0;job 919;job 838;". The number
// cycles after 1000 steps, that is after 7890 bytes, so long texts repeat well within Deflate's 32
// KB window and compress strongly. A shorter text is a prefix of a longer one. n must not be
// negative: the cast would turn it into a huge size.
std::string Text(int n) {
    std::string s;
    for (int i = 0; s.size() < static_cast<std::size_t>(n); ++i)
        s += "job " + std::to_string(i * 7919 % 1000) + ";";
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// One archive kind for the round trip: the member to build, and whether the archive as a whole
// also gets ZIP64 end records.
struct GoodCase {
    const char* what;
    MemberSpec member;
    // Belongs to the archive, not the member, so a member can have ZIP64 fields while the end
    // record stays plain, as in the "ZIP64 data descriptor" row.
    bool zip64End = false;
};

// Fields a row leaves out take MemberSpec's defaults, and some labels rest on them: "deflated"
// names no method and "AES-192 AE-2" no aesVersion. The two larger traditional rows differ in the
// descriptor: with one, the CRC is not known when the encryption header is written, so the check
// byte comes from the time instead. Keep the labels distinct even after punctuation is replaced,
// since they become test names.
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

// Builds the case's member behind a small plain one, opens the archive from memory, checks the
// entry against the spec and then decrypts and unpacks it through a collecting sink.
TEST_P(GoodArchive, ReadsBackTheSameBytes) {
    const GoodCase& c = GetParam();
    // The one-byte member in front gives the tested member a local header offset other than 0, so
    // a reader that ignored offsets would fail here.
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "first.wld", .data = "x"}, c.member},
                                   .zip64End = c.zip64End});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK) << c.what;
    ASSERT_EQ(r.Entries().size(), 2u);
    const ZipEntry& e = r.Entries()[1];
    std::string expectedName = c.member.name;
    // The reader reports names with forward slashes whatever the archive holds: "DATA\diary.tps"
    // must come back as "DATA/diary.tps".
    std::replace(expectedName.begin(), expectedName.end(), '\\', '/');
    EXPECT_EQ(e.name, expectedName);
    EXPECT_EQ(e.uncompressedSize, c.member.data.size());
    std::string out;
    // Index 1 is the case's member. The sink may be called many times with pieces of the data, so
    // it appends, and returns true to ask for more.
    EXPECT_EQ(r.Read(1, c.member.password,
                     [&](const std::uint8_t* p, std::size_t n) {
                         out.append(reinterpret_cast<const char*>(p), n);
                         return true;
                     }),
              VKZ_OK)
        << c.what;
    // Compared inside EXPECT_TRUE so that a failure does not print both texts, which run to 600000
    // bytes.
    EXPECT_TRUE(out == c.member.data) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoodArchive, ::testing::ValuesIn(kGood),
                         [](const ::testing::TestParamInfo<GoodCase>& i) {
                             // Test names may hold letters, digits and underscores, so any other
                             // character becomes an underscore: "AES-128 AE-1" turns into
                             // "AES_128_AE_1".
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Deflate data in stored blocks only, which Deflate64 reads alike.
std::string StoredBlocks(const std::string& data) {
    // Each block is a header byte, the length and its complement as 16-bit little-endian numbers,
    // then the raw bytes. 300000 bytes make five blocks: four of 65535 and one of 37860, whose
    // length fields are E4 93 1B 6C.
    std::string out;
    std::size_t at = 0;
    // The body runs once even for empty data, because a Deflate stream needs a final block: the
    // result is then 01 00 00 FF FF.
    do {
        // 65535 is the largest length the 16-bit field can hold, which is also why n >> 8 below
        // needs no mask.
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        // Bit 0 marks the final block and the two bits above it, both 0, say "stored". The rest of
        // the byte is padding, as a stored block's length starts on a byte boundary, so every
        // header can be written as whole bytes.
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(data, at, n);
        at += n;
    } while (at < data.size());
    return out;
}

// An AE-1 member's CRC is checked by every decoder; an AE-2 member's field is 0 and is not.
TEST(ZipReader, TheCrcOfAnAesMemberIsCheckedOnlyInTheFirstForm) {
    const std::string data = Text(300000);  // more than one read
    // The CRC covers the unpacked bytes, not the payload, so it must come from data here: for
    // Deflate64 the payload also holds block headers.
    const auto right = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // payload is what the builder is given as the member's data. For Deflate64 it is an already
    // finished stream, while the reader must still deliver the plain text.
    struct Method {
        const char* what;
        std::uint16_t method;
        std::string payload;
    };
    const Method methods[] = {
        {"stored", 0, data}, {"deflated", 8, data}, {"Deflate64", 9, StoredBlocks(data)}};
    // An empty crc leaves the field to the builder, and the AE-2 check below expects it to come
    // out as 0.
    struct Form {
        int aesVersion;
        std::optional<std::uint32_t> crc;
        int expected;
    };
    // The wrong CRC differs from the right one in a single bit, so it can't match by chance and
    // everything else about the member stays valid.
    const Form forms[] = {{1, right, VKZ_OK}, {1, right ^ 0x00010000, VKZ_ERR_CRC}, {2, {}, VKZ_OK}};
    for (const Method& m : methods) {
        for (const Form& f : forms) {
            const std::string what = std::string(m.what) + ", AE-" + std::to_string(f.aesVersion) +
                                     (f.expected == VKZ_OK ? "" : ", wrong CRC");
            // crc and uncompressedSize are given outright because for Deflate64 they can't be
            // taken from .data, which holds the packed form and is longer than the text.
            MemberSpec spec{.name = "a.tps",
                            .data = m.payload,
                            .method = m.method,
                            .crypt = Crypt::Aes,
                            .password = "pw",
                            .aesVersion = f.aesVersion,
                            .crc = f.crc,
                            .uncompressedSize = data.size()};
            auto built = Build(ArchiveSpec{.members = {spec}});
            ZipReader r;
            ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK) << what;
            // Makes sure the AE-2 archive really has no CRC to compare, so that its success below
            // shows the check was skipped and not passed.
            if (f.aesVersion == 2) {
                EXPECT_EQ(r.Entries()[0].crc32, 0u) << what;
            }
            std::string out;
            EXPECT_EQ(r.Read(0, "pw",
                             [&](const std::uint8_t* p, std::size_t n) {
                                 out.append(reinterpret_cast<const char*>(p), n);
                                 return true;
                             }),
                      f.expected)
                << what;
            // After a CRC error the test asks for the result code alone: what the sink has
            // received by then is left open.
            if (f.expected == VKZ_OK) {
                EXPECT_TRUE(out == data) << what;
            }
        }
    }
}

TEST(ZipReader, AnEmptyArchiveHasNoMembers) {
    auto built = Build(ArchiveSpec{});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK);
    EXPECT_TRUE(r.Entries().empty());
}

TEST(ZipReader, AnEmptyDeflatedMemberMayHaveNoDataAtAll) {
    // Method 9 makes the builder put out the empty data as it is, where a deflated empty text
    // would still take two bytes. The two lines below then relabel the member as Deflate.
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "e.tps", .data = "", .method = 9}}});
    // The member's local header starts at offset 0 and its method field is 8 bytes in; in a
    // directory record it is 10 bytes in. Both are low bytes of 16-bit values whose high byte is 0
    // already. They must be changed together, as a method that differs between the two headers is
    // refused as damage.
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
    // A sink that returns false ends the read with the code for a failed write, so callers can
    // tell their own refusal from damage in the archive.
    EXPECT_EQ(r.Read(0, "", [](const std::uint8_t*, std::size_t) { return false; }), VKZ_ERR_EXTRACT_WRITE);
}

// Counts the reads that reach the file.
class CountedIn final : public files::InFile {
  public:
    // Takes over the wrapped file but only refers to the counter, which must therefore outlive
    // this object.
    CountedIn(std::unique_ptr<files::InFile> inner, int& reads) : inner_(std::move(inner)), reads_(reads) {}
    int ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        // Counted before the call, so reads that fail count too. Info is passed on uncounted, as
        // it reads no data.
        ++reads_;
        return inner_->ReadAt(offset, data, n, got);
    }
    int Info(files::FileInfo& info) override { return inner_->Info(info); }

  private:
    std::unique_ptr<files::InFile> inner_;
    int& reads_;
};

// From a file, the end records, the directory, the local headers and the data of small members come
// from a few large reads, not from a small read at each place; every member still reads whole,
// wherever its bytes fall among those reads: a directory larger than one read, headers and members
// across the reads' edges, members larger than one read, a descriptor, a tiny archive in one read.
TEST(ZipReader, ReadsAFileInFewLargeReads) {
    // The 12000 small members have names of 56 to 60 bytes. With the 46 fixed bytes of a directory
    // record that gives about 1.3 MB of directory.
    std::vector<MemberSpec> many;
    for (int i = 0; i < 12000; ++i) {
        // The number at the end of the data makes each member's bytes its own, even where the text
        // before it is the same (i = 5 and i = 305), so data taken from the wrong place would
        // show.
        many.push_back(
            {.name = "DATA/" + std::string(50, static_cast<char>('a' + i % 26)) + std::to_string(i),
             .data = Text(40 + i % 300) + std::to_string(i),
             .descriptor = i % 7 == 0});
        // True for i = 1500, 4500, 7500 and 10500, which adds eight large members spread among the
        // small ones, 12008 in all.
        if (i % 3000 == 1500) {
            std::string noise;
            // Sizes run from 715300 bytes down to 706300, so the members behind them do not fall
            // at the same distance from a read's edge each time. Stored with method 0, these bytes
            // take their full size in the file.
            for (int k = 0; k < (700 << 10) - i; ++k) noise += static_cast<char>(k * 131 % 251);
            many.push_back({.name = "DATA/big" + std::to_string(i) + ".wld", .data = noise, .method = 0});
            many.push_back({.name = "DATA/mid" + std::to_string(i) + ".wld",
                            .data = noise.substr(0, 300000),
                            .method = 0});
        }
    }
    // maxReads bounds the calls for opening the archive and reading all its members together. The
    // tiny archive must need no second read for its directory or data.
    struct Case {
        const char* what;
        std::vector<MemberSpec> members;
        int maxReads;
    } cases[] = {
        {"tiny", {MemberSpec{.name = "a.tps", .data = Text(2000)}}, 1},
        {"12,000 members, a 1.3 MB directory", many, 40},
    };
    for (const Case& c : cases) {
        // Declared before the reader, like the counter, so the reader and the file it holds are
        // gone before either of them is destroyed.
        testing::TempFolder root;
        const std::string path = root / "set.zip";
        testing::WriteFile(path, Build(ArchiveSpec{.members = c.members}).bytes);
        int reads = 0;
        int opened = VKZ_OK;
        auto file = files::SystemFiles().OpenRead(path, files::Share::Readers, opened);
        ASSERT_TRUE(file) << c.what;
        ZipReader r;
        // The count starts here: finding the end records and loading the directory is part of the
        // budget.
        ASSERT_EQ(r.OpenFile(std::make_unique<CountedIn>(std::move(file), reads)), VKZ_OK)
            << c.what << r.Reason();
        ASSERT_EQ(r.Entries().size(), c.members.size()) << c.what;
        // Members are read in directory order, which is also the order of their data. The budget
        // of 40 reads for 12008 members holds for this pattern; nothing is said here about reading
        // in random order.
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            std::string out;
            ASSERT_EQ(r.Read(i, "",
                             [&](const std::uint8_t* p, std::size_t n) {
                                 out.append(reinterpret_cast<const char*>(p), n);
                                 return true;
                             }),
                      VKZ_OK)
                << c.what << " " << c.members[i].name;
            ASSERT_EQ(out, c.members[i].data) << c.what << " " << c.members[i].name;
        }
        EXPECT_LE(reads, c.maxReads) << c.what;
    }
}

TEST(ZipReader, MissingFileCannotBeOpened) {
    ZipReader r;
    EXPECT_EQ(r.Open("/no/such/folder/archive.zip"), VKZ_ERR_OPEN_ARCHIVE);
}

// What a member is, judged by the attributes of the system that made the archive.
struct KindCase {
    const char* what;
    // The high byte names the host system and decides how the attributes are read; the low byte is
    // the version of the ZIP specification, 0x1E for 3.0.
    std::uint16_t versionMadeBy;
    // Unix-like hosts keep the file mode in the upper 16 bits; the lower bits hold the DOS
    // attributes.
    std::uint32_t attributes;
    const char* name;
    const char* data;
    int result;
    // Compared only where result is VKZ_OK, since a refused archive has no entry to look at.
    bool folder;
};

// High bytes: 3 Unix, 0x13 macOS, 0 DOS, 0x0A NTFS, 1 Amiga.
constexpr std::uint16_t kUnix = 0x031E, kMacOs = 0x131E, kDos = 0x0014, kNtfs = 0x0A3F, kAmiga = 0x0114;

// The top digits of the octal modes give the type: 0100 a regular file, 0120 a link, 0040 a
// folder, 0010 a pipe. In the DOS half 0x10 marks a folder and 0x400 a reparse point. A Unix mode,
// when present, overrules the DOS half, so the first row stays a plain file although 0x10 and
// 0x400 are set; with a mode of 0 the DOS bits decide. For NTFS the upper half is ignored, even
// when it looks like a link.
const KindCase kKinds[] = {
    {"Unix file with every DOS bit set", kUnix, (0100664u << 16) | 0xFFFFu, "a.txt", "x", VKZ_OK, false},
    {"Unix link", kUnix, 0120777u << 16, "a.txt", "b", VKZ_ERR_SYMLINK, false},
    {"macOS link", kMacOs, 0120755u << 16, "a.txt", "b", VKZ_ERR_SYMLINK, false},
    {"Unix pipe that a writer read from", kUnix, 0010644u << 16, "a.txt", "x", VKZ_OK, false},
    {"Unix folder without a slash", kUnix, (0040755u << 16) | 0x10, "f", "", VKZ_OK, true},
    {"Unix mode missing: the DOS bits count", kUnix, 0x400, "a.txt", "x", VKZ_ERR_SYMLINK, false},
    {"NTFS reparse point", kNtfs, 0x420, "a.txt", "x", VKZ_ERR_SYMLINK, false},
    {"NTFS file with a Unix mode of a link above", kNtfs, (0120777u << 16) | 0x20, "a.txt", "x", VKZ_OK,
     false},
    {"DOS folder marked only by its attribute", kDos, 0x10, "f", "", VKZ_OK, true},
    {"DOS folder attribute on a member with data", kDos, 0x10, "f", "data", VKZ_ERR_CORRUPT, false},
    {"other host: attributes not read", kAmiga, 0xFFFFFFFFu, "a.txt", "x", VKZ_OK, false},
};

TEST(ZipReader, JudgesAMembersKindByTheSystemThatMadeIt) {
    for (const auto& c : kKinds) {
        auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = c.name,
                                                              .data = c.data,
                                                              .method = 0,
                                                              .versionMadeBy = c.versionMadeBy,
                                                              .externalAttributes = c.attributes}}});
        ZipReader r;
        // Kind is judged while opening, so one link refuses the whole archive before any member
        // can be read.
        EXPECT_EQ(r.OpenMemory(built.bytes), c.result) << c.what << ": " << r.Reason();
        if (c.result != VKZ_OK) {
            EXPECT_NE(r.Reason().find(c.name), std::string::npos) << c.what << ": " << r.Reason();
            continue;
        }
        ASSERT_EQ(r.Entries().size(), 1u) << c.what;
        EXPECT_EQ(r.Entries()[0].folder, c.folder) << c.what;
    }
}

// Builds Info-ZIP's field: id, size, version 1, the CRC-32 of the stored name, and the UTF-8 name.
// A crcDelta other than 0 makes the CRC that of some other name, so the field no longer applies.
std::vector<std::uint8_t> UnicodePathField(const std::string& forName, const std::string& utf8,
                                           std::uint32_t crcDelta = 0) {
    std::vector<std::uint8_t> f;
    format::ByteWriter w(f);
    w.U16(format::kExtraUnicodePath);
    // The size leaves out the id and itself: 1 byte of version, 4 of CRC, then the name. For the
    // 16-byte name in the test below it is 21.
    w.U16(static_cast<std::uint16_t>(5 + utf8.size()));
    w.U8(1);
    w.U32(static_cast<std::uint32_t>(
              crc32(0, reinterpret_cast<const Bytef*>(forName.data()), static_cast<uInt>(forName.size()))) +
          crcDelta);
    w.Text(utf8);
    return f;
}

// Which names are read as UTF-8: flagged ones, valid UTF-8 from Unix and macOS hosts (whose writers do
// not flag them), and Info-ZIP's Unicode path field when it was made from the stored name.
TEST(ZipReader, ReadsUnflaggedNamesByTheSystemThatMadeThem) {
    const std::string cafe = "caf\xC3\xA9/na\xC3\xAFve.txt";  // café/naïve.txt in UTF-8
    const std::string oem = "caf\x82/na\x8Bve.txt";           // the same in code page 437
    // stored and extra go into the archive; name and utf8 are what the reader must report. A name
    // that is not taken as UTF-8 comes back byte for byte with utf8 false. That holds for the NTFS
    // row too, though its bytes are valid UTF-8: the host decides, not the look of the name.
    struct Case {
        const char* what;
        std::string stored;
        std::uint16_t versionMadeBy;
        std::vector<std::uint8_t> extra;
        std::string name;
        bool utf8;
    } cases[] = {
        {"Unix host, UTF-8", cafe, kUnix, {}, cafe, true},
        {"macOS host, UTF-8", cafe, kMacOs, {}, cafe, true},
        {"Unix host, not UTF-8", oem, kUnix, {}, oem, false},
        {"DOS host keeps the OEM code page", oem, kDos, {}, oem, false},
        {"NTFS host keeps the OEM code page", cafe, kNtfs, {}, cafe, false},
        {"Unicode path field made from the name", oem, kDos, UnicodePathField(oem, cafe), cafe, true},
        {"Unicode path field made from another name", oem, kDos, UnicodePathField(oem, cafe, 1), oem, false},
    };
    for (const auto& c : cases) {
        auto built = Build(ArchiveSpec{
            .members = {MemberSpec{
                .name = c.stored, .data = "x", .versionMadeBy = c.versionMadeBy, .extra = c.extra}}});
        ZipReader r;
        ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK) << c.what << ": " << r.Reason();
        EXPECT_EQ(r.Entries()[0].name, c.name) << c.what;
        EXPECT_EQ(r.Entries()[0].utf8, c.utf8) << c.what;
    }
}

// Local and central headers may spell a name differently when the Unicode path field makes them one.
TEST(ZipReader, LocalAndCentralNamesMustNameTheSameFile) {
    const std::string cafe = "caf\xC3\xA9.txt", oem = "caf\x82.txt";
    auto differ = Build(ArchiveSpec{.members = {MemberSpec{.name = oem,
                                                           .data = "x",
                                                           .versionMadeBy = kDos,
                                                           .extra = UnicodePathField(oem, cafe),
                                                           .localName = std::string("cafe.txt")}}});
    // The local header holds the same field, which was not made from its name "cafe.txt".
    ZipReader r;
    // The directory's name becomes the UTF-8 one through the field. The field's CRC does not fit
    // "cafe.txt", so the local name stays as stored and the two disagree.
    EXPECT_EQ(r.OpenMemory(differ.bytes), VKZ_ERR_CORRUPT);
    EXPECT_NE(r.Reason().find("its local header names it \"cafe.txt\""), std::string::npos) << r.Reason();

    // Names that differ only in the kind of slash are equal, because both are compared after
    // conversion. The same reader is opened again after a refusal, which must leave nothing
    // behind.
    auto spelled = Build(ArchiveSpec{
        .members = {MemberSpec{.name = "DATA\\a.tps", .data = "x", .localName = std::string("DATA/a.tps")}}});
    EXPECT_EQ(r.OpenMemory(spelled.bytes), VKZ_OK) << r.Reason();
}

// Self-extractors and copies add bytes in front (offsets moved along or not) and behind; the
// directory found must still agree with every local header.
TEST(ZipReader, ReadsArchivesWithBytesBeforeAndAfter) {
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = Text(4000)},
                                               MemberSpec{.name = "b.tps", .data = "b", .method = 0}},
                                   .comment = "set"});
    std::vector<std::uint8_t> stub(1024, 0x4D);
    std::vector<std::uint8_t> junk;
    // A fixed pattern, so failures repeat. Neighbouring bytes differ by 37 modulo 256, so the
    // letters "PK" that open a ZIP record can't occur in it.
    for (int i = 0; i < 300; ++i) junk.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    // The offsets inside the archive are left as they were and are now 1024 too small; the reader
    // has to work out the shift itself.
    auto prefixed = stub;
    prefixed.insert(prefixed.end(), built.bytes.begin(), built.bytes.end());
    auto suffixed = built.bytes;
    suffixed.insert(suffixed.end(), junk.begin(), junk.end());
    auto both = prefixed;
    both.insert(both.end(), junk.begin(), junk.end());
    // The smallest possible tail: the end record and its comment stop one byte before the end of
    // the file.
    auto oneByte = built.bytes;
    oneByte.push_back(0);
    for (const auto* bytes : {&prefixed, &suffixed, &both, &oneByte}) {
        ZipReader r;
        ASSERT_EQ(r.OpenMemory(*bytes), VKZ_OK) << r.Reason();
        ASSERT_EQ(r.Entries().size(), 2u);
        // The comment's own length field bounds it, so bytes added behind the archive must not
        // become part of it.
        EXPECT_EQ(r.Comment(), "set");
        std::string out;
        EXPECT_EQ(r.Read(0, "",
                         [&](const std::uint8_t* p, std::size_t n) {
                             out.append(reinterpret_cast<const char*>(p), n);
                             return true;
                         }),
                  VKZ_OK);
        EXPECT_EQ(out, Text(4000));
        EXPECT_EQ(r.Test(1, ""), VKZ_OK);
    }
    // With a prefix, the local headers must be where the shift puts them: a member moved as well
    // no longer agrees.
    auto moved = prefixed;
    // Removing the first byte of b.tps's local header slides the directory and the end record down
    // by one, while a.tps stays where it was. The directory now suggests a shift of 1023, but
    // a.tps still starts at 1024, so no single shift fits all records. The byte added at the end
    // keeps the total length the same.
    moved.erase(moved.begin() + 1024 + static_cast<std::ptrdiff_t>(built.localOffsets[1]));
    moved.push_back(0);
    ZipReader r;
    EXPECT_NE(r.OpenMemory(moved), VKZ_OK);
}

TEST(ZipReader, DropsLeadingDotSegmentsAndTheDotEntry) {
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "./", .data = "", .method = 0},
                                               MemberSpec{.name = "./DATA/", .data = "", .method = 0},
                                               MemberSpec{.name = "./DATA/a.tps", .data = "a"}}});
    ZipReader r;
    ASSERT_EQ(r.OpenMemory(built.bytes), VKZ_OK) << r.Reason();
    // The "./" entry is dropped, so three members give two entries, and an index into Entries()
    // need not be the position in the directory.
    ASSERT_EQ(r.Entries().size(), 2u);
    EXPECT_EQ(r.Entries()[0].name, "DATA/");
    EXPECT_EQ(r.Entries()[1].name, "DATA/a.tps");
    EXPECT_EQ(r.Test(1, ""), VKZ_OK);
    // Dropping a leading "./" must not hide what follows: "./../a.tps" still climbs out and
    // ".//a.tps" would become an absolute path. A dot segment further in, or a bare ".", is
    // refused and not tidied up.
    for (const char* bad : {"./../a.tps", "././..", "a/./b.tps", ".", ".//a.tps"}) {
        auto b = Build(ArchiveSpec{.members = {MemberSpec{.name = bad, .data = "a"}}});
        EXPECT_EQ(r.OpenMemory(b.bytes), VKZ_ERR_UNSAFE_NAME) << bad;
    }
    // An entry that is dropped must have nothing to lose, so "./" with data counts as damage.
    auto dotWithData = Build(ArchiveSpec{.members = {MemberSpec{.name = "./", .data = "a", .method = 0}}});
    EXPECT_EQ(r.OpenMemory(dotWithData.bytes), VKZ_ERR_CORRUPT);
}

// Every refusal of damage says which record or member, which field, and what was found.
TEST(ZipReader, SaysWhatIsDamaged) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* said;
    };
    auto plain = [](MemberSpec m) { return Build(ArchiveSpec{.members = {std::move(m)}}).bytes; };
    auto gap = Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = "a"}}});
    // One byte between the directory and the end record makes the directory's offset plus size
    // fall one short, just as a one-byte prefix would, yet the first local header is still at
    // offset 0.
    gap.bytes.insert(gap.bytes.begin() + static_cast<std::ptrdiff_t>(gap.endOffset), std::uint8_t{1});
    Case cases[] = {
        {"local CRC", plain({.name = "a.tps", .data = "a", .localCrc = 0x12345678u}),
         "The member \"a.tps\" is damaged: its local header gives the CRC-32 0x12345678, the directory 0x"},
        {"local name", plain({.name = "a.tps", .data = "a", .localName = std::string("b.tps")}),
         "The member \"a.tps\" is damaged: its local header names it \"b.tps\""},
        {"local method", plain({.name = "a.tps", .data = "a", .localMethod = std::uint16_t{0}}),
         "The member \"a.tps\" is damaged: its local header gives the method no compression, the directory "
         "Deflate"},
        {"directory before its end record", gap.bytes,
         "The archive is damaged: its end record puts the directory at offset"},
    };
    for (auto& c : cases) {
        ZipReader r;
        EXPECT_EQ(r.OpenMemory(c.bytes), VKZ_ERR_CORRUPT) << c.what;
        // rfind with position 0 looks for a match at the very start, so said is a required
        // beginning and the values that follow it are left open.
        EXPECT_EQ(r.Reason().rfind(c.said, 0), 0u) << c.what << ": " << r.Reason();
    }
    // Data that come out longer or shorter than the directory says.
    struct DataCase {
        // The size claimed for data that is really 3 bytes long: 2 is passed while unpacking, 10
        // is not reached.
        std::uint64_t declared;
        const char* said;
    } data[] = {
        {2,
         "The member \"a.tps\" is damaged: its data comes out longer than the 2 bytes the directory gives"},
        {10, "The member \"a.tps\" is damaged: its data comes out 3 bytes, the directory gives 10"},
    };
    for (const auto& d : data) {
        ZipReader r;
        auto b = plain({.name = "a.tps", .data = "abc", .uncompressedSize = d.declared});
        // Opening succeeds because the headers agree with each other; the false size shows when
        // the data is unpacked. For too much data the message gives no final length, just the
        // limit that was passed.
        ASSERT_EQ(r.OpenMemory(b), VKZ_OK) << r.Reason();
        EXPECT_EQ(r.Test(0, ""), VKZ_ERR_CORRUPT);
        EXPECT_EQ(r.Reason(), d.said);
    }
}

TEST(ZipReader, SaysWhichLimitAClaimPasses) {
    auto built = Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = Text(100), .method = 0},
                                               MemberSpec{.name = "b.tps", .data = "b"}}});
    // Each limits object lowers one field and keeps the other defaults, so each refusal has one
    // possible cause. Both claims are judged from the directory at opening, before any data is
    // unpacked.
    ReaderLimits member;
    member.maxMemberSize = 10;
    ReaderLimits count;
    count.maxMembers = 1;
    ZipReader r;
    EXPECT_EQ(r.OpenMemory(built.bytes, member), VKZ_ERR_TOO_LARGE);
    EXPECT_EQ(r.Reason(), "The member \"a.tps\" claims 100 bytes, more than the 10 a member may hold");
    EXPECT_EQ(r.OpenMemory(built.bytes, count), VKZ_ERR_TOO_LARGE);
    EXPECT_EQ(r.Reason(), "The archive counts 2 members, more than the 1 it may hold");
}

TEST(SafeNames, AcceptsOrdinaryNames) {
    // Near misses of the refused names: "CONFIG" and "console" merely begin like CON, "com10" and
    // "COM\xC2\xB9\xC2\xB2" have two digits, "..data.tps" has dots that are part of a longer name,
    // and \xC2\xB4 is an accent, not a superscript digit. One literal is split because the "be" of
    // "ber" would otherwise be read as part of the hex escape.
    for (const char* n : {"diary.tps", "DATA/diary.tps", "DATA/", "a b/c.d.tps", "CONFIG.tps", "console.tps",
                          "com10.tps", "nul_backup.tps", ".hidden",
                          "\xC3\xBC"
                          "ber.tps",
                          "..data.tps", "COM\xC2\xB9x.tps", "LPT\xC2\xB4.tps", "COM\xC2\xB9\xC2\xB2"})
        EXPECT_TRUE(IsSafeRelativeName(n)) << n;
}

TEST(SafeNames, RefusesWhatLeavesTheFolderOrNamesADevice) {
    // Device names are matched in any case, in any segment, up to the first dot and without
    // trailing spaces: "prn.x.y" and "nul .tps" are both refused. Segments ending in a dot or
    // space are refused because Windows strips these and would open another name. Backslashes are
    // refused here too, so names using them as separators must be converted before this check.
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
