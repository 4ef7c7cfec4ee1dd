// The vkzip tool's create, list, test and extract: options, exit codes and messages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>

#include "zip/journal.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::MemberSpec;

// Drives the vkzip program through the shell and checks its exit status and the text it prints.
// Tool builds the path from VK_BINARY_DIR, or gives an empty string when that is unset, and each
// test skips itself when no program is there. Vkzip runs one command line, sends its output to a
// log file and hands that file back as a string. Archives come from the in-memory builder, from
// the peer archives under VK_SOURCE_DIR or from vkzip create itself, and each test works in its
// own temporary folder.
std::string Tool() {
    const char* b = std::getenv("VK_BINARY_DIR");
    return b ? std::string(b) + "/tools/vkzip/vkzip" : "";
}

// Runs vkzip with `args`; returns the exit status and what it printed (stdout and stderr).
int Vkzip(const std::string& args, const std::filesystem::path& out, std::string& printed) {
    // The shell sees `args` as it stands, so callers put single quotes around paths and patterns.
    // The file redirection must come before 2>&1, otherwise stderr would not follow stdout into
    // the file.
    int rc = std::system((Tool() + " " + args + " >'" + out.string() + "' 2>&1").c_str());
    printed = testing::ReadFileText(out.string());
    // std::system returns a wait status, not the exit code: on Linux an exit code of 2 arrives as
    // 512. A run that did not exit normally gives -1, which cannot be taken for 0, 1 or 2.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(VkzipTool, ListsTestsAndExtracts) {
    if (Tool().empty() || !std::filesystem::exists(Tool())) GTEST_SKIP() << "vkzip not built";
    testing::TempFolder root;
    std::string archive = root / "set.zip";
    // The plain member lets list succeed without a password, while the AES member makes test and
    // extract need one. Its strength stays at the default of 3, which list shows as aes256.
    testing::WriteFile(archive,
                       Build(ArchiveSpec{.members = {MemberSpec{.name = "DATA/diary.tps", .data = "diary"},
                                                     MemberSpec{.name = "secret.wld",
                                                                .data = "s",
                                                                .crypt = testing::Crypt::Aes,
                                                                .password = "pw"}}})
                           .bytes);
    std::string out;
    auto log = root.path() / "out.txt";
    EXPECT_EQ(Vkzip("list '" + archive + "'", log, out), 0);
    EXPECT_NE(out.find("DATA/diary.tps"), std::string::npos);
    EXPECT_NE(out.find("aes256"), std::string::npos);
    // Each member's method by its name in the table of methods: Deflate64 too.
    const std::string deflate64 =
        std::string(std::getenv("VK_SOURCE_DIR")) + "/tests/zip/peers/7z-deflate64.zip";
    EXPECT_EQ(Vkzip("list '" + deflate64 + "'", log, out), 0) << out;
    // The blanks on both sides tie the match to a column, since the archive's own file name also
    // contains "deflate64".
    EXPECT_NE(out.find(" deflate64 "), std::string::npos) << out;
    // The text sought includes the column widths and the time, so it has to follow the layout that
    // list prints.
    EXPECT_EQ(out.find(" store     -         2024-03-07 09:05:30 wide.bin"), std::string::npos) << out;
    EXPECT_NE(Vkzip("test '" + archive + "'", log, out), 0);
    EXPECT_NE(out.find(std::to_string(VKZ_ERR_PASSWORD_REQUIRED)), std::string::npos) << out;
    EXPECT_EQ(Vkzip("test --password pw '" + archive + "'", log, out), 0) << out;
    EXPECT_EQ(Vkzip("extract --password pw '" + archive + "' '" + (root / "dest") + "'", log, out), 0) << out;
    EXPECT_EQ(testing::ReadFileText(root / "dest/DATA/diary.tps"), "diary");
    // A second, fresh destination keeps the files of the successful extraction out of this run.
    EXPECT_NE(Vkzip("extract '" + archive + "' '" + (root / "dest2") + "'", log, out), 0);
    EXPECT_NE(out.find(ResultText(VKZ_ERR_PASSWORD_REQUIRED)), std::string::npos) << out;
    EXPECT_NE(Vkzip("list '" + (root / "missing.zip") + "'", log, out), 0);
    EXPECT_NE(Vkzip("frobnicate", log, out), 0);
}

// A recovery that cannot finish either way is reported as such, never as completed.
TEST(VkzipTool, ARecoveryThatCannotFinishIsNotReportedCompleted) {
    if (Tool().empty() || !std::filesystem::exists(Tool())) GTEST_SKIP() << "vkzip not built";
    testing::TempFolder root;
    const std::filesystem::path dest = root.path() / "dest";
    // The inner folder keeps a.tps from being empty, so neither renaming a file onto it nor a
    // plain remove can clear the way.
    std::filesystem::create_directories(dest / "a.tps" / "in the way");  // a folder where the file goes
    const std::string text = "new a";
    testing::WriteFile((dest / "~vk0badf00d-1.tmp").string(),
                       std::vector<std::uint8_t>(text.begin(), text.end()));
    testing::WriteFile((dest / "~vk0badf00d-2.tmp").string(), {'o', 'l', 'd'});
    journal::Journal j;
    // The run number matches the hex digits in both temporary names, as for files left by one run.
    j.run = 0x0badf00d;
    // The size and CRC-32 are those of "new a", 5 bytes, so they agree with the first temporary
    // file. What stops the recovery is the blocked target, not a damaged file.
    j.entries = {{"a.tps", "~vk0badf00d-1.tmp", "~vk0badf00d-2.tmp", text.size(),
                  static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                   static_cast<uInt>(text.size())))}};
    testing::WriteFile((dest / journal::kFileName).string(), journal::Encode(j));
    std::string archive = root / "set.zip";
    // The new archive holds only b.tps, which has nothing in common with the a.tps of the journal,
    // so the failure expected below comes from the earlier run.
    testing::WriteFile(archive,
                       Build(ArchiveSpec{.members = {MemberSpec{.name = "b.tps", .data = "b"}}}).bytes);
    std::string out;
    EXPECT_EQ(Vkzip("extract '" + archive + "' '" + dest.string() + "'", root.path() / "log.txt", out), 1);
    EXPECT_NE(out.find("could not be completed or undone yet"), std::string::npos) << out;
    EXPECT_EQ(out.find("was completed"), std::string::npos) << out;
    EXPECT_NE(out.find(std::to_string(VKZ_ERR_RECOVER)), std::string::npos) << out;
}

