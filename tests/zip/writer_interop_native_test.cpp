// Our archives as other zip programs see them: Info-ZIP unzip, 7-Zip and Python's zipfile test them
// and extract the very bytes we put in. Also the archives that need ZIP64 and a real full disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/zip/writer_fixture.h"
#include "zip/writer.h"

namespace vkzip::test {
namespace {

// Writes archives with WriteArchive and hands them to other zip programs as child processes,
// judging them by exit codes and by comparing the extracted folder trees with the bytes that went
// in. The tests that need those programs look for them first and skip without writing anything if
// one is missing. Paths and passwords are quoted before they enter a command line. The ZIP64 tests
// also open the archive with ZipReader, and the full-disk test mounts a file system of its own
// instead of calling a zip program.
int Shell(const std::string& cmd) {
    int s = std::system((cmd + " >/dev/null 2>&1").c_str());
    // std::system returns a wait status, not an exit code: exit code 1 arrives as 256. A process
    // ended by a signal gives -1, so it cannot pass for success.
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
}

bool Have(const char* tool) {
    return Shell(std::string("command -v ") + tool) == 0;
}

// Single quotes keep blanks and shell characters literal, so s must not contain a single quote
// itself. An empty s still gives '' and so remains an argument: the Python script counts on that
// for its third one.
std::string Q(const std::string& s) {
    return "'" + s + "'";
}

// Keys are relative paths with '/', the same form MakeStaging uses, so two trees compare with ==.
// Folders are not recorded, so an empty one goes unnoticed.
Contents ReadTree(const fs::path& root) {
    Contents c;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) c[U8(fs::relative(e.path(), root))] = ReadBytes(e.path());
    return c;
}

// GoogleTest builds the test name from label, so it must be unique and hold only letters, digits
// and underscores.
struct Kind {
    const char* label;
    int level;
    Protection protection;
};

class Interop : public ::testing::TestWithParam<Kind> {};

TEST_P(Interop, OtherProgramsTestAndExtractIdenticalBytes) {
    if (!Have("unzip") || !Have("7z") || !Have("python3")) GTEST_SKIP() << "unzip, 7z or python3 missing";
    const Kind& k = GetParam();
    TempDir dir("interop");
    Contents c = MakeStaging(dir.path() / "src");
    c.erase("DATA/old/skip.tps");
    std::vector<SourceFile> files;
    ASSERT_EQ(ExpandInclude({"*.*", "DATA\\*.*"}, U8(dir.path() / "src"), files), VKZ_OK);
    WriteOptions o;
    o.level = k.level;
    o.protection = k.protection;
    o.password = k.protection == Protection::None ? "" : "Sesame 42";
    // DIARY.TPS has 3,158,073 bytes, which makes 13 blocks of 262,144. The other programs must
    // therefore read a member joined from several blocks.
    o.blockSize = 256 << 10;
    std::string zip = U8(dir.path() / "set.zip");
    ASSERT_GT(WriteArchive(zip, files, o), 0);

    // 7z wants the password joined to -p, whereas unzip below takes it as a separate argument
    // after -P.
    std::string pw7 = o.password.empty() ? "" : " -p" + Q(std::string(o.password.View()));
    EXPECT_EQ(Shell("7z t" + pw7 + " " + Q(zip)), 0);
    fs::path x7 = dir.path() / "x7";
    // -y answers every question in advance, so 7z cannot stop and wait for input.
    ASSERT_EQ(Shell("7z x -y" + pw7 + " -o" + Q(U8(x7)) + " " + Q(zip)), 0);
    // Comparing whole maps catches missing and extra files as well as changed bytes.
    EXPECT_EQ(ReadTree(x7), c);

    if (k.protection != Protection::Aes256) {  // Info-ZIP and Python cannot read AES members
        std::string pwu = o.password.empty() ? "" : " -P " + Q(std::string(o.password.View()));
        EXPECT_EQ(Shell("unzip -tqq" + pwu + " " + Q(zip)), 0);
        fs::path xu = dir.path() / "xu";
        ASSERT_EQ(Shell("unzip -qq" + pwu + " " + Q(zip) + " -d " + Q(U8(xu))), 0);
        EXPECT_EQ(ReadTree(xu), c);

        fs::path xp = dir.path() / "xp";
        // testzip takes no password and would raise on encrypted members, so it runs only without
        // one. With a password, extractall checks each CRC as it reads, and an uncaught exception
        // ends Python with exit code 1.
        std::string py =
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "pw = sys.argv[3].encode() if sys.argv[3] else None\n"
            "bad = z.testzip() if pw is None else None\n"
            "z.extractall(sys.argv[2], pwd=pw)\n"
            "sys.exit(1 if bad else 0)\n";
        WriteBytes(dir.path() / "check.py", py);
        EXPECT_EQ(Shell("python3 " + Q(U8(dir.path() / "check.py")) + " " + Q(zip) + " " + Q(U8(xp)) + " " +
                        Q(std::string(o.password.View()))),
                  0);
        EXPECT_EQ(ReadTree(xp), c);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Interop,
                         ::testing::Values(Kind{"level9", 9, Protection::None},
                                           Kind{"stored", 0, Protection::None},
                                           Kind{"aes", 9, Protection::Aes256},
                                           Kind{"zipcrypto", 9, Protection::ZipCrypto}),
                         [](const auto& info) { return std::string(info.param.label); });

// Deflated, the member needs ZIP64 sizes; stored, the member after it and the directory also lie
// beyond 4 GiB and need ZIP64 offsets and end records.
class Zip64 : public ::testing::TestWithParam<int> {};

TEST_P(Zip64, AMemberOver4GiBRoundTrips) {
    if (!Have("unzip") || !Have("7z")) GTEST_SKIP() << "unzip or 7z missing";
    TempDir dir("zip64");
    struct statvfs sv;
    ASSERT_EQ(statvfs(dir.str().c_str(), &sv), 0);
    // The source is a sparse file and 7-Zip's extraction goes to a pipe, so only the archive takes
    // room: a few megabytes deflated, the whole 4 GiB stored. Ask for that and a margin, no more.
    const std::uint64_t need = GetParam() == 0 ? (5ull << 30) : (256ull << 20);
    if (static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize < need)
        GTEST_SKIP() << "less than " << (need >> 20) << " MB free: the 4 GiB member is not tried";
    const std::uint64_t size = (4ull << 30) + 12345;
    fs::path big = dir.path() / "zeros.bin";
    {
        int fd = ::open(U8(big).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // zeros, without using the disk
        ::close(fd);
    }
    WriteBytes(dir.path() / "small.txt", "after the big one\n");
    std::string zip = U8(dir.path() / "big.zip");
    WriteOptions o;
    o.level = GetParam();
    ASSERT_EQ(WriteArchive(zip, {{U8(big), "zeros.bin"}, {U8(dir.path() / "small.txt"), "small.txt"}}, o), 2);
    fs::remove(big);

    ZipReader r;
    ASSERT_EQ(r.Open(zip), VKZ_OK);
    ASSERT_EQ(r.Entries().size(), 2u);
    EXPECT_EQ(r.Entries()[0].uncompressedSize, size);
    if (GetParam() == 0) {
        EXPECT_GT(r.Entries()[1].localHeaderOffset, 0xFFFFFFFFull);
    }
    EXPECT_EQ(Shell("unzip -tqq " + Q(zip)), 0);
    EXPECT_EQ(Shell("7z t " + Q(zip)), 0);
    // 7-Zip counts the bytes of the extracted member.
    std::string count = U8(dir.path() / "count.txt");
    ASSERT_EQ(std::system(("7z x -so " + Q(zip) + " zeros.bin 2>/dev/null | wc -c > " + Q(count)).c_str()),
              0);
    EXPECT_EQ(std::stoull(ReadBytes(count)), size);
}

INSTANTIATE_TEST_SUITE_P(Levels, Zip64, ::testing::Values(1, 0));

TEST(Zip64Count, MoreThan65535MembersRoundTrip) {
    if (!Have("unzip") || !Have("7z")) GTEST_SKIP() << "unzip or 7z missing";
    TempDir dir("many");
    // The classic end record counts members in 16 bits, at most 65,535. 65,600 would wrap to 64
    // there.
    const int n = 65600;
    std::vector<SourceFile> files;
    for (int i = 0; i < n; ++i) {
        // Built by appending: "f" + std::to_string(i) trips GCC 12's false -Wrestrict at -O2
        // (GCC bug 105651, operator+ of a literal and a temporary string).
        std::string name = "f";
        name += std::to_string(i);
        name += ".txt";
        WriteBytes(dir.path() / "src" / name, std::to_string(i));
        files.push_back({U8(dir.path() / "src" / name), name});
    }
    std::string zip = U8(dir.path() / "many.zip");
    ASSERT_EQ(WriteArchive(zip, files, {}), n);
    ZipReader r;
    ASSERT_EQ(r.Open(zip), VKZ_OK);
    EXPECT_EQ(r.Entries().size(), static_cast<std::size_t>(n));
    EXPECT_EQ(Shell("unzip -tqq " + Q(zip)), 0);
    EXPECT_EQ(Shell("7z t " + Q(zip)), 0);
}

// A real full disk: a 1 MiB memory file system (needs the right to mount; skipped otherwise).
TEST(DiskFull, OnASmallFileSystemFailsCleanly) {
    TempDir dir("full");
    fs::path mnt = dir.path() / "mnt";
    fs::create_directories(mnt);
    if (::mount("tmpfs", U8(mnt).c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs";
    // Random bytes do not deflate, so 3 MiB cannot fit in 1 MiB. The source lies outside the
    // mount, leaving the archive alone to fill it.
    WriteBytes(dir.path() / "noise.bin", Noise(3 << 20, 9));
    std::string zip = U8(mnt / "out.zip");
    WriteOptions o;
    // From here on the checks are EXPECT, because an ASSERT would return before the unmount and
    // leave the mount inside the folder TempDir removes.
    EXPECT_EQ(WriteArchive(zip, {{U8(dir.path() / "noise.bin"), "noise.bin"}}, o), VKZ_ERR_DISK_FULL);
    std::vector<std::string> left;
    // Lists every name, not just .tmp files as Leftovers does.
    for (const auto& e : fs::directory_iterator(mnt)) left.push_back(U8(e.path().filename()));
    EXPECT_TRUE(left.empty());
    ::umount(U8(mnt).c_str());
}

}  // namespace
}  // namespace vkzip::test
