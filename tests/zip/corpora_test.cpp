// The shared corpora (../shared/corpora beside the source tree): archives by other writers, read
// where they lie. Every archive that Python's zipfile, 7-Zip and unzip all read restores to the files
// they restore (names as this system shows them, sizes, CRC-32 of the bytes: corpora.tsv, written by
// corpora_expect.py); every archive that all of them refuse is refused with nothing written; for the
// archives where they disagree, and for the few that they all read and a restore refuses, the decision
// is in the table below, with its reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zip/extract.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"

namespace vkzip {
namespace {

namespace fs = std::filesystem;

// A row is looked up by the bare file name, without its corpus folder, and where one exists it
// overrides what the peers column of corpora.tsv says. Adding a row therefore changes the
// expectation for an archive of that name in whichever folder it lies.
struct Decision {
    const char* archive;  // file name inside its corpus folder
    // Compared for equality, so a refusal with a different error code fails too. VKZ_OK also means
    // that the restored files are compared with corpora.tsv.
    int result;           // of extracting every member to its own name
    // Shown in the trace of a failing check; no check depends on it.
    const char* why;
};

// clang-format off
const Decision kDecisions[] = {
    // Read by every peer, refused by a restore.
    {"test_read_format_zip_symlink.zip", VKZ_ERR_SYMLINK, "a symbolic link: a restore creates no links"},
    {"test_read_format_zip_7z_deflate.zip", VKZ_ERR_SYMLINK, "symbolic links among the files"},
    {"test_read_format_zip_bzip2.zipx", VKZ_ERR_UNSUPPORTED, "BZip2, a method we do not read"},
    {"test_read_format_zip_bzip2_multi.zipx", VKZ_ERR_UNSUPPORTED, "BZip2"},
    // The peers disagree. Read: nothing in them is ambiguous.
    {"encrypt-aes128.zip", VKZ_OK, "WinZip AES, which Python does not read"},
    {"encrypt-aes192.zip", VKZ_OK, "WinZip AES"},
    {"encrypt-aes256.zip", VKZ_OK, "WinZip AES"},
    {"test_read_format_zip_winzip_aes128.zip", VKZ_OK, "WinZip AES"},
    {"test_read_format_zip_winzip_aes256.zip", VKZ_OK, "WinZip AES"},
    {"test_read_format_zip_winzip_aes256_large.zip", VKZ_OK, "WinZip AES"},
    {"test_read_format_zip_winzip_aes256_stored.zip", VKZ_OK, "WinZip AES, stored"},
    {"incons-archive-comment-shorter.zip", VKZ_OK, "a comment shorter than the bytes after it: bytes after the end record"},
    {"incons-ef-central-size-wrong.zip", VKZ_OK, "a malformed extra field that nothing is read from"},
    {"incons-ef-local-dupe-utf8name.zip", VKZ_OK, "a field twice in the local header; the names agree"},
    {"incons-ef-local-dupe-zip64-v2.zip", VKZ_OK, "a ZIP64 field twice in the local header; the first agrees"},
    {"incons-ef-local-id-size.zip", VKZ_OK, "a malformed local extra field that nothing is read from"},
    {"incons-ef-local-utf8name-ascii.zip", VKZ_OK, "a Unicode path field not made from the name: ignored"},
    {"junk-at-end.zip", VKZ_OK, "bytes after the end record"},
    {"junk-at-start.zip", VKZ_OK, "bytes in front, offsets not moved along"},
    {"testextrabytes.zip", VKZ_OK, "bytes after the end record"},
    {"test_read_format_zip_padded1.zip", VKZ_OK, "bytes in front, offsets not moved along"},
    {"test_read_format_zip_padded3.zip", VKZ_OK, "bytes in front and behind"},
    {"test_read_format_zip_sfx", VKZ_OK, "a self-extractor whose offsets were not moved along"},
    // The peers disagree. Refused: two members, one file, or a name that cannot be made safely.
    {"filename_duplicate.zip", VKZ_ERR_DUPLICATE, "two members of the same name: which one is the file?"},
    {"filename_duplicate_empty.zip", VKZ_ERR_UNSAFE_NAME, "empty names"},
    {"filename_empty.zip", VKZ_ERR_UNSAFE_NAME, "an empty name"},
    // Read by every peer on a system whose names keep case; on Windows two members, one file.
    {"test_read_format_zip_filename_utf8_ru.zip", VKZ_ERR_DUPLICATE, "case twins: ПРИВЕТ and привет"},
    {"incons-filename-nul-byte.zip", VKZ_ERR_UNSAFE_NAME, "a NUL byte inside a name"},
    {"test-cp437.zip", VKZ_ERR_UNSAFE_NAME, "names with control characters"},
    {"test-cp437-comment-utf-8.zip", VKZ_ERR_UNSAFE_NAME, "names with control characters"},
    // The peers disagree. Refused as damaged: headers or records that contradict each other, where
    // guessing which is right could restore the wrong bytes.
    {"incons-archive-comment-longer.zip", VKZ_ERR_CORRUPT, "a comment running past the end of the file"},
    {"incons-central-compression-method.zip", VKZ_ERR_CORRUPT, "local and central methods differ"},
    {"incons-central-compsize-larger-toolarge.zip", VKZ_ERR_CORRUPT, "stored sizes differ"},
    {"incons-central-compsize-larger.zip", VKZ_ERR_CORRUPT, "stored sizes differ"},
    {"incons-central-compsize-smaller.zip", VKZ_ERR_CORRUPT, "local and central sizes differ"},
    {"incons-central-crc.zip", VKZ_ERR_CORRUPT, "local and central CRC-32 differ"},
    {"incons-central-file-comment-longer.zip", VKZ_ERR_CORRUPT, "an entry running past the directory"},
    {"incons-central-size-larger.zip", VKZ_ERR_CORRUPT, "stored sizes differ"},
    {"incons-ef-local-dupe-zip64-v1.zip", VKZ_ERR_CORRUPT, "local and central sizes differ"},
    {"incons-eocd64-gap.zip", VKZ_ERR_CORRUPT, "the ZIP64 locator points at no record"},
    {"incons-eocd64.zip", VKZ_ERR_CORRUPT, "end records that disagree"},
    {"incons-file-count-high.zip", VKZ_ERR_CORRUPT, "a member count the directory cannot hold"},
    {"incons-file-count-low.zip", VKZ_ERR_CORRUPT, "entries beyond the member count"},
    {"incons-file-count-overflow.zip", VKZ_ERR_CORRUPT, "end records that disagree"},
    {"incons-local-compression-method.zip", VKZ_ERR_CORRUPT, "local and central methods differ"},
    {"incons-local-compsize-larger.zip", VKZ_ERR_CORRUPT, "local and central sizes differ"},
    {"incons-local-compsize-smaller.zip", VKZ_ERR_CORRUPT, "local and central sizes differ"},
    {"incons-local-crc.zip", VKZ_ERR_CORRUPT, "local and central CRC-32 differ"},
    {"incons-local-filename-missing.zip", VKZ_ERR_CORRUPT, "local and central names differ"},
    {"incons-local-filename.zip", VKZ_ERR_CORRUPT, "local and central names differ"},
    {"incons-local-size-larger.zip", VKZ_ERR_CORRUPT, "local and central sizes differ"},
    {"incons-streamed-2.zip", VKZ_ERR_CORRUPT, "a data descriptor that disagrees"},
    {"incons-streamed.zip", VKZ_ERR_CORRUPT, "a data descriptor that disagrees"},
    {"incons-trailing-garbage.zip", VKZ_ERR_CORRUPT, "local and central flags differ"},
    {"zip-in-archive-comment.zip", VKZ_ERR_CORRUPT, "a second end record inside the comment"},
    {"zip64-in-archive-comment.zip", VKZ_ERR_CORRUPT, "a second end record inside the comment"},
    {"test_read_data_into_fd_size_exceeds_declared_deflate.zip", VKZ_ERR_CORRUPT, "more data than declared"},
    {"test_read_format_zip_size_exceeds_declared_deflate.zip", VKZ_ERR_CORRUPT, "more data than declared"},
    {"test_read_format_zip_uncompressed_size_off_by_4gib.zip", VKZ_ERR_CORRUPT, "a stored size that is not its data's"},
    {"test_read_format_zip_7075_utf8_paths.zip", VKZ_ERR_CORRUPT, "local and central names differ"},
    {"incons-zip64-checkcons-overflow.zip", VKZ_ERR_TOO_LARGE, "sizes beyond the limits"},
    // The peers disagree. Refused as not supported.
    {"multidisk.zip", VKZ_ERR_UNSUPPORTED, "several disks"},
    {"lzma-no-eos.zip", VKZ_ERR_UNSUPPORTED, "LZMA"},
    {"testbzip2.zip", VKZ_ERR_UNSUPPORTED, "BZip2"},
    {"testfile-lzma.zip", VKZ_ERR_UNSUPPORTED, "LZMA"},
    {"testfile-xz.zip", VKZ_ERR_UNSUPPORTED, "XZ"},
    {"testfile-zstd.zip", VKZ_ERR_UNSUPPORTED, "Zstandard"},
    {"testmake_ppmd.zip", VKZ_ERR_UNSUPPORTED, "PPMd"},
    {"test_read_format_zip_7z_lzma.zip", VKZ_ERR_SYMLINK, "symbolic links (and LZMA)"},
    {"test_read_format_zip_encryption_data.zip", VKZ_ERR_UNSUPPORTED, "PKWARE strong encryption"},
    // Refused by every peer; not supported rather than damaged.
    {"test_read_format_zip_encryption_header.zip", VKZ_ERR_UNSUPPORTED, "an encrypted directory"},
    {"test_read_format_zip_encryption_partially.zip", VKZ_ERR_UNSUPPORTED, "PKWARE strong encryption"},
    {"test_read_format_zip_lzma.zipx", VKZ_ERR_UNSUPPORTED, "LZMA"},
    {"test_read_format_zip_lzma_multi.zipx", VKZ_ERR_UNSUPPORTED, "LZMA"},
    {"test_read_format_zip_lzma_stream_end.zipx", VKZ_ERR_UNSUPPORTED, "LZMA"},
    {"test_read_format_zip_ppmd8.zipx", VKZ_ERR_UNSUPPORTED, "PPMd"},
    {"test_read_format_zip_ppmd8_multi.zipx", VKZ_ERR_UNSUPPORTED, "PPMd"},
    {"test_read_format_zip_winzip_aes256_large_bzip2.zip", VKZ_ERR_UNSUPPORTED, "BZip2 under AES"},
    {"test_read_format_zip_winzip_aes256_large_lzma.zip", VKZ_ERR_UNSUPPORTED, "LZMA under AES"},
    {"test_read_format_zip_winzip_aes256_large_ppmd.zip", VKZ_ERR_UNSUPPORTED, "PPMd under AES"},
    {"test_read_format_zip_winzip_aes256_large_xz.zip", VKZ_ERR_UNSUPPORTED, "XZ under AES"},
    {"test_read_format_zip_winzip_aes256_large_zstd.zip", VKZ_ERR_UNSUPPORTED, "Zstandard under AES"},
    {"test_read_format_zip_xz_multi.zipx", VKZ_ERR_UNSUPPORTED, "XZ"},
    {"test_read_format_zip_zstd.zipx", VKZ_ERR_UNSUPPORTED, "Zstandard"},
    {"test_read_format_zip_zstd_multi.zipx", VKZ_ERR_UNSUPPORTED, "Zstandard"},
    // An archive without members restores nothing, and says so.
    {"testempty.zip", VKZ_ERR_NO_MEMBERS, "no member at all"},
};
// clang-format on

struct Restored {
    std::string name;  // as this platform writes it
    std::uint64_t size = 0;
    // Eight lower-case hexadecimal digits, as Crc() prints them. The comparison is of text, so
    // corpora.tsv has to use the same form.
    std::string crc;
};

// One "A" line of corpora.tsv together with the "M" lines that follow it.
struct Archive {
    std::string path;  // relative to the corpora
    // The test looks for "accept", "refuse" and "any"; "any" stands for peers that disagree and
    // demands a row in kDecisions.
    std::string peers;
    // Empty when the table holds "-".
    std::string password;
    std::vector<Restored> files;
};

// Turns two hexadecimal digits at a time into one byte: "41c3" gives the bytes 0x41 and 0xC3.
// Written this way, a name may hold tabs, line ends or bytes that are not UTF-8 without upsetting
// the splitting into lines and cells. An odd last digit is dropped, and std::stoi throws on a pair
// that does not start with a digit.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Empty cells between two tabs are kept, but nothing is added after a final tab: "A", tab, "x",
// tab gives two cells, not three. Expected() counts cells, so an optional last column needs a
// placeholder such as "-".
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) cells.push_back(c);
    return cells;
}