// A refusal says which member and why, after the code (archives of the peer corpus).
TEST(VkzipTool, RefusalsNameTheMemberAndTheReason) {
    if (Tool().empty() || !std::filesystem::exists(Tool())) GTEST_SKIP() << "vkzip not built";
    testing::TempFolder root;
    const std::string peers = std::string(std::getenv("VK_SOURCE_DIR")) + "/tests/zip/peers/";
    const std::filesystem::path log = root.path() / "log.txt";
    struct Case {
        const char* args;
        // For test this spans two lines, the code with its general text and then the member's
        // reason, so their order is checked as well.
        const char* said;
    } cases[] = {
        {"test",
         "-23 The archive uses a method or feature that is not supported\nvkzip: The member "
         "\"notes/readme.txt\" is compressed with LZMA, which VaultKit does not read\n"},
        {"extract",
         "vkzip: The member \"notes/readme.txt\" is compressed with LZMA, which VaultKit does not read\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        // Only extract takes a destination. The leading blank makes it a separate argument after
        // the archive.
        std::string dest = std::string(c.args) == "extract" ? " '" + (root / "dest") + "'" : "";
        EXPECT_EQ(Vkzip(std::string(c.args) + " '" + peers + "7z-lzma.zip'" + dest, log, out), 1) << c.args;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.args << ": " << out;
    }
}

// create takes the long options its siblings speak (the short ones stay as aliases).
TEST(VkzipTool, CreateTakesLongAndShortOptions) {
    if (Tool().empty() || !std::filesystem::exists(Tool())) GTEST_SKIP() << "vkzip not built";
    testing::TempFolder root;
    std::filesystem::create_directories(root.path() / "src/DATA");
    testing::WriteFile(root / "src/DATA/jobs.tps", std::vector<std::uint8_t>(5000, 'j'));
    struct Case {
        const char* options;
        // No encryption is a dash within blanks, because a bare "-" would also match the dates in
        // the listing.
        const char* encryption;  // as list shows it
        const char* method;
    } cases[] = {
        {"--password pw --encryption zipcrypto --level 5 --threads 2", "zipcrypto", "deflate"},
        {"--password pw --encryption aes256", "aes256", "deflate"},
        {"-p pw -e zipcrypto -0 -t 1", "zipcrypto", "store"},
        {"-p pw -e aes", "aes256", "deflate"},
        {"--level 0", "  -  ", "store"},
    };
    std::string out;
    auto log = root.path() / "out.txt";
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own archive, set1.zip to set5.zip, so no case meets the
        // output of the one before.
        const std::string archive = root / ("set" + std::to_string(++n) + ".zip");
        // The pattern is quoted so that the shell leaves it alone and vkzip expands it, relative
        // to --folder.
        ASSERT_EQ(Vkzip("create " + std::string(c.options) + " --folder '" + (root / "src") + "' '" +
                            archive + "' 'DATA/*.*'",
                        log, out),
                  0)
            << c.options << ": " << out;
        ASSERT_EQ(Vkzip("list '" + archive + "'", log, out), 0) << out;
        EXPECT_NE(out.find(c.encryption), std::string::npos) << c.options << ": " << out;
        EXPECT_NE(out.find(c.method), std::string::npos) << c.options << ": " << out;
        const bool protectedSet = std::string(c.encryption) != "  -  ";
        // Both branches open the single quote that is closed after the archive name, so the first
        // case becomes: test --password pw '.../set1.zip'.
        EXPECT_EQ(
            Vkzip(std::string("test ") + (protectedSet ? "--password pw '" : "'") + archive + "'", log, out),
            0)
            << out;
    }
    // Refused: a level out of range, an unknown encryption, a missing value.
    for (const char* bad : {"--level 10", "--level x", "--encryption des", "--threads", "--password"}) {
        // Bad usage exits with 2, unlike the refused archives above, which exit with 1. After a
        // bare --threads or --password the next word is the archive path, and the run must still
        // end in the usage text.
        EXPECT_EQ(
            Vkzip("create " + std::string(bad) + " '" + (root / "bad.zip") + "' 'src/DATA/*.*'", log, out), 2)
            << bad;
        EXPECT_NE(out.find("usage: vkzip create"), std::string::npos) << bad;
    }
    // Every command answers --help, on its standard output, with success.
    for (const char* command : {"--help", "create --help", "list --help", "test --help", "extract --help"}) {
        EXPECT_EQ(Vkzip(command, log, out), 0) << command;
        EXPECT_NE(out.find("usage: vkzip"), std::string::npos) << command << ": " << out;
    }
}

}  // namespace
}  // namespace vkzip
