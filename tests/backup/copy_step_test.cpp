// The copy of a written set into the copy folder: byte for byte, read back member by member (with the
// password of a protected set), never a partial file under a final name, sets that an earlier run
// could not copy caught up, "Keep" in the copy folder, and the faults (missing folder, full disk,
// a share gone, bytes changed on the medium after the write).
#include "backup/copy_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/zip/support/temp_folder.h"
#include "zip/files.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
namespace zf = vkzip::files;

const std::string kPrefix = "Wayledger";
const std::string kPassword = "пароль-密码-🔒";

// Paths are UTF-8 strings for the code under test; the standard library's calls take them as such.
fs::path P(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string U8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string SetName(int day) {
    return kPrefix + " Backup_202612" + (day < 10 ? "0" : "") + std::to_string(day) + "_120000.zip";
}

std::string Bytes(const std::string& path) {
    std::ifstream in(P(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(P(folder))) names.push_back(U8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class CopyStepTest : public ::testing::Test {
  protected:
    vkzip::testing::TempFolder temp;
    const std::string root = U8(temp.path());
    const std::string backups = root + "/Backups";
    const std::string copies = root + "/Копия E";
    const std::string diaryPath = root + "/Diary.wld";
    const std::string notesPath = root + "/Ημερολόγιο.tps";

    void Put(const std::string& path, const std::string& text) {
        std::ofstream(P(path), std::ios::binary) << text;
    }

    void SetUp() override {
        fs::create_directories(P(backups));
        fs::create_directories(P(copies));
        {
            // Bytes that do not compress, so that the set is about as large as its data.
            std::string diary(300000, '\0');
            std::uint32_t x = 2463534242u;
            for (char& c : diary) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                c = static_cast<char>(x);
            }
            Put(diaryPath, diary);
            Put(notesPath, "notes");
        }
    }

    // A set written by the zip writer into the backup folder, protected when `password` is given.
    void WriteSet(const std::string& name, const std::string& password = "") {
        vkzip::WriteOptions options;
        if (!password.empty()) {
            options.protection = vkzip::Protection::Aes256;
            options.password = base::SecretText(password);
        }
        ASSERT_EQ(
            vkzip::WriteArchive(backups + "/" + name,
                                {{diaryPath, "DATA/Diary.wld"}, {notesPath, "DATA/Ημερολόγιο.tps"}}, options),
            2);
    }

    CopyRequest Request(const std::string& archive, int keep = 0, std::string_view password = {}) {
        CopyRequest q;
        q.backupFolder = backups;
        q.copyFolder = copies;
        q.prefix = kPrefix;
        q.archive = archive;
        q.password = password;
        q.keep = keep;
        return q;
    }
};

TEST_F(CopyStepTest, CopiesTheSetByteForByteAndLeavesNoTemporaryFile) {
    WriteSet(SetName(5));
    const CopyOutcome out = CopySets(Request(SetName(5)));
    ASSERT_EQ(out.end, CopyEnd::Copied) << out.why;
    EXPECT_TRUE(out.newCopied);
    EXPECT_EQ(Bytes(copies + "/" + SetName(5)), Bytes(backups + "/" + SetName(5)));
    EXPECT_EQ(Names(copies), std::vector<std::string>{SetName(5)});
    EXPECT_EQ(CopyWords(out), "copied to " + copies);
}

TEST_F(CopyStepTest, NoCopyFolderMeansNoCopy) {
    WriteSet(SetName(5));
    CopyRequest q = Request(SetName(5));
    q.copyFolder.clear();
    EXPECT_EQ(CopySets(q).end, CopyEnd::None);
    EXPECT_EQ(CopyWords(CopySets(q)), "");
}

// A protected set's copy is checked with the password: without it (or with another) the check fails
// and the copy is removed.
TEST_F(CopyStepTest, AProtectedSetsCopyVerifiesWithThePasswordOnly) {
    WriteSet(SetName(5), kPassword);
    struct Case {
        std::string password;
        CopyEnd end;
    };
    for (const Case& c : {Case{"", CopyEnd::NotCopied}, Case{"wrong", CopyEnd::NotCopied},
                          Case{kPassword, CopyEnd::Copied}}) {
        SCOPED_TRACE(c.password);
        const CopyOutcome out = CopySets(Request(SetName(5), 0, c.password));
        EXPECT_EQ(out.end, c.end) << out.why;
        if (c.end == CopyEnd::Copied) {
            EXPECT_EQ(Names(copies), std::vector<std::string>{SetName(5)});
        } else {
            EXPECT_NE(out.why.find("did not read back correctly"), std::string::npos) << out.why;
            EXPECT_TRUE(Names(copies).empty());
        }
    }
}

// The drive was not plugged in at one run: the message says so, and the next run copies both sets.
TEST_F(CopyStepTest, AMissingFolderIsCaughtUpAtTheNextRun) {
    fs::remove(P(copies));
    WriteSet(SetName(4));
    CopyOutcome out = CopySets(Request(SetName(4), 3));
    ASSERT_EQ(out.end, CopyEnd::NotCopied);
    EXPECT_EQ(CopyWords(out), "not copied: " + copies +
                                  " cannot be reached. Connect the backup drive; the copy is made at the "
                                  "next backup.");
    fs::create_directories(P(copies));
    WriteSet(SetName(5));
    out = CopySets(Request(SetName(5), 3));
    ASSERT_EQ(out.end, CopyEnd::Copied) << out.why;
    EXPECT_EQ(out.caughtUp, 1);
    EXPECT_EQ(Names(copies), (std::vector<std::string>{SetName(4), SetName(5)}));
    EXPECT_EQ(Bytes(copies + "/" + SetName(4)), Bytes(backups + "/" + SetName(4)));
    EXPECT_EQ(CopyWords(out), "copied to " + copies + " (1 earlier set copied too)");
}

// A killed run leaves only a temporary file of ours, whose run's lock nobody holds: it goes at the
// next run, and the copy is made.
TEST_F(CopyStepTest, AKilledCopysTemporaryFileGoesAtTheNextRun) {
    WriteSet(SetName(5));
    Put(copies + "/~vk0badf00d-1.tmp", "half a set");
    Put(copies + "/notes.txt", "the user's");
    const CopyOutcome out = CopySets(Request(SetName(5)));
    ASSERT_EQ(out.end, CopyEnd::Copied) << out.why;
    EXPECT_EQ(Names(copies), (std::vector<std::string>{SetName(5), "notes.txt"}));
}

// "Keep" in the copy folder: only the program's own sets, the newest kept, other files untouched; and
// nothing removed after a failed copy.
TEST_F(CopyStepTest, KeepAppliesToTheCopyFolder) {
    for (int day : {1, 2, 3}) Put(copies + "/" + SetName(day), "old copy");
    Put(copies + "/" + kPrefix + " Before Restore_20261201_120000.zip", "safety");
    WriteSet(SetName(5));
    const CopyOutcome out = CopySets(Request(SetName(5), 2));
    ASSERT_EQ(out.end, CopyEnd::Copied) << out.why;
    EXPECT_EQ(out.pruned, 2);
    EXPECT_EQ(Names(copies), (std::vector<std::string>{SetName(3), SetName(5),
                                                       kPrefix + " Before Restore_20261201_120000.zip"}));
}

// The copy folder's own record of checks: a copy whose last check there found it damaged is neither
// counted among the kept ones nor removed (the same set may be whole in the backup folder); a record
// that says nothing of a set, or lines it does not understand, change nothing.
TEST_F(CopyStepTest, KeepPassesOverCopiesThatFailedTheirCheckThere) {
    for (int day : {1, 2, 3}) Put(copies + "/" + SetName(day), "old copy");
    Put(copies + "/VaultKit Checks.txt",
        SetName(2) + "\t2026-12-20 09:00:00\tdamaged\tDATA/Diary.wld: bad CRC\r\n" + SetName(1) +
            "\t2026-12-20 09:00:00\twhole\r\n" + "a line of a later version\r\n");
    WriteSet(SetName(5));
    const CopyOutcome out = CopySets(Request(SetName(5), 2));
    ASSERT_EQ(out.end, CopyEnd::Copied) << out.why;
    EXPECT_EQ(out.pruned, 1);
    EXPECT_EQ(Names(copies),
              (std::vector<std::string>{"VaultKit Checks.txt", SetName(2), SetName(3), SetName(5)}));
}

// The file seam with faults: a volume with little room, a share that goes away after some bytes, and
// bytes changed on the medium between the write and the read-back.
class FaultyFiles : public zf::ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;
    std::uint64_t freeBytes = ~0ull;
    std::int64_t failAfter = -1;  // bytes written before every write fails with `failWith`
    int failWith = vkzip::VKZ_ERR_WRITE;
    bool damageBeforeCheck = false;
    bool FreeSpace(const std::string&, std::uint64_t& bytes) override {
        bytes = freeBytes;
        return true;
    }
    std::unique_ptr<zf::OutFile> CreateNew(const std::string& path, int& result) override {
        auto inner = inner_.CreateNew(path, result);
        if (!inner || failAfter < 0) return inner;
        return std::make_unique<Failing>(std::move(inner), *this);
    }
    std::unique_ptr<zf::InFile> OpenUncached(const std::string& path, bool& uncached, int& result) override {
        if (damageBeforeCheck) {
            // Behind the program's back: one byte in the middle of the file on the medium.
            std::fstream f(P(path), std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(0, std::ios::end);
            const auto size = static_cast<std::streamoff>(f.tellg());
            f.seekp(size / 2);
            f.put('\x5a');
        }
        return inner_.OpenUncached(path, uncached, result);
    }

  private:
    class Failing : public zf::ForwardingOutFile {
      public:
        Failing(std::unique_ptr<zf::OutFile> inner, FaultyFiles& owner)
            : ForwardingOutFile(std::move(inner)), owner_(owner) {}
        int Write(const void* data, std::size_t n) override {
            if (static_cast<std::int64_t>(written_ + n) > owner_.failAfter) return owner_.failWith;
            written_ += n;
            return inner_->Write(data, n);
        }

      private:
        FaultyFiles& owner_;
        std::uint64_t written_ = 0;
    };
};

TEST_F(CopyStepTest, FaultsLeaveNoFileAndSayWhy) {
    WriteSet(SetName(5));
    const auto size = fs::file_size(P(backups + "/" + SetName(5)));
    struct Case {
        const char* name;
        std::function<void(FaultyFiles&)> set;
        std::string why;
    };
    const std::vector<Case> cases = {
        {"full before", [](FaultyFiles& f) { f.freeBytes = 12000; },
         copies + " is full: the set needs " + ShownBytes(size) + " and 12 KB are free"},
        {"full during",
         [](FaultyFiles& f) {
             f.failAfter = 1000;
             f.failWith = vkzip::VKZ_ERR_DISK_FULL;
         },
         copies + " is full: the set needs " + ShownBytes(size) + " and "},
        {"share gone", [](FaultyFiles& f) { f.failAfter = 1000; }, "the copy to " + copies + " failed"},
        {"changed on the medium", [](FaultyFiles& f) { f.damageBeforeCheck = true; },
         "the copy of " + SetName(5) + " in " + copies + " did not read back correctly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultyFiles faulty(zf::SystemFiles());
        c.set(faulty);
        zf::ScopedFiles scoped(faulty);
        const CopyOutcome out = CopySets(Request(SetName(5)));
        EXPECT_EQ(out.end, CopyEnd::NotCopied);
        EXPECT_FALSE(out.newCopied);
        EXPECT_EQ(out.why.substr(0, c.why.size()), c.why) << out.why;
        EXPECT_TRUE(Names(copies).empty());
        EXPECT_EQ(Names(backups), std::vector<std::string>{SetName(5)});  // the set untouched
        for (const std::string& name : Names(copies)) fs::remove(P(copies + "/" + name));
    }
}

}  // namespace
}  // namespace vk
