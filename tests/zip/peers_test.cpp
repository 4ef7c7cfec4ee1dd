// The peer corpus (tests/zip/peers, made by make_peers.sh): archives written by other zip writers.
// Each restores with exactly the bytes that went in, or is refused with its own code before
// anything is written. What unzip, 7-Zip and Python say of each is in peers.tsv beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zip/extract.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"

namespace vkzip {
namespace {

namespace fs = std::filesystem;

// Each row of kCases names an archive and the outcome ExtractArchive must give for it, and text
// tables beside the archives supply the rest. The rows, the .zip files on disk and peers.tsv must
// name the same archives, so adding one means changing all three. contents.tsv ties the members of
// a restorable archive to files under payload, which the restore test compares byte for byte. The
// damage test changes bytes in copies, so the corpus itself stays as it was. The disabled test
// checks no archive; it joins kCases with peers.tsv into a Markdown table.
struct PeerCase {
    const char* archive;
    int result;        // of extracting every member to its own name
    const char* said;  // for a refusal: words the reason must hold
    const char* why;   // what the archive shows
};

// clang-format off
const PeerCase kCases[] = {
    // Info-ZIP zip
    {"infozip-files.zip", VKZ_OK, "", "deflated, Unix extra fields"},
    {"infozip-folder.zip", VKZ_OK, "", "a folder entry and a member inside it"},
    {"infozip-store.zip", VKZ_OK, "", "stored"},
    {"infozip-fz.zip", VKZ_OK, "", "forced ZIP64: ZIP64 end records and extra fields on small members"},
    {"infozip-fd.zip", VKZ_OK, "", "data descriptors on every member (16 bytes, signed)"},
    {"infozip-e.zip", VKZ_OK, "", "traditional encryption, descriptors, check byte from the time"},
    {"infozip-comment.zip", VKZ_OK, "", "an archive comment"},
    {"infozip-pipe.zip", VKZ_OK, "", "member \"-\" read from a pipe (mode is a FIFO), 24-byte ZIP64 descriptor"},
    {"infozip-pipe-fz-.zip", VKZ_OK, "", "from a pipe without ZIP64: 16-byte descriptor"},
    {"infozip-stdin.zip", VKZ_OK, "", "member \"-\": ZIP64 field only in the local header, real central values"},
    {"infozip-unix-utf8.zip", VKZ_OK, "", "UTF-8 names without the flag, host Unix (zip 3.0 on a UTF-8 system)"},
    {"infozip-sfx-unadjusted.zip", VKZ_OK, "", "a 3000-byte stub in front, offsets not moved along"},
    {"infozip-sfx-adjusted.zip", VKZ_OK, "", "the same stub, offsets moved along by zip -A"},
    {"infozip-symlink.zip", VKZ_ERR_SYMLINK, "link.txt", "a symbolic link (mode 0120777)"},
    {"infozip-unsafe-colon.zip", VKZ_ERR_UNSAFE_NAME, "a:b.txt", "a colon: a drive or a stream on Windows"},
    {"infozip-unsafe-device.zip", VKZ_ERR_UNSAFE_NAME, "aux.txt", "a device name on Windows"},
    // 7-Zip
    {"7z-deflate.zip", VKZ_OK, "", "deflated"},
    {"7z-deflate-wide.zip", VKZ_OK, "", "deflated, above one window"},
    {"7z-deflate64.zip", VKZ_OK, "", "Deflate64: distances beyond 32 KiB, lengths beyond 258"},
    {"7z-deflate64-mx9.zip", VKZ_OK, "", "Deflate64 at the highest level"},
    {"7z-store.zip", VKZ_OK, "", "stored"},
    {"7z-aes128.zip", VKZ_OK, "", "WinZip AES-128"},
    {"7z-aes192.zip", VKZ_OK, "", "WinZip AES-192"},
    {"7z-aes256.zip", VKZ_OK, "", "WinZip AES-256"},
    {"7z-aes256-deflate64.zip", VKZ_OK, "", "WinZip AES-256 over Deflate64"},
    {"7z-zipcrypto.zip", VKZ_OK, "", "traditional encryption"},
    {"7z-mcu.zip", VKZ_OK, "", "a UTF-8 name, flagged"},
    {"7z-bzip2.zip", VKZ_ERR_UNSUPPORTED, "compressed with BZip2, which VaultKit does not read", "BZip2 (12)"},
    {"7z-lzma.zip", VKZ_ERR_UNSUPPORTED, "compressed with LZMA, which VaultKit does not read", "LZMA (14)"},
    {"7z-ppmd.zip", VKZ_ERR_UNSUPPORTED, "compressed with PPMd, which VaultKit does not read", "PPMd (98)"},
    {"7z-xz.zip", VKZ_ERR_UNSUPPORTED, "compressed with XZ, which VaultKit does not read", "XZ (95)"},
    {"7z-unsafe-device.zip", VKZ_ERR_UNSAFE_NAME, "con.txt", "a device name on Windows"},
    // Python zipfile
    {"python-stored.zip", VKZ_OK, "", "stored"},
    {"python-deflated.zip", VKZ_OK, "", "deflated"},
    {"python-mode0.zip", VKZ_OK, "", "Unix host, mode 0: no file type bits"},
    {"python-zip64.zip", VKZ_OK, "", "forced ZIP64: the field only in the local header"},
    {"python-pipe.zip", VKZ_OK, "", "written to a stream that cannot seek: 16-byte descriptors"},
    {"python-pipe-zip64.zip", VKZ_OK, "", "the same with forced ZIP64: 24-byte descriptors"},
    {"python-comment.zip", VKZ_OK, "", "an archive comment"},
    {"python-unix-dos-bits.zip", VKZ_OK, "", "host Unix, a regular file's mode, every DOS bit set"},
    {"python-dos-folder.zip", VKZ_OK, "", "host DOS, a folder marked only by its attribute"},
    {"python-empty.zip", VKZ_ERR_NO_MEMBERS, "", "no member at all: opens, restores nothing"},
    {"python-empty-comment.zip", VKZ_ERR_NO_MEMBERS, "", "no member, a comment"},
    {"python-bzip2.zip", VKZ_ERR_UNSUPPORTED, "compressed with BZip2, which VaultKit does not read", "BZip2 (12)"},
    {"python-lzma.zip", VKZ_ERR_UNSUPPORTED, "compressed with LZMA, which VaultKit does not read", "LZMA (14)"},
    {"python-traversal.zip", VKZ_ERR_UNSAFE_NAME, "../evil.txt", "a name leading out of the folder"},
    {"python-unsafe-question.zip", VKZ_ERR_UNSAFE_NAME, "why?.txt", "a character Windows refuses"},
    // Go archive/zip
    {"go-stream.zip", VKZ_OK, "", "streamed: 16-byte descriptors"},
    {"go-store.zip", VKZ_OK, "", "stored and streamed"},
    {"go-folder.zip", VKZ_OK, "", "a folder entry, an archive comment"},
    {"go-unix-utf8.zip", VKZ_OK, "", "UTF-8 names without the flag, host Unix"},
    {"go-trailing-junk.zip", VKZ_OK, "", "text after the end record"},
    {"go-unsafe-device.zip", VKZ_ERR_UNSAFE_NAME, "nul.txt", "a device name on Windows"},
    {"go-unsafe-drive.zip", VKZ_ERR_UNSAFE_NAME, "C:/hello.txt", "a drive"},
    // libarchive bsdtar
    {"bsdtar-file.zip", VKZ_OK, "", "descriptors, Unix extra fields"},
    {"bsdtar-pipe.zip", VKZ_OK, "", "into a pipe: zeros pad the file to 10240 bytes after the end record"},
    {"bsdtar-zip64.zip", VKZ_OK, "", "ZIP64 on request: 24-byte descriptors"},
    {"bsdtar-pipe-zip64.zip", VKZ_OK, "", "both: ZIP64 descriptors and zero padding"},
    {"bsdtar-store.zip", VKZ_OK, "", "stored"},
    {"bsdtar-dot.zip", VKZ_OK, "", "the folder itself: ./ and ./notes/ and ./hello.txt"},
    {"bsdtar-unsafe-dot.zip", VKZ_ERR_UNSAFE_NAME, "tail.", "a trailing dot, which Windows drops"},
    // Java jar
    {"jar-manifest.zip", VKZ_OK, "", "a manifest, a folder entry with the 0xCAFE field, descriptors"},
    {"jar-plain.zip", VKZ_OK, "", "no manifest"},
    {"jar-store.zip", VKZ_OK, "", "stored"},
    {"jar-unsafe-device.zip", VKZ_ERR_UNSAFE_NAME, "prn.txt", "a device name on Windows"},
    // Written byte by byte: forms no writer here makes, and what stays refused
    {"crafted-descriptor-12.zip", VKZ_OK, "", "descriptor without its signature (12 bytes)"},
    {"crafted-descriptor-20.zip", VKZ_OK, "", "ZIP64 descriptor without its signature (20 bytes)"},
    {"crafted-zip64-ff.zip", VKZ_OK, "", "classic end record all 0xFF, ZIP64 field only in the local header"},
    {"crafted-zstd.zip", VKZ_ERR_UNSUPPORTED, "compressed with Zstandard, which VaultKit does not read", "Zstandard (93)"},
    {"crafted-overlap.zip", VKZ_ERR_OVERLAP, "", "two members share their bytes"},
    {"crafted-name-mismatch.zip", VKZ_ERR_CORRUPT, "", "local and central headers name different files"},
    {"crafted-size-mismatch.zip", VKZ_ERR_CORRUPT, "", "local and central headers disagree on the size"},
    {"crafted-trailing.zip", VKZ_OK, "", "bytes other than zeros after the end record, left alone"},
};
// clang-format on

fs::path PeersFolder() {
    std::string dir = VK_PEERS_DIR;
#if defined(_WIN32)
    // front() on an empty string is undefined, hence the empty() test first. "/src/peers" becomes
    // "Z:/src/peers"; without a drive, Windows would look for it on the current one.
    if (!dir.empty() && dir.front() == '/') dir = "Z:" + dir;  // the Unix root, seen through Wine
#endif
    return fs::path(dir);
}

// A file that cannot be opened reads as an empty string, not as an error, so a caller that must
// tell absent from empty has to check that separately.
std::string ReadAll(const fs::path& p) {
    // Binary mode keeps Windows from turning CR LF into LF, which would hide differences in a
    // byte-for-byte comparison.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits a tab-separated file into rows, skipping empty lines and those starting with '#'. Each
// row returned has at least one cell, so row[0] can be read without a check; higher indexes need
// one. The file is read in binary, so a CR before the line feed would stay in the last cell.
std::vector<std::vector<std::string>> ReadTable(const fs::path& p) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ReadAll(p));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::size_t start = 0;
        // The condition both finds the next tab and tests for it, and start then moves just past
        // it. For "a\t\tb" the loop pushes "a" and an empty cell and leaves start at 3, so empty
        // columns keep their place.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        // What follows the last tab: "b" in the example above, the whole line when it has no tab,
        // or an empty cell when the line ends in one.
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

// Every file under `root` (relative, '/' separators, UTF-8).
std::set<std::string> Files(const fs::path& root) {
    std::set<std::string> out;
    // A default-constructed iterator is the end marker. The constructor throws if root does not
    // exist.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Folders are left out, so a restored folder entry never shows in the set; callers have to
        // check folders on their own.
        if (!it->is_regular_file()) continue;
        // In C++20 this gives a std::u8string, which does not convert to std::string, so the next
        // line copies it byte by byte. The result can then be compared with the member names read
        // from contents.tsv.
        auto u8 = fs::relative(it->path(), root).generic_u8string();
        out.insert(std::string(u8.begin(), u8.end()));
    }
    return out;
}

// Going through std::u8string makes the path decode `rel` as UTF-8; from a plain std::string,
// Windows would read it in its own narrow encoding. `rel` must be relative, since joining an
// absolute path would drop `base`.
fs::path Utf8Path(const fs::path& base, const std::string& rel) {
    return base / fs::path(std::u8string(rel.begin(), rel.end()));
}

// Compares three lists of names as sets, so an archive missing from any one of them, or present in
// only one, fails here rather than going untested.
TEST(PeerCorpus, EveryArchiveHasItsVerdict) {
    std::set<std::string> listed, onDisk;
    // insert reports false for a name already there. The set comparison below could not show a
    // double entry, because a set keeps just one.
    for (const auto& c : kCases) EXPECT_TRUE(listed.insert(c.archive).second) << c.archive << " listed twice";
    // Looks only at the top level and only at .zip files, so the tables and the payload folder
    // beside them do not count.
    for (const auto& entry : fs::directory_iterator(PeersFolder()))
        if (entry.path().extension() == ".zip") onDisk.insert(entry.path().filename().string());
    EXPECT_EQ(listed, onDisk);
    std::set<std::string> recorded;
    for (const auto& row : ReadTable(PeersFolder() / "peers.tsv")) recorded.insert(row[0]);
    EXPECT_EQ(recorded, onDisk) << "peers.tsv is out of step: run make_peers.sh";
}

TEST(PeerCorpus, RestoresTheBytesOrRefusesWithItsCode) {
    const fs::path peers = PeersFolder();
    // Keyed by archive name; the pairs keep the order of their rows in contents.tsv.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> contents;  // member, payload
    for (const auto& row : ReadTable(peers / "contents.tsv")) {
        // Must come before row[1] and row[2] are read; ASSERT leaves the test, so a short row is
        // never indexed past its end.
        ASSERT_EQ(row.size(), 3u);
        contents[row[0]].emplace_back(row[1], row[2]);
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.archive) + ": " + c.why);
        // Declared inside the loop so that each archive gets its own folder. The checks below look
        // at everything in it, and files left by an earlier archive would fail them.
        testing::TempFolder dest;
        ExtractOptions o;
        // The same password goes with every row, encrypted or not, so the protected archives of
        // the corpus must be made with it.
        o.password = "peer-secret";
        std::string reason;
        o.reason = &reason;
        int rc = ExtractArchive((peers / c.archive).string(), dest.path().string(), o);
        EXPECT_EQ(rc, c.result) << reason;
        // Branches on the code that came back, not the one expected. An archive that should have
        // been restored but was refused is still checked for stray files, and its members are not
        // compared.
        if (rc != VKZ_OK) {
            EXPECT_TRUE(Files(dest.path()).empty()) << "a refused archive wrote files";
            // Searching for an empty string succeeds at position 0, so rows with an empty `said`
            // accept whatever reason is given.
            EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
            // A row that expects VKZ_OK rightly has members in contents.tsv, so this check applies
            // only where the refusal was expected. Looking up an archive that has no rows creates
            // an empty list, which is what passes.
            if (c.result != VKZ_OK) {
                EXPECT_TRUE(contents[c.archive].empty()) << "contents.tsv lists members";
            }
            continue;
        }
        EXPECT_TRUE(reason.empty()) << reason;
        const auto& members = contents[c.archive];
        // With no rows the loop below would compare nothing. This also stops an archive that was
        // restored although its row expects a refusal; being an ASSERT, it ends the test for the
        // remaining rows too.
        ASSERT_FALSE(members.empty()) << "contents.tsv has no member of this archive";
        std::set<std::string> expected;
        for (const auto& [member, payload] : members) {
            const fs::path restored = Utf8Path(dest.path(), member);
            // A payload of "/" marks a folder member. It is checked here and kept out of
            // `expected`, because Files lists no folders.
            if (payload == "/") {
                EXPECT_TRUE(fs::is_directory(restored)) << member;
                continue;
            }
            expected.insert(member);
            EXPECT_EQ(ReadAll(restored), ReadAll(peers / "payload" / payload)) << member;
        }
        // Catches files that no row names, and also a missing file whose payload is empty, which
        // the comparison of contents above would let through.
        EXPECT_EQ(Files(dest.path()), expected);
    }
}

