// The zip writer: what goes into an archive, that every kind of archive reads back exactly, and that a
// failed write leaves neither an archive nor a temporary file.
#include "zip/writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "tests/zip/support/zip_builder.h"
#include "tests/zip/writer_fixture.h"

namespace vkzip::test {
namespace {

// ParseInclude turns one text into a list of patterns or a single error code. The patterns are
// compared only for rows that should succeed, so the test fixes nothing about what a refused spec
// leaves in the output.
TEST(Include, SplitsPatternsAndRefusesUnsafeOnes) {
    // Accepted specs split at spaces and tabs, quotes keep a name with a space together, and
    // separators stay as typed. A spec with no pattern, a folder with nothing after it or an open
    // quote gives VKZ_ERR_ARGUMENT. A drive, a leading slash or backslash, a .. component or a
    // wildcard in the folder part gives VKZ_ERR_UNSAFE_NAME, and one such pattern refuses the
    // whole spec, as "*.* ..\*.*" shows.
    struct Case {
        const char* spec;
        int result;
        std::vector<std::string> patterns;
    } cases[] = {
        {"*.* DATA\\*.*", VKZ_OK, {"*.*", "DATA\\*.*"}},
        {"  *.tps\t DATA/x?.wld  ", VKZ_OK, {"*.tps", "DATA/x?.wld"}},
        {"\"My Files\\*.*\" *.exe", VKZ_OK, {"My Files\\*.*", "*.exe"}},
        {"", VKZ_ERR_ARGUMENT, {}},
        {"    ", VKZ_ERR_ARGUMENT, {}},
        {"DATA\\", VKZ_ERR_ARGUMENT, {}},
        {"\"unclosed *.*", VKZ_ERR_ARGUMENT, {}},
        {"C:\\Windows\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"C:*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"\\Windows\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"/etc/*", VKZ_ERR_UNSAFE_NAME, {}},
        {"\\\\server\\share\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"*.* ..\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"DATA\\..\\..\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
        {"..", VKZ_ERR_UNSAFE_NAME, {}},
        {"D*\\*.*", VKZ_ERR_UNSAFE_NAME, {}},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so patterns from an earlier row cannot make a later one pass.
        std::vector<std::string> p;
        EXPECT_EQ(ParseInclude(c.spec, p), c.result) << c.spec;
        if (c.result == VKZ_OK) {
            EXPECT_EQ(p, c.patterns) << c.spec;
        }
    }
}

// A trailing .* also accepts a name without a dot, so *.* takes README and upg.* takes upg. Case
// is ignored, the pattern has to cover the whole name (diary.tpsx fails *.tps), and ? does not
// stretch over the two letters of ab.tps. In a*b*c the stars take X and Y from aXbYc, while aXbY
// fails because no c is left.
TEST(Include, WildcardsMatchAsOnWindows) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},        {"*.*", "a.b.c", true},     {"*.tps", "DIARY.TPS", true},
        {"*.tps", "diary.tpsx", false}, {"?.tps", "ab.tps", false}, {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},       {"upg.*", "upg", true},     {"*", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Include, TakesPlainFilesOfTheNamedFoldersOnce) {
    TempDir dir("inc");
    Contents c = MakeStaging(dir.path());
    std::vector<std::string> patterns;
    ASSERT_EQ(ParseInclude("*.* DATA\\*.* *.tps DATA\\*.TPS .\\DATA\\*.wld ./*.exe", patterns), VKZ_OK);
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude(patterns, dir.str(), files), VKZ_OK);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    std::vector<std::string> expected;
    for (const auto& [n, _] : c) expected.push_back(n);
    // Only names is sorted. expected keeps the order in which c iterates, so the comparison relies
    // on c giving its names in sorted order, and the order ExpandInclude returns is not tested
    // here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);  // no DATA/old/skip.tps, no folders, no duplicates, no "./"

    // A pattern that finds nothing still parses; only the expansion reports it. The vector still
    // holds the six patterns from above, so this also needs ParseInclude to replace its output: if
    // it appended, the old patterns would find files again.
    ASSERT_EQ(ParseInclude("*.zip NOWHERE\\*.*", patterns), VKZ_OK);
    EXPECT_EQ(ExpandInclude(patterns, dir.str(), files), VKZ_ERR_NO_FILES);
}

// One way of writing the archive. The label ends up in the test's name, so it has to be unique and
// made of letters, digits and underscores; the other fields are copied into WriteOptions.
struct Variant {
    const char* label;
    int level;
    Protection protection;
    unsigned threads;
    std::size_t block;
};

class RoundTrip : public ::testing::TestWithParam<Variant> {};

TEST_P(RoundTrip, EveryMemberReadsBackExactly) {
    const Variant& v = GetParam();
    TempDir dir("rt");
    Contents c = MakeStaging(dir.path() / "src");
    std::vector<std::string> patterns;
    ASSERT_EQ(ParseInclude("*.* DATA\\*.*", patterns), VKZ_OK);
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude(patterns, U8(dir.path() / "src"), files), VKZ_OK);

    WriteOptions o;
    o.level = v.level;
    o.protection = v.protection;
    // AES without a password is refused (see RefusesBadSettings), so the protected variants get
    // one and the plain one stays empty.
    o.password = v.protection == Protection::None ? "" : "Qu1ck brown f0x";
    o.threads = v.threads;
    o.blockSize = v.block;
    std::vector<int> percents;
    std::vector<std::string> names;
    // Progress has to arrive on the thread that called WriteArchive, even when o.threads is 4. The
    // flag is set with |= so that a single stray call is enough to fail the check below, and the
    // callback fills plain vectors without a lock, which relies on the same rule.
    auto caller = std::this_thread::get_id();
    bool otherThread = false;
    o.progress = [&](int p, std::string_view n) {
        otherThread |= std::this_thread::get_id() != caller;
        percents.push_back(p);
        // Repeated reports for one member collapse into one name. A member reported again after
        // another one would appear twice and break the comparison with order.
        if (names.empty() || names.back() != n) names.emplace_back(n);
    };
    // The archive goes beside src, not into it, so it never lies in the folder tree that is being
    // packed.
    std::string zip = U8(dir.path() / "out.zip");
    // On success the result is the number of members written; errors are negative.
    ASSERT_EQ(WriteArchive(zip, files, o), static_cast<int>(c.size()));

    Contents back;
    std::vector<ZipEntry> entries;
    ASSERT_EQ(ReadAll(zip, std::string(o.password.View()), back, &entries), VKZ_OK);
    // Comparing the whole collections catches a missing or extra member as well as changed bytes.
    EXPECT_EQ(back, c);
    for (const auto& e : entries) {
        // The UTF-8 flag must be set exactly when a name has a byte of 0x80 or more. The cast
        // matters where char is signed: byte 0xC3 would be -61 there and pass as ASCII.
        bool ascii = std::all_of(e.name.begin(), e.name.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        EXPECT_EQ(e.utf8, !ascii) << e.name;
        // Months and days count from 1 in a DOS date, so zero would mean that no date was filled
        // in.
        EXPECT_NE(e.dosDate, 0) << e.name;
        // Strength 3 is the 256-bit key. Version 2, AE-2, keeps no CRC in the archive: the field
        // is zero and the authentication code does the checking.
        if (v.protection == Protection::Aes256) {
            EXPECT_EQ(e.encryption, Encryption::Aes) << e.name;
            EXPECT_EQ(e.aesStrength, 3);
            EXPECT_EQ(e.aesVersion, 2);
            EXPECT_EQ(e.crc32, 0u);
        } else if (v.protection == Protection::ZipCrypto) {
            EXPECT_EQ(e.encryption, Encryption::ZipCrypto) << e.name;
        }
        // Empty members are left out, so the test does not fix which method they get. For the
        // others level 0 means method 0, stored, and the higher levels mean method 8, deflate.
        if (e.uncompressedSize > 0) {
            EXPECT_EQ(e.method, v.level == 0 ? 0 : 8) << e.name;
        }
    }
    if (v.protection != Protection::None) {
        Contents wrong;
        int r = ReadAll(zip, "not it", wrong);
        if (v.protection == Protection::ZipCrypto && r != VKZ_ERR_WRONG_PASSWORD) {
            // Traditional encryption checks one byte: about one wrong password in 256 passes it,
            // and the member's data then fails to decompress or to match its checksum instead.
            EXPECT_TRUE(r == VKZ_ERR_DECOMPRESS || r == VKZ_ERR_CRC) << r;
        } else {
            EXPECT_EQ(r, VKZ_ERR_WRONG_PASSWORD);
        }
    }
    EXPECT_FALSE(otherThread);
    // Stops the test when no progress came, since back() on an empty vector is undefined.
    ASSERT_FALSE(percents.empty());
    // Equal neighbours pass, so a percentage may be reported twice, but it may not fall.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    // Members are reported in the order of files, each in one unbroken run, whatever the number of
    // threads.
    std::vector<std::string> order;
    for (const auto& f : files) order.push_back(f.name);
    EXPECT_EQ(names, order);
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

// 64 << 10 is 65536 and 1 << 20 is 1048576, so the smaller setting cuts a large member into up to
// sixteen times as many blocks, with more joins to get right. The last argument makes the label
// the end of the test's name, as in Kinds/RoundTrip.EveryMemberReadsBackExactly/aes.
INSTANTIATE_TEST_SUITE_P(Kinds, RoundTrip,
                         ::testing::Values(Variant{"deflate9_1thread", 9, Protection::None, 1, 1 << 20},
                                           Variant{"deflate9_smallBlocks", 9, Protection::None, 4, 64 << 10},
                                           Variant{"deflate1", 1, Protection::None, 3, 256 << 10},
                                           Variant{"stored", 0, Protection::None, 4, 64 << 10},
                                           Variant{"aes", 9, Protection::Aes256, 4, 64 << 10},
                                           Variant{"aesStored", 0, Protection::Aes256, 2, 1 << 20},
                                           Variant{"zipcrypto", 9, Protection::ZipCrypto, 4, 64 << 10}),
                         [](const auto& info) { return std::string(info.param.label); });

// Only the thread count differs between the two runs. The block size has to stay the same, because
// moving the cuts could change the compressed bytes.
TEST(Writer, BlocksGiveTheSameBytesWhateverTheThreadCount) {
    TempDir dir("det");
    Contents c = MakeStaging(dir.path() / "src");
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude({"*.*", "DATA\\*.*"}, U8(dir.path() / "src"), files), VKZ_OK);
    std::string a = U8(dir.path() / "a.zip"), b = U8(dir.path() / "b.zip");
    WriteOptions o;
    o.blockSize = 64 << 10;
    o.threads = 1;
    ASSERT_GT(WriteArchive(a, files, o), 0);
    o.threads = 8;
    ASSERT_GT(WriteArchive(b, files, o), 0);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both archives' raw bytes on a
    // mismatch.
    EXPECT_TRUE(ReadBytes(FromU8(a)) == ReadBytes(FromU8(b)));
}

TEST(Writer, RefusesBadSettings) {
    TempDir dir("args");
    WriteBytes(dir.path() / "a.txt", "a");
    // A real, readable source, so the refusals below can only come from the settings.
    std::vector<SourceFile> files{{U8(dir.path() / "a.txt"), "a.txt"}};
    std::string zip = U8(dir.path() / "x.zip");
    WriteOptions o;
    o.level = 10;
    EXPECT_EQ(WriteArchive(zip, files, o), VKZ_ERR_ARGUMENT);
    // Back to an accepted level first, or the level alone would explain the next VKZ_ERR_ARGUMENT.
    // The protection is reset below for the same reason.
    o.level = 9;
    o.protection = Protection::Aes256;  // without a password
    EXPECT_EQ(WriteArchive(zip, files, o), VKZ_ERR_ARGUMENT);
    o.protection = Protection::None;
    EXPECT_EQ(WriteArchive(zip, {}, o), VKZ_ERR_NO_FILES);
    EXPECT_FALSE(fs::exists(FromU8(zip)));
}

// Each failure: a negative result, nothing under the archive's name (or the old file untouched), no
// temporary file left beside it.
TEST(Writer, FailuresLeaveNoArchiveAndNoTemporaryFile) {
    // A row may move the destination, change files on disk or set a fault, and then expects one
    // exact error code.
    struct Case {
        const char* label;
        int expected;
        std::function<void(const fs::path& dir, std::string& zip, std::vector<SourceFile>&, WriteFaults&)>
            arrange;
    } cases[] = {
        {"destination folder missing", VKZ_ERR_CREATE,
         [](const fs::path& dir, std::string& zip, std::vector<SourceFile>&, WriteFaults&) {
             zip = U8(dir / "no such folder" / "out.zip");
         }},
        {"destination is a file, not a folder", VKZ_ERR_CREATE,
         [](const fs::path& dir, std::string& zip, std::vector<SourceFile>&, WriteFaults&) {
             WriteBytes(dir / "backups", "a file where the folder should be");
             zip = U8(dir / "backups" / "out.zip");
         }},
        {"disk full", VKZ_ERR_DISK_FULL,
         [](const fs::path&, std::string&, std::vector<SourceFile>&, WriteFaults& f) {
             // This row needs an archive of more than 100000 bytes. If the staging tree ever
             // packed smaller than that, the limit would not be reached and the write would
             // succeed.
             f.diskFullAfter = 100000;
         }},
        {"disk full in the directory", VKZ_ERR_DISK_FULL,
         [](const fs::path& dir, std::string&, std::vector<SourceFile>& files, WriteFaults& f) {
             // The members fit, the central directory does not: find where it starts.
             std::string probe = U8(dir / "probe.zip");
             WriteOptions o;
             // Must equal the block size of the run under test, or the last member could end at
             // another offset and the limit would miss its place.
             o.blockSize = 64 << 10;
             ASSERT_GT(WriteArchive(probe, files, o), 0);
             {
                 // The inner scope closes the reader before the probe is removed, since Windows
                 // does not normally delete a file that is still open.
                 ZipReader r;
                 ASSERT_EQ(r.Open(probe), VKZ_OK);
                 const ZipEntry& last = r.Entries().back();
                 // The last member's data ends at dataOffset + compressedSize, and the limit lies
                 // ten bytes further: data at 1000 with 500 compressed bytes gives 1510.
                 f.diskFullAfter = static_cast<std::int64_t>(last.dataOffset + last.compressedSize + 10);
             }
             fs::remove(FromU8(probe));
         }},
        {"source unreadable mid-run", VKZ_ERR_READ,
         [](const fs::path&, std::string&, std::vector<SourceFile>&, WriteFaults& f) {
             // Member names use forward slashes, although the pattern that found this file was
             // written DATA\*.*.
             f.unreadableMember = "DATA/DIARY.TPS";
         }},
        {"source vanished", VKZ_ERR_OPEN_SOURCE,
         [](const fs::path&, std::string&, std::vector<SourceFile>& files, WriteFaults&) {
             // The file disappears after the expansion has listed it, so the writer meets a path
             // that no longer opens. Index 3 needs at least four files in the staging tree.
             fs::remove(FromU8(files[3].path));
         }},
        {"name taken while writing", VKZ_ERR_RENAME,
         [](const fs::path&, std::string& zip, std::vector<SourceFile>&, WriteFaults& f) {
             // The hook creates the file after WriteArchive has started, so a check made at the
             // beginning cannot see it and the rename itself must refuse to replace it.
             f.beforeRename = [zip] { WriteBytes(FromU8(zip), "someone else's file"); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so a removed source or a blocking file does not carry over
        // to the next one.
        TempDir dir("fault");
        MakeStaging(dir.path() / "src");
        std::vector<SourceFile> files;
        ASSERT_EQ(ExpandInclude({"*.*", "DATA\\*.*"}, U8(dir.path() / "src"), files), VKZ_OK);
        std::string zip = U8(dir.path() / "out.zip");
        WriteFaults faults;
        // Runs after the expansion, because one row picks a listed file to delete and another
        // packs the list, and after zip has its usual value, which the first two rows replace.
        c.arrange(dir.path(), zip, files, faults);
        WriteOptions o;
        o.blockSize = 64 << 10;
        o.faults = &faults;
        EXPECT_EQ(WriteArchive(zip, files, o), c.expected);
        // Here a file under the archive's name is expected, so its content is checked instead of
        // its absence.
        if (c.expected == VKZ_ERR_RENAME) {
            EXPECT_EQ(ReadBytes(FromU8(zip)), "someone else's file");
        } else {
            EXPECT_FALSE(fs::exists(FromU8(zip)));
        }
        EXPECT_TRUE(Leftovers(dir.path()).empty());
    }
}

// Damage in what reached the disk is caught, in a small member (checked after the directory is
// written) and a large one (checked while later members are written), for every protection.
TEST(Writer, VerificationCatchesDamageInTheWrittenFile) {
    TempDir dir("verify");
    MakeStaging(dir.path() / "src");
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude({"*.*", "DATA\\*.*"}, U8(dir.path() / "src"), files), VKZ_OK);
    for (Protection p : {Protection::None, Protection::Aes256, Protection::ZipCrypto}) {
        for (const char* member : {"upg.tps", "DATA/DIARY.TPS"}) {
            SCOPED_TRACE(std::string(member) + " protection " + std::to_string(static_cast<int>(p)));
            WriteFaults faults;
            faults.corruptMember = member;
            WriteOptions o;
            o.blockSize = 64 << 10;
            o.protection = p;
            o.password = p == Protection::None ? "" : "pw";
            o.faults = &faults;
            // The same name serves all six runs. A run that left its archive behind would make the
            // next one end with VKZ_ERR_EXISTS instead of VKZ_ERR_VERIFY.
            std::string zip = U8(dir.path() / "out.zip");
            EXPECT_EQ(WriteArchive(zip, files, o), VKZ_ERR_VERIFY);
            EXPECT_FALSE(fs::exists(FromU8(zip)));
            EXPECT_TRUE(Leftovers(dir.path()).empty());
        }
    }
}

// The read-back takes runs of small members at a time, and leaves members of kinds the writer never
// makes (AE-1, other AES strengths, ZipCrypto without a data descriptor, no CRC to compare) to the
// reader: damage is caught either way, and only damage.
TEST(Writer, ReadBackChecksEveryKindOfMember) {
    namespace testzip = ::vkzip::testing;
    using testzip::Crypt;
    // The damage rows below address members by index: 0 to 149 are the small ones, 150 is AE-1,
    // 151 AE-2, 152 ZipCrypto without a descriptor, 153 with one, 154 stored. A new member belongs
    // at the end, or those indexes have to move.
    auto members = [] {
        std::vector<testzip::MemberSpec> m;
        // Sizes and letters vary with i: member 75 is 275 bytes of 'x', since 75 % 26 is 23.
        for (int i = 0; i < 150; ++i)
            m.push_back(
                {.name = "DATA/T" + std::to_string(i) + ".TPS", .data = std::string(200 + i, 'a' + i % 26)});
        m.push_back({.name = "aes1.tps",
                     .data = "AE-1, 128 bits",
                     .crypt = Crypt::Aes,
                     .password = "pw",
                     .aesStrength = 1,
                     .aesVersion = 1});
        m.push_back({.name = "aes2.tps", .data = "AE-2, 256 bits", .crypt = Crypt::Aes, .password = "pw"});
        m.push_back({.name = "zc.tps",
                     .data = "ZipCrypto, CRC in the header",
                     .crypt = Crypt::ZipCrypto,
                     .password = "pw"});
        // The check byte of traditional encryption comes from the CRC, or from the file time when
        // a descriptor follows, so both forms are present.
        m.push_back({.name = "zcd.tps",
                     .data = "ZipCrypto, descriptor",
                     .crypt = Crypt::ZipCrypto,
                     .password = "pw",
                     .descriptor = true});
        m.push_back({.name = "stored.tps", .data = "stored", .method = 0});
        return m;
    };
    // The damage is done to the description before the archive is built. The "sound" row changes
    // nothing and guards against false alarms.
    struct Case {
        const char* what;
        std::function<void(std::vector<testzip::MemberSpec>&)> damage;
        bool good;
    } cases[] = {
        {"sound", [](auto&) {}, true},
        {"a small member's CRC", [](auto& m) { m[75].crc = 0x12345678; }, false},
        {"a small member's size", [](auto& m) { m[149].uncompressedSize = 9999; }, false},
        {"the AE-2 member's code", [](auto& m) { m[151].corruptAesCode = true; }, false},
        {"the AE-1 member's code", [](auto& m) { m[150].corruptAesCode = true; }, false},
        {"a ZipCrypto member's data", [](auto& m) { m[152].crc = 1; }, false},
    };
    TempDir dir("readback");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testzip::ArchiveSpec spec;
        spec.members = members();
        c.damage(spec.members);
        fs::path zip = dir.path() / "other.zip";
        // Kept in a variable because begin() and end() must come from the same container.
        const auto bytes = testzip::Build(spec).bytes;
        WriteBytes(zip, std::string(bytes.begin(), bytes.end()));
        // The verdict must not depend on the thread count.
        for (unsigned threads : {1u, 4u}) {
            int r = VerifyArchive(U8(zip), "pw", nullptr, threads);
            if (c.good) {
                EXPECT_EQ(r, VKZ_OK) << threads;
            } else {
                // Which error comes back is left open; it only has to be an error.
                EXPECT_NE(r, VKZ_OK) << threads;
            }
        }
    }
}

TEST(Writer, NeverReplacesAnExistingArchive) {
    TempDir dir("exists");
    MakeStaging(dir.path() / "src");
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude({"*.*"}, U8(dir.path() / "src"), files), VKZ_OK);
    // The old file is not even a zip, so the refusal has to rest on the name being taken and not
    // on the content.
    WriteBytes(dir.path() / "out.zip", "an older backup");
    EXPECT_EQ(WriteArchive(U8(dir.path() / "out.zip"), files, {}), VKZ_ERR_EXISTS);
    EXPECT_EQ(ReadBytes(dir.path() / "out.zip"), "an older backup");
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

}  // namespace
}  // namespace vkzip::test

namespace vkzip::test {
namespace {

// Every code the documentation lists has a text of its own: a code appended to the enum without a
// text (or a text pasted twice) shows up here.
TEST(ResultTexts, EveryDocumentedCodeHasItsOwnText) {
    // An unset variable leaves doc empty and the test is skipped, so it can also run away from the
    // source tree. The null check is needed because a path cannot be built from a null pointer.
    const char* src = std::getenv("VK_SOURCE_DIR");
    std::string doc = src ? ReadBytes(fs::path(src) / "docs" / "zip-result-codes.md") : std::string();
    if (doc.empty()) GTEST_SKIP() << "docs/zip-result-codes.md not readable here";
    std::set<std::string> texts;
    int codes = 0;
    // Finds table rows whose first cell is a negative number. The match starts at the line break,
    // so at + 3 is the minus sign: for a row beginning "| -12 |" atoi reads -12 and stops at the
    // space.
    for (std::size_t at = doc.find("\n| -"); at != std::string::npos; at = doc.find("\n| -", at + 1)) {
        int code = std::atoi(doc.c_str() + at + 3);
        std::string text = ResultText(code);
        EXPECT_NE(text, "Unknown error") << code;
        // insert() gives second as false when the text is already in the set, which means two
        // codes share it.
        EXPECT_TRUE(texts.insert(text).second) << code << " " << text;
        ++codes;
    }
    // Guards the loop itself: if the table's layout changed and no row matched, the checks above
    // would pass without having looked at a code.
    EXPECT_GE(codes, 30);
    EXPECT_STREQ(ResultText(0), "Success");
}

}  // namespace
}  // namespace vkzip::test