// Without VK_SOURCE_DIR the path is empty, and the paths built on it are then relative to the
// current directory.
fs::path SourceDir() {
    const char* v = std::getenv("VK_SOURCE_DIR");
    std::string dir = v ? v : "";
#if defined(_WIN32)
    // "/home/src" becomes "Z:/home/src"; a path that already starts with a drive letter is left as
    // it is.
    if (!dir.empty() && dir.front() == '/') dir = "Z:" + dir;  // the Unix root, seen through Wine
#endif
    return fs::path(dir);
}

// The order of lines matters: an "M" line belongs to the nearest "A" line above it, and one that
// comes before the first "A" is ignored, as are lines with too few cells or another first cell. A
// file that cannot be opened gives an empty list, which the test catches by its size.
std::vector<Archive> Expected() {
    std::vector<Archive> out;
    // Binary mode keeps a carriage return as part of the last cell, so the table needs plain line
    // feeds; otherwise a password in the fourth and last cell would end in a stray character.
    std::ifstream in(SourceDir() / "tests" / "zip" / "corpora.tsv", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        auto c = Cells(line);
        if (c.size() >= 4 && c[0] == "A") {
            out.push_back({c[1], c[2], c[3] == "-" ? "" : c[3], {}});
        } else if (c.size() >= 6 && c[0] == "M" && !out.empty()) {
#if defined(_WIN32)
            // The table carries each name twice, because the same member can get a different name
            // on Windows; the second cell is the Windows one and the third serves the other
            // systems.
            const std::string name = Unhex(c[1]);
#else
            const std::string name = Unhex(c[2]);
#endif
            // The size is decimal. std::stoull throws on a cell that does not start with a number,
            // which ends the test instead of comparing against a wrong size.
            out.back().files.push_back({name, std::stoull(c[3]), c[4]});
        }
    }
    return out;
}

