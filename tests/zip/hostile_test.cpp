// Hostile and broken archives: each must be refused with its own code before anything is written,
// leaving the destination (and everything around it) exactly as it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>

#include "zip/extract.h"
#include "zip/format.h"
#include "zip/journal.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::Crypt;
using testing::MemberSpec;

// Contents of the destination's keep.tps before each extraction. Keep() packs 5000 letters n under
// the same name, so an extractor that wrote the first member before refusing the second would
// leave a visibly different file.
const char kOld[] = "old contents of keep.tps";

// A member that a careless extractor would write before it meets the hostile one.
MemberSpec Keep() {
    return MemberSpec{.name = "keep.tps", .data = std::string(5000, 'n')};
}

// Puts the member under test second, at index 1, behind the sound one from Keep(). A reader
// working in order meets good data before it meets the reason to refuse.
std::vector<std::uint8_t> WithMember(MemberSpec m) {
    return Build(ArchiveSpec{.members = {Keep(), std::move(m)}}).bytes;
}

std::vector<std::uint8_t> Named(const std::string& name) {
    return WithMember(MemberSpec{.name = name, .data = "payload"});
}

// Keeps as many leading bytes as the callback returns. The callback gets the whole archive, so a
// cut can be placed by its parts: endOffset + 10 leaves 10 of the 22 fixed bytes of the end
// record, and 12 leaves part of the 30 fixed bytes of the first local header.
std::vector<std::uint8_t> Truncated(std::function<std::size_t(const testing::BuiltArchive&)> at) {
    auto a =
        Build(ArchiveSpec{.members = {Keep(), MemberSpec{.name = "b.tps", .data = std::string(3000, 'b')}}});
    a.bytes.resize(at(a));
    return a.bytes;
}

std::vector<std::uint8_t> HiddenEndInComment() {
    // The real end record's comment ends with a complete end record of its own.
    std::vector<std::uint8_t> fake;
    format::EndRecord e;
    e.entriesOnDisk = e.entriesTotal = 1;
    format::WriteEndRecord(fake, e);
    // The comment is built from a pair of iterators because an end record contains zero bytes;
    // building it from a C string would stop at the first one and leave only a fragment.
    return Build(ArchiveSpec{.members = {Keep()}, .comment = std::string(fake.begin(), fake.end())}).bytes;
}

std::vector<std::uint8_t> EndRecordAppended() {
    auto a = Build(ArchiveSpec{.members = {Keep()}});
    // Copied out first, since a vector may not insert a range of its own elements. The copy
    // repeats the original directory offset and size but stands further on, so the directory ends
    // where the first record begins and not where the second does.
    std::vector<std::uint8_t> copy(a.bytes.begin() + static_cast<std::ptrdiff_t>(a.endOffset), a.bytes.end());
    a.bytes.insert(a.bytes.end(), copy.begin(), copy.end());
    return a.bytes;
}

// Bytes after the end record are left alone; a byte between the directory and its end record is
// a disagreement: the directory no longer ends where the end record says.
std::vector<std::uint8_t> GapBeforeEnd() {
    auto a = Build(ArchiveSpec{.members = {Keep()}});
    // The end record moves up by one byte while the offset and size stored in it stay as built, so
    // offset plus size now falls one byte short of the record.
    a.bytes.insert(a.bytes.begin() + static_cast<std::ptrdiff_t>(a.endOffset), std::uint8_t{0x55});
    return a.bytes;
}

std::vector<std::uint8_t> Symlink() {
    // The name is harmless, so the refusal has to come from the attributes. The high byte of
    // 0x0314 is 3, Unix, which makes the upper 16 bits of the external attributes a file mode;
    // 0120777 is the link type 0120000 with permissions 0777. The data of such a member is the
    // link's target.
    return WithMember(MemberSpec{.name = "link.tps",
                                 .data = "../../etc/passwd",
                                 .method = 0,
                                 .versionMadeBy = 0x0314,
                                 .externalAttributes = 0120777u << 16});
}

