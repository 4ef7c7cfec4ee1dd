// The check of a backup set read from the medium: the archive is opened past the system's file cache
// wherever the extraction reads it, a volume that refuses that leaves a check read through the cache
// (and says so), and damage on the medium is found on that path too. The backup folder is named in
// Cyrillic, Greek and CJK letters, so that the archive is told apart from other files by its UTF-8
// path.
#include "restore/backup_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/companion_folder.h"
#include "zip/files.h"
#include "zip/reader.h"
#include "zip/writer.h"

namespace vk::test {
namespace {

namespace zf = vkzip::files;

// The volume as the test sets it: counts the opens past the cache, and may refuse them as some
// redirectors do (the file then opens as any read).
class Medium : public zf::ForwardingFileSystem {
  public:
    using ForwardingFileSystem::ForwardingFileSystem;
    bool refuse = false;
    std::atomic<int> uncachedOpens{0};
    std::unique_ptr<zf::InFile> OpenUncached(const std::string& path, bool& uncached, int& result) override {
        ++uncachedOpens;
        if (!refuse) return inner_.OpenUncached(path, uncached, result);
        uncached = false;
        return inner_.OpenRead(path, zf::Share::Readers, result);
    }
};

class BackupCheckTest : public CompanionFolderTest {
  protected:
    const std::string folder = "Резерв Αντίγραφα 備份";

    // A set of two members (the last one large enough to be damaged in its middle); with `flip`, one
    // byte in the middle of the last member's data is changed on disk afterwards.
    std::string WriteSet(const std::string& name, bool flip) {
        std::string jobs;
        std::uint32_t x = 2463534242u;
        for (int i = 0; i < 200000; ++i) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            jobs += static_cast<char>('a' + x % 7);
        }
        EXPECT_TRUE(App().WriteFile("stage\\DATA\\Diary.wld", "diary"));
        EXPECT_TRUE(App().WriteFile("stage\\DATA\\jobs.tps", jobs));
        const std::string path = App().PathOf(folder + "\\" + name);
        EXPECT_GE(vkzip::WriteArchive(path,
                                      {{App().PathOf("stage\\DATA\\Diary.wld"), "DATA/Diary.wld"},
                                       {App().PathOf("stage\\DATA\\jobs.tps"), "DATA/jobs.tps"}},
                                      {}),
                  0);
        if (flip) {
            std::uint64_t at = 0;
            {
                vkzip::ZipReader reader;
                EXPECT_EQ(reader.Open(path), vkzip::VKZ_OK);
                const vkzip::ZipEntry& last = reader.Entries().back();
                at = last.dataOffset + last.compressedSize / 2;
            }
            std::fstream f(std::filesystem::path(std::u8string(path.begin(), path.end())),
                           std::ios::in | std::ios::out | std::ios::binary);
            f.seekg(static_cast<std::streamoff>(at));
            const char c = static_cast<char>(f.get());
            f.seekp(static_cast<std::streamoff>(at));
            f.put(static_cast<char>(c ^ 0x10));
        }
        return path;
    }
};

TEST_F(BackupCheckTest, FromTheMediumWhereTheVolumeAllowsElseThroughTheCache) {
    ASSERT_TRUE(App().WriteFile(folder + "\\keep.txt", "x"));
    const std::string whole = WriteSet("Wayledger Backup_20261230_120000.zip", false);
    const std::string damaged = WriteSet("Wayledger Backup_20261231_120000.zip", true);
    struct Case {
        const char* name;
        const std::string& path;
        CheckRead read;
        bool refuse;
        CheckOutcome outcome;
        bool fromMedium;
        bool opensUncached;
    } cases[] = {
        {"whole, from the medium", whole, CheckRead::FromMedium, false, CheckOutcome::Whole, true, true},
        {"whole, the volume refuses", whole, CheckRead::FromMedium, true, CheckOutcome::Whole, false, true},
        {"damaged, from the medium", damaged, CheckRead::FromMedium, false, CheckOutcome::Damaged, true,
         true},
        {"damaged, the volume refuses", damaged, CheckRead::FromMedium, true, CheckOutcome::Damaged, false,
         true},
        {"whole, through the cache", whole, CheckRead::ThroughCache, false, CheckOutcome::Whole, false,
         false},
    };
    for (const Case& c : cases) {
        Medium medium(zf::Files());
        medium.refuse = c.refuse;
        zf::ScopedFiles scoped(medium);
        SilentCheckDisplay display;
        const BackupCheck check = CheckBackup(c.path, {}, display, c.read);
        EXPECT_EQ(check.outcome, c.outcome) << c.name << ": " << check.reason;
        EXPECT_EQ(check.fromMedium, c.fromMedium) << c.name;
        EXPECT_EQ(medium.uncachedOpens > 0, c.opensUncached) << c.name;
        if (c.outcome == CheckOutcome::Whole) {
            EXPECT_EQ(check.files, 2u) << c.name;
        } else {
            EXPECT_NE(check.reason.find("DATA/jobs.tps"), std::string::npos)
                << c.name << ": " << check.reason;
        }
    }
}

}  // namespace
}  // namespace vk::test