// Reads in blocks of 64 KiB, so a large file is never held whole in memory. An empty file gives
// "00000000".
std::string Crc(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    uLong crc = crc32(0, nullptr, 0);
    std::vector<char> buf(1 << 16);
    // The last block is usually short, and a short read already makes the stream false; the
    // gcount() test still lets those bytes in. For 100000 bytes the first pass takes 65536 and the
    // second 34464 with the stream failed; the third read gets nothing and ends the loop.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<uInt>(in.gcount()));
    char hex[16];
    // uLong differs in width between platforms, hence the cast to match the format. The zero
    // padding keeps 0x1a2b as "00001a2b", which the text comparison relies on.
    std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
    return hex;
}

// Every file under `root`: its name (UTF-8 on Windows, bytes elsewhere) and what it holds.
std::map<std::string, Restored> FilesUnder(const fs::path& root) {
    std::map<std::string, Restored> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Directories are passed over, so an empty one counts neither as a restored member nor as
        // something a refused archive wrote.
        if (!it->is_regular_file()) continue;
        // The generic form uses forward slashes on Windows too, so nested names compare equal to
        // those in the table. The copy on the next line is needed where u8string is a type of its
        // own, as in C++20.
        auto u8 = fs::relative(it->path(), root).generic_u8string();
        std::string name(u8.begin(), u8.end());
        out[name] = {name, fs::file_size(it->path()), Crc(it->path())};
    }
    return out;
}