// One row of the table. The archive comes from a function, so it is built when the test runs, and
// the test calls it twice: once for the file to extract and once for the reader. The text in what
// also becomes the test's name.
struct HostileCase {
    const char* what;
    std::function<std::vector<std::uint8_t>()> make;
    int expected;
    const char* password = "";
};

const HostileCase kCases[] = {
    {"parent traversal", [] { return Named("../evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"parent traversal with backslashes", [] { return Named("..\\evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"traversal inside the path", [] { return Named("DATA/../../evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"absolute path", [] { return Named("/tmp/evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"drive letter", [] { return Named("C:/evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"drive-relative", [] { return Named("C:evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"UNC path", [] { return Named("\\\\server\\share\\evil.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"device name", [] { return Named("CON"); }, VKZ_ERR_UNSAFE_NAME},
    {"device name with extension", [] { return Named("DATA/nul.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"numbered device", [] { return Named("com1.txt"); }, VKZ_ERR_UNSAFE_NAME},
    {"printer device", [] { return Named("Lpt9"); }, VKZ_ERR_UNSAFE_NAME},
    {"device with a superscript digit",
     [] { return WithMember({.name = "DATA/COM\xC2\xB9.tps", .data = "payload", .utf8 = true}); },
     VKZ_ERR_UNSAFE_NAME},
    {"dots that Windows reads as a parent", [] { return Named("a/.../b.tps"); }, VKZ_ERR_UNSAFE_NAME},
    {"trailing blank", [] { return Named("evil.tps "); }, VKZ_ERR_UNSAFE_NAME},
    {"alternate data stream", [] { return Named("keep.tps:stream"); }, VKZ_ERR_UNSAFE_NAME},
    {"symbolic link", Symlink, VKZ_ERR_SYMLINK},
    {"stored member holding another member", testing::BuildStoredOverlap, VKZ_ERR_OVERLAP},
    {"quoted-overlap bomb", [] { return testing::BuildQuotedOverlap(4); }, VKZ_ERR_OVERLAP},
    {"end record hidden in the comment", HiddenEndInComment, VKZ_ERR_CORRUPT},
    {"second end record appended", EndRecordAppended, VKZ_ERR_CORRUPT},
    {"a byte between the directory and the end record", GapBeforeEnd, VKZ_ERR_CORRUPT},
    {"ZIP64 locator pointing elsewhere",
     [] {
         auto a = Build(ArchiveSpec{.members = {Keep()}, .zip64End = true});
         // The locator lies directly before the end record, and its 64-bit offset of the ZIP64 end
         // record starts at byte 8. The new value is inside the file but leads to the first
         // directory header, which has another signature.
         format::Put64(a.bytes.data() + a.endOffset - format::kZip64LocatorSize + 8, a.centralOffset);
         return a.bytes;
     },
     VKZ_ERR_CORRUPT},
    {"ZIP64 end record disagreeing with the end record",
     [] {
         auto a = Build(ArchiveSpec{.members = {Keep()}, .zip64End = true});
         // Byte 10 of the end record is the 16-bit total of entries. The value 0xFFFF there refers
         // the reader to the ZIP64 record; 7 is a count in its own right, and it contradicts the
         // single member in the archive.
         format::Put16(a.bytes.data() + a.endOffset + 10, 7);  // entry count no longer the marker
         return a.bytes;
     },
     VKZ_ERR_CORRUPT},
    {"local name differs", [] { return WithMember({.name = "b.tps", .data = "x", .localName = "c.tps"}); },
     VKZ_ERR_CORRUPT},
    {"local method differs", [] { return WithMember({.name = "b.tps", .data = "x", .localMethod = 0}); },
     VKZ_ERR_CORRUPT},
    {"local CRC differs", [] { return WithMember({.name = "b.tps", .data = "x", .localCrc = 1234}); },
     VKZ_ERR_CORRUPT},
    {"truncated to nothing", [] { return Truncated([](auto&) { return 0; }); }, VKZ_ERR_NOT_ZIP},
    {"truncated in a local header", [] { return Truncated([](auto&) { return 12; }); }, VKZ_ERR_NOT_ZIP},
    {"truncated in member data", []() { return Truncated([](auto& a) { return a.localOffsets[1] + 40; }); },
     VKZ_ERR_NOT_ZIP},
    {"truncated in the directory", [] { return Truncated([](auto& a) { return a.centralOffset + 50; }); },
     VKZ_ERR_NOT_ZIP},
    {"truncated in the end record", [] { return Truncated([](auto& a) { return a.endOffset + 10; }); },
     VKZ_ERR_NOT_ZIP},
    {"last byte missing", [] { return Truncated([](auto& a) { return a.bytes.size() - 1; }); },
     VKZ_ERR_NOT_ZIP},
    {"comment cut short",
     [] {
         auto a = Build(ArchiveSpec{.members = {Keep()}, .comment = "backup set"});
         // Erased, not resized: a shrinking resize trips GCC 12's false -Wstringop-overflow at -O3
         // with -fsanitize=address (it cannot tell the fill never runs).
         a.bytes.erase(a.bytes.end() - 3, a.bytes.end());
         // The end record is still complete and announces 10 bytes of comment, but only 7 remain.
         // That is why this row expects VKZ_ERR_CORRUPT, while cuts inside the end record expect
         // VKZ_ERR_NOT_ZIP.
         return a.bytes;
     },
     VKZ_ERR_CORRUPT},
    {"deflate stream cut short",
     [] {
         return WithMember({.name = "b.tps", .data = std::string(20000, 'q') + "tail", .truncatePayload = 3});
     },
     VKZ_ERR_DECOMPRESS},
    {"bad CRC", [] { return WithMember({.name = "b.tps", .data = "data", .crc = 0xDEADBEEF}); }, VKZ_ERR_CRC},
    {"data longer than declared",
     [] { return WithMember({.name = "b.tps", .data = std::string(9000, 'z'), .uncompressedSize = 100}); },
     VKZ_ERR_CORRUPT},
    {"bad AES code",
     [] {
         // The row supplies the right password, so the password check passes and only the
         // authentication code can fail.
         return WithMember({.name = "b.tps",
                            .data = "secret",
                            .crypt = Crypt::Aes,
                            .password = "pw",
                            .corruptAesCode = true});
     },
     VKZ_ERR_AUTH, "pw"},
    {"AE-1 member with a bad CRC",
     [] {
         // Version 1 matters here: AE-1 members carry a real CRC, while AE-2 leaves that field
         // zero and relies on the authentication code alone. The password is right, so the CRC is
         // what disagrees.
         return WithMember({.name = "b.tps",
                            .data = "secret",
                            .crypt = Crypt::Aes,
                            .password = "pw",
                            .aesVersion = 1,
                            .crc = 0x12345678});
     },
     VKZ_ERR_CRC, "pw"},
    {"AES wrong password",
     [] { return WithMember({.name = "b.tps", .data = "secret", .crypt = Crypt::Aes, .password = "pw"}); },
     VKZ_ERR_WRONG_PASSWORD, "other"},
    {"traditional encryption wrong password",
     [] {
         return WithMember({.name = "b.tps", .data = "secret", .crypt = Crypt::ZipCrypto, .password = "pw"});
     },
     VKZ_ERR_WRONG_PASSWORD, "other"},
    {"encrypted without a password",
     [] { return WithMember({.name = "b.tps", .data = "secret", .crypt = Crypt::Aes, .password = "pw"}); },
     VKZ_ERR_PASSWORD_REQUIRED},
    {"unsupported method (bzip2)", [] { return WithMember({.name = "b.tps", .data = "BZh9", .method = 12}); },
     VKZ_ERR_UNSUPPORTED},
    {"member larger than the limit",
     [] {
         // 17 GiB is 18253611008 bytes, more than a 32-bit size field can hold, so the member
         // needs the ZIP64 form to declare it.
         return WithMember({.name = "b.tps", .data = "x", .zip64 = true, .uncompressedSize = 17ull << 30});
     },
     VKZ_ERR_TOO_LARGE},
    {"expansion no deflate stream can reach",
     [] {
         // 900 MiB still fits a 32-bit size field. Deflate expands by at most about 1032 to 1, so
         // even 1000 bytes of payload could give only about 1 MB.
         return WithMember({.name = "b.tps", .data = std::string(1000, 'r'), .uncompressedSize = 900u << 20});
     },
     VKZ_ERR_TOO_LARGE},
    {"two members, one file", [] { return WithMember({.name = "KEEP.TPS", .data = "second"}); },
     VKZ_ERR_DUPLICATE},
};

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

// Runs each row twice: through ExtractArchive on disk, where the code and the untouched folder
// both count, and then through ZipReader in memory, where only the code does.
TEST_P(HostileArchive, IsRefusedAndChangesNothing) {
    const HostileCase& c = GetParam();
    testing::TempFolder root;
    // The destination lies one level below the listed root, so a member such as ../evil.tps that
    // escaped from it would still appear in the listing.
    std::filesystem::create_directory(root.path() / "dest");
    // DATA has to exist for DATA/../../evil.tps to be a path that resolves on systems that walk
    // each component; otherwise a failed write could hide a missing name check.
    std::filesystem::create_directory(root.path() / "dest" / "DATA");
    // The size less one drops the terminating zero, so the file holds 24 bytes and compares equal
    // to kOld when read back as text.
    testing::WriteFile(root / "dest/keep.tps", std::vector<std::uint8_t>(kOld, kOld + sizeof kOld - 1));
    testing::WriteFile(root / "archive.zip", c.make());
    // Taken after the last setup write, so that the only thing that can change the tree between
    // the two listings is the extraction.
    auto before = testing::ListTree(root.path());

    ExtractOptions o;
    o.password = c.password;
    EXPECT_EQ(ExtractArchive(root / "archive.zip", root / "dest", o), c.expected) << c.what;

    EXPECT_EQ(testing::ListTree(root.path()), before) << c.what;
    EXPECT_EQ(testing::ReadFileText(root / "dest/keep.tps"), kOld) << c.what;
    // The reader alone gives the same answer (as open or as member test).
    ZipReader r;
    auto bytes = c.make();
    int rc = r.OpenMemory(bytes);
    // A refusal on opening skips the loop. Otherwise the members are tested in order, keep.tps
    // first, and the first code other than VKZ_OK ends the loop and stays in rc.
    for (std::size_t i = 0; rc == VKZ_OK && i < r.Entries().size(); ++i) rc = r.Test(i, c.password);
    // The names keep.tps and KEEP.TPS are distinct inside the archive and clash only as files in a
    // destination, so the reader's answer is not compared for that row.
    if (c.expected != VKZ_ERR_DUPLICATE) {
        EXPECT_EQ(rc, c.expected) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchive, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique: "drive-relative" becomes
                             // drive_relative, so a new row titled "drive relative" would collide
                             // with it.
                             std::string n;
                             for (const char* p = i.param.what; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

#ifndef _WIN32
// A FIFO where the archive or the journal should be is not opened as a file: without O_NONBLOCK
// the open would wait for a writer for ever.
TEST(HostileFiles, AFifoInPlaceOfTheArchiveOrTheJournalIsRefusedAtOnce) {
    testing::TempFolder root;
    std::filesystem::create_directory(root.path() / "dest");
    ASSERT_EQ(::mkfifo((root / "archive.zip").c_str(), 0600), 0);
    // Nothing in this test ever writes to the FIFO, so an open that waits shows up as a hanging
    // test, not as a failed expectation. Any negative code is accepted here.
    EXPECT_LT(ExtractArchive(root / "archive.zip", root / "dest", {}), 0);
    ASSERT_EQ(::mkfifo((root / ("dest/" + std::string(journal::kFileName))).c_str(), 0600), 0);
    journal::RecoveryReport report;
    EXPECT_EQ(RecoverDestination(root / "dest", report), VKZ_ERR_RECOVER);
    // The report must say a journal was found even though recovery failed, so the caller can tell
    // this from a destination with nothing to recover.
    EXPECT_TRUE(report.found);
}
#endif

}  // namespace
}  // namespace vkzip