// A byte changed inside a Deflate64 member: the test pass names the member; under AES the
// authentication code catches it even where the damaged stream stops decoding early.
TEST(PeerCorpus, DamagedDeflate64MembersAreNamed) {
    struct Case {
        const char* archive;
        // Any one of these codes is accepted. Without authentication, the place of the damage
        // decides whether decoding itself fails or runs on to wrong bytes that fail the CRC; under
        // AES only the authentication code's own error will do.
        std::vector<int> results;
        const char* said;
    } cases[] = {
        {"7z-deflate64-mx9.zip",
         {VKZ_ERR_DECOMPRESS, VKZ_ERR_CRC, VKZ_ERR_CORRUPT},
         "The member \"wide.bin\" is damaged"},
        {"7z-aes256-deflate64.zip",
         {VKZ_ERR_AUTH},
         "The member \"wide.bin\" failed its authentication check"},
    };
    for (const auto& c : cases) {
        std::string bytes = ReadAll(PeersFolder() / c.archive);
        testing::TempFolder work;
        // One place near the start and one in the middle, each damaged in a fresh copy so the
        // changes do not add up. The index is not checked, so archives listed here must be longer
        // than 200 bytes. The explicit std::size_t gives both list elements the same type, which
        // the loop needs to deduce it.
        for (std::size_t at : {std::size_t{200}, bytes.size() / 2}) {
            std::string damaged = bytes;
            // XOR with a value other than zero always changes the byte, whatever it held: 0x00
            // becomes 0x24, and 0x24 becomes 0x00.
            damaged[at] = static_cast<char>(damaged[at] ^ 0x24);
            const fs::path path = work.path() / "damaged.zip";
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before ExtractArchive opens it. Both rounds use the same path, so
            // the second replaces the first.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
            ExtractOptions o;
            o.password = "peer-secret";
            o.testOnly = true;
            std::string reason;
            o.reason = &reason;
            int rc = ExtractArchive(path.string(), work.path().string(), o);
            EXPECT_NE(std::find(c.results.begin(), c.results.end(), rc), c.results.end())
                << c.archive << " at " << at << ": " << rc << " " << reason;
            // rfind from position 0 can match only at the very start, so the reason must begin
            // with these words, not merely contain them as in the restore test.
            EXPECT_EQ(reason.rfind(c.said, 0), 0u) << c.archive << " at " << at << ": " << reason;
        }
    }
}