// For each archive the expected outcome is settled first, from the decision if there is one and
// otherwise from the peers; then the result code is checked, and only after a success the files.
// The EXPECT checks let the loop go on to the next archive, while a failing ASSERT ends the whole
// test.
TEST(Corpora, RestoreAsThePeersDoOrAsDecided) {
    const fs::path corpora = SourceDir() / ".." / "shared" / "corpora";
    if (!fs::is_directory(corpora))
        GTEST_SKIP() << "the shared corpora are missing at " << corpora.string()
                     << " (VK_SOURCE_DIR/../shared/corpora)";
    // emplace refuses a key that is already there, so a name listed twice fails here instead of
    // one row silently hiding the other.
    std::map<std::string, const Decision*> decided;
    for (const auto& d : kDecisions)
        EXPECT_TRUE(decided.emplace(d.archive, &d).second) << d.archive << " twice";
    const auto archives = Expected();
    // Has to stop the test: with an empty list the loop below would check no archive at all.
    ASSERT_GT(archives.size(), 200u) << "corpora.tsv is missing or short: run corpora_expect.py";
    std::size_t used = 0;
    for (const auto& a : archives) {
        const std::string file = fs::path(a.path).filename().string();
        const auto d = decided.find(file);
        SCOPED_TRACE(a.path + " (peers: " + a.peers +
                     (d != decided.end() ? std::string(", ") + d->second->why : "") + ")");
        // Counts archives that met a decision, not rows. Each row is expected to match once, so an
        // unmatched row or a name found in two folders shifts the total compared at the end.
        if (d != decided.end()) ++used;
        if (a.peers == "any") {
            EXPECT_NE(d, decided.end()) << "the peers disagree and there is no decision";
        }
        testing::TempFolder dest;
        ExtractOptions o;
        o.password = a.password;
        std::string reason;
        // The options hold only a pointer, so the string has to live until the extraction is over.
        // Both are made anew for each archive, which keeps the reason of one from being taken for
        // that of the next.
        o.reason = &reason;
        const int rc = ExtractArchive((corpora / a.path).string(), dest.path().string(), o);
        const auto restored = FilesUnder(dest.path());
        // Whether the files are to be compared. A decision wins over the peers:
        // filename_duplicate.zip is not read, whatever they do with it.
        const bool read = d != decided.end() ? d->second->result == VKZ_OK : a.peers == "accept";
        if (d != decided.end()) {
            EXPECT_EQ(rc, d->second->result) << reason;
        } else if (a.peers == "refuse") {
            // The peers' refusal says nothing about which error fits, so any negative result will
            // do; an archive that must give one particular code needs a row in the table.
            EXPECT_LT(rc, 0) << "every peer refuses it";
        } else {
            EXPECT_EQ(rc, VKZ_OK) << reason;
        }
        if (rc != VKZ_OK) {
            // Holds also when the fault lies in a later member: the good ones before it must not
            // be left behind.
            EXPECT_TRUE(restored.empty()) << "a refused archive wrote files";
            // Damage and what is not supported are told in words: the record or member, what is wrong.
            if (rc == VKZ_ERR_CORRUPT || rc == VKZ_ERR_UNSUPPORTED) {
                // The general text for the code is not enough here; the reason has to say
                // something of its own.
                EXPECT_NE(reason, ResultText(rc)) << "no reason given";
            }
            // The other refusals may use the general text, but not stay silent.
            EXPECT_FALSE(reason.empty());
            continue;
        }
        // Reached when an archive was extracted that should have been refused. That failure is
        // already recorded above, and there is no agreed content to compare.
        if (!read) continue;
        std::map<std::string, Restored> expected;
        for (const auto& f : a.files) expected[f.name] = f;
        // Comparing the counts first finds files that should not be there; the loop below, which
        // goes through the expected names only, would miss them.
        ASSERT_EQ(restored.size(), expected.size());
        for (const auto& [name, f] : expected) {
            auto it = restored.find(name);
            ASSERT_NE(it, restored.end()) << "missing: " << name;
            EXPECT_EQ(it->second.size, f.size) << name;
            EXPECT_EQ(it->second.crc, f.crc) << name;
        }
    }
    // Keeps the table in step with the corpora: a row whose archive was renamed or removed would
    // otherwise stay unnoticed.
    EXPECT_EQ(used, decided.size()) << "a decision names an archive the corpora do not hold";
}

}  // namespace
}  // namespace vkzip