// The whole table beside the peers' verdicts, for the project's notes, when asked for: disabled, so
// a test run neither runs it nor counts it as skipped. Run it with
//   VK_PEERS_TABLE=<file> zip_peers_test --gtest_also_run_disabled_tests --gtest_filter='*WritesTheTable*'
TEST(PeerCorpus, DISABLED_WritesTheTableWhenAsked) {
    const char* out = std::getenv("VK_PEERS_TABLE");
    // The null test has to come first, as the second one reads through the pointer. An empty value
    // counts as not set.
    if (out == nullptr || *out == 0) GTEST_SKIP() << "VK_PEERS_TABLE not set";
    std::map<std::string, std::vector<std::string>> peers;
    // The whole row is stored, name included, so cells 1 to 3 below are the verdicts in the order
    // of the table's heading.
    for (const auto& row : ReadTable(PeersFolder() / "peers.tsv")) peers[row[0]] = row;
    std::ofstream f(out);
    f << "| archive | ours | unzip -t | 7z t | Python | what it shows |\n|---|---|---|---|---|---|\n";
    for (const auto& c : kCases) {
        auto& p = peers[c.archive];
        // Pads a short row with empty cells, so p[1] to p[3] exist even for an archive absent from
        // peers.tsv, for which the lookup above has just made an empty row. `p` is a reference, so
        // this changes the map's own row.
        p.resize(4);
        f << "| " << c.archive << " | "
          << (c.result == VKZ_OK ? std::string("restores") : std::to_string(c.result)) << " | " << p[1]
          << " | " << p[2] << " | " << p[3] << " | " << c.why << " |\n";
    }
}

}  // namespace
}  // namespace vkzip
