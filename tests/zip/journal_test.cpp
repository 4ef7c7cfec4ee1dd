// The restore journal: its form, recovery from every moment of the rename phase, and the clean-up of
// temporary files that no live run holds.
#include "zip/journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>

#include "zip/extract.h"
#include "zip/files.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"
#include "zip/temporary.h"

namespace vkzip {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // relative path -> contents

void Put(const fs::path& path, const std::string& text) {
    testing::WriteFile(path.string(), std::vector<std::uint8_t>(text.begin(), text.end()));
}

Files Read(const fs::path& root) {
    Files out;
    for (const std::string& rel : testing::ListTree(root))
        if (fs::is_regular_file(root / rel))
            out[rel] = testing::ReadFileText((root / rel).string());
        else
            out[rel + "/"] = "";
    return out;
}

std::uint32_t Crc(const std::string& s) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

journal::Journal Sample() {
    journal::Journal j;
    j.run = 0x1234abcd;
    j.startedUtc = 1797600300;
    j.folders = {"sub"};
    j.stages = {"~vk1234abcd-0.tmp", "sub/~VK1234ABCD-0.TMP"};
    j.entries = {{"a.tps", "~vk1234abcd-0.tmp", "~vk1234abcd-1.tmp", 5, Crc("new a")},
                 {"sub/c.tps", "sub/~vk1234abcd-2.tmp", "", 5, Crc("new c")}};
    return j;
}

TEST(JournalForm, ReadsBackWhatWasWritten) {
    journal::Journal j = Sample(), back;
    ASSERT_TRUE(journal::Parse(journal::Encode(j), back));
    EXPECT_EQ(back.run, j.run);
    EXPECT_EQ(back.startedUtc, j.startedUtc);
    EXPECT_EQ(back.folders, j.folders);
    EXPECT_EQ(back.stages, j.stages);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].old, "~vk1234abcd-1.tmp");
    EXPECT_EQ(back.entries[1].target, "sub/c.tps");
    EXPECT_EQ(back.entries[1].crc, Crc("new c"));
}

// A journal that is not whole, or that names something outside the destination or a file that is not
// one of our temporary files, is never acted on.
TEST(JournalForm, RefusesDamagedOrForeignJournals) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        std::function<void(journal::Journal&)> edit;  // before encoding
        std::function<void(Bytes&)> damage;           // after
    };
    const auto none = [](auto&) {};
    const Case cases[] = {
        {"cut short", none, [](Bytes& b) { b.resize(b.size() - 5); }},
        {"one byte changed", none, [](Bytes& b) { b[30] ^= 1; }},
        {"a byte more", none, [](Bytes& b) { b.push_back(0); }},
        {"empty", none, [](Bytes& b) { b.clear(); }},
        {"target outside", [](auto& j) { j.entries[0].target = "../a.tps"; }, none},
        {"absolute target", [](auto& j) { j.entries[0].target = "/etc/passwd"; }, none},
        {"new file not ours", [](auto& j) { j.entries[0].fresh = "other.tps"; }, none},
        {"old name not ours", [](auto& j) { j.entries[0].old = "b.tps"; }, none},
        {"temporary in another folder", [](auto& j) { j.entries[1].fresh = "~vk1234abcd-2.tmp"; }, none},
        {"one name twice", [](auto& j) { j.entries[1].target = "A.TPS"; }, none},
        {"a temporary as target", [](auto& j) { j.entries[0].target = "~vk1234abcd-9.tmp"; }, none},
        {"folder outside", [](auto& j) { j.folders = {"../up"}; }, none},
        // Windows takes these for one name.
        {"one name twice, in another case outside ASCII",
         [](auto& j) {
             j.entries[0].target = "\xC3\xA4.tps";
             j.entries[1] = {"\xC3\x84.tps", "~vk1234abcd-2.tmp", "", 5, 0};
         },
         none},
        {"stage folder of another run", [](auto& j) { j.stages = {"~vk99999999-0.tmp"}; }, none},
        {"stage folder outside", [](auto& j) { j.stages = {"../~vk1234abcd-0.tmp"}; }, none},
        {"a stage that is not a stage folder", [](auto& j) { j.stages = {"sub"}; }, none},
    };
    for (const Case& c : cases) {
        journal::Journal j = Sample();
        c.edit(j);
        Bytes bytes = journal::Encode(j);
        c.damage(bytes);
        journal::Journal out;
        EXPECT_FALSE(journal::Parse(bytes, out)) << c.what;
    }
}

// Journals written before the stage folders were recorded are still read (and recovered).
TEST(JournalForm, ReadsAJournalOfTheFirstVersion) {
    journal::Journal j = Sample();
    j.stages.clear();
    std::vector<std::uint8_t> bytes = journal::Encode(j);
    bytes[4] = 1;                                         // the version
    bytes.erase(bytes.begin() + 28, bytes.begin() + 32);  // no count of stage folders
    bytes.resize(bytes.size() - 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    journal::Journal back;
    ASSERT_TRUE(journal::Parse(bytes, back));
    EXPECT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.folders, j.folders);
    EXPECT_TRUE(back.stages.empty());
}

// Three targets: two that exist (a.tps, b.tps) and one that the restore adds (c.tps in a new folder).
// The rename phase, as the extractor runs it: per target, old file to its second name, new file to the
// target's name; then the second names go, then the journal.
class Recovery : public ::testing::Test {
  protected:
    void SetUp() override {
        Put(dest / "a.tps", "old a");
        Put(dest / "b.tps", "old b");
        Put(dest / "keep.tps", "untouched");
        before = Read(dest);
        fs::create_directory(dest / "sub");
        j.run = 0x0badf00d;
        j.startedUtc = 1797600300;
        j.folders = {"sub"};
        Add("a.tps", "new a", true);
        Add("b.tps", "new bb", true);
        Add("sub/c.tps", "new c", false);
        after = before;
        after["a.tps"] = "new a";
        after["b.tps"] = "new bb";
        after["sub/"] = "";
        after["sub/c.tps"] = "new c";
        testing::WriteFile((dest / journal::kFileName).string(), journal::Encode(j));
        // Every step of the rename phase.
        for (const journal::Entry& e : j.entries) {
            if (!e.old.empty()) steps.push_back([this, e] { fs::rename(dest / e.target, dest / e.old); });
            steps.push_back([this, e] { fs::rename(dest / e.fresh, dest / e.target); });
        }
        for (const journal::Entry& e : j.entries)
            if (!e.old.empty()) steps.push_back([this, e] { fs::remove(dest / e.old); });
    }
    std::string Temp(const std::string& folder) {
        char name[32];
        std::snprintf(name, sizeof name, "~vk%08x-%x.tmp", j.run, n++);
        return folder + name;
    }
    void Add(const std::string& target, const std::string& text, bool existed) {
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        journal::Entry e{target, Temp(folder), existed ? Temp(folder) : "", text.size(), Crc(text)};
        Put(dest / e.fresh, text);
        j.entries.push_back(e);
    }
    void Reset() {
        for (const auto& entry : fs::directory_iterator(dest)) fs::remove_all(entry.path());
        n = 0;
        j = {};
        steps.clear();
        SetUp();
    }
    testing::TempFolder root;
    fs::path dest = root.path();
    journal::Journal j;
    int n = 0;
    Files before, after;
    std::vector<std::function<void()>> steps;
};

TEST_F(Recovery, AfterAKillAtAnyStepTheFolderIsTheNewSetWhenEveryNewFileIsThere) {
    for (std::size_t k = 0; k <= steps.size(); ++k) {
        SCOPED_TRACE("killed after step " + std::to_string(k));
        Reset();
        for (std::size_t s = 0; s < k; ++s) steps[s]();
        journal::RecoveryReport report;
        ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
        EXPECT_TRUE(report.found);
        EXPECT_TRUE(report.forward);
        EXPECT_EQ(report.startedUtc, 1797600300);
        EXPECT_EQ(report.files, 3u);
        EXPECT_EQ(Read(dest), after);
        // Once done there is nothing left to recover.
        ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
        EXPECT_FALSE(report.found);
    }
}

TEST_F(Recovery, ADamagedNewFilePutsEveryOldFileBack) {
    // The damage can only be found while the new file is still under its temporary name or, for
    // one already in place, before the second names are removed.
    const std::size_t renames = 5;
    for (std::size_t k = 0; k <= renames; ++k) {
        SCOPED_TRACE("killed after step " + std::to_string(k));
        Reset();
        for (std::size_t s = 0; s < k; ++s) steps[s]();
        // b's new file is damaged wherever it is now.
        fs::path b = fs::exists(dest / j.entries[1].fresh) ? dest / j.entries[1].fresh : dest / "b.tps";
        Put(b, "new bX");
        journal::RecoveryReport report;
        ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
        EXPECT_FALSE(report.forward);
        EXPECT_EQ(report.problems, 0u);
        EXPECT_EQ(Read(dest), before);
    }
}

TEST_F(Recovery, AJournalCutShortIsRemovedAndNothingElseChanges) {
    const fs::path path = dest / journal::kFileName;
    std::string bytes = testing::ReadFileText(path.string());
    Put(path, bytes.substr(0, bytes.size() / 2));
    Files was = Read(dest);
    was.erase(journal::kFileName);
    journal::RecoveryReport report;
    ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
    EXPECT_TRUE(report.found);
    EXPECT_TRUE(report.damaged);
    EXPECT_EQ(Read(dest), was);
}

TEST_F(Recovery, AJournalOfALiveRunIsLeftAlone) {
    // The lock a live run would hold, held here through the same call the runs use.
    int result = VKZ_OK;
    auto lock = files::Files().HoldLock((dest / temporary::LockName(j.run)).string(), result);
    ASSERT_TRUE(lock);
    steps[0]();
    Files was = Read(dest);
    journal::RecoveryReport report;
    EXPECT_EQ(journal::Recover(dest.string(), report), VKZ_ERR_BUSY);
    EXPECT_TRUE(report.busy);
    EXPECT_EQ(Read(dest), was);
}

// A run's files as the extraction lays them out: in buckets of stage folders beside their targets.
class Staged {
  public:
    explicit Staged(const fs::path& dest) : dest_(dest) {
        j.run = 0x0badf00d;
        j.startedUtc = 1797600300;
    }
    std::string Name(const std::string& folder) {
        const std::string stage = folder + "~vk0badf00d-0.tmp";
        if (std::find(j.stages.begin(), j.stages.end(), stage) == j.stages.end()) j.stages.push_back(stage);
        char name[48];
        std::snprintf(name, sizeof name, "/%02x/~vk0badf00d-%x.tmp", n_ % 64, n_);
        ++n_;
        fs::create_directories(dest_ / (stage + std::string(name, 3)));
        return stage + name;
    }
    // A target with its new file in place under its temporary name.
    journal::Entry& Add(const std::string& target, const std::string& text, bool existed) {
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        journal::Entry e{target, Name(folder), existed ? Name(folder) : "", text.size(), Crc(text)};
        Put(dest_ / e.fresh, text);
        j.entries.push_back(e);
        return j.entries.back();
    }
    void Write() { testing::WriteFile((dest_ / journal::kFileName).string(), journal::Encode(j)); }
    journal::Journal j;

  private:
    fs::path dest_;
    int n_ = 1;
};

// Killed once the journal stood, with one new name that the volume refuses (a part of 300
// characters): forward can never finish, so the old set comes back, and nothing is left.
TEST(RecoveryBackward, ANewFileThatCannotTakeItsNamePutsTheOldSetBack) {
    testing::TempFolder root;
    const fs::path dest = root.path();
    Put(dest / "a.tps", "old a");
    Put(dest / "b.tps", "old b");
    const Files before = Read(dest);
    Staged run(dest);
    const journal::Entry a = run.Add("a.tps", "new a", true);
    run.Add("b.tps", "new bb", true);
    run.Add(std::string(300, 'n') + ".tps", "new long", false);
    run.Write();
    // a is done, b has its second name.
    fs::create_hard_link(dest / "a.tps", dest / a.old);
    fs::rename(dest / a.fresh, dest / "a.tps");
    fs::create_hard_link(dest / "b.tps", dest / run.j.entries[1].old);
    journal::RecoveryReport report;
    ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
    EXPECT_TRUE(report.found);
    EXPECT_FALSE(report.forward);
    EXPECT_EQ(report.problems, 0u);
    EXPECT_EQ(Read(dest), before);
}

// Put back, the folders the restore made go too, after the stage folders inside them.
TEST(RecoveryBackward, RemovesTheFoldersItMadeAfterTheStageFoldersInThem) {
    testing::TempFolder root;
    const fs::path dest = root.path();
    Put(dest / "a.tps", "old a");
    const Files before = Read(dest);
    Staged run(dest);
    run.j.folders = {"new", "new/deep"};
    fs::create_directories(dest / "new" / "deep");
    run.Add("a.tps", "new a", true);
    run.Add("new/deep/c.tps", "new c", false);
    run.Add("new/d.tps", "new d", false);
    Put(dest / run.j.entries[0].fresh, "new aX");  // damaged: the restore cannot go forward
    run.Write();
    journal::RecoveryReport report;
    ASSERT_EQ(journal::Recover(dest.string(), report), VKZ_OK);
    EXPECT_FALSE(report.forward);
    EXPECT_EQ(Read(dest), before);
}

// The first journal, as a run killed while it wrote its new files leaves it: the folders it made,
// its stage folders deep in them with partial files, its lock. Recovery removes all of it.
TEST(RecoveryBackward, AFirstJournalTakesAwayWhatTheRunHadMade) {
    testing::TempFolder root;
    const fs::path dest = root.path();
    Put(dest / "a.tps", "old a");
    fs::create_directory(dest / "old");
    Put(dest / "old" / "b.tps", "old b");
    const Files before = Read(dest);
    Staged run(dest);
    run.j.folders = {"new", "new/deep", "new/deep/er"};
    fs::create_directories(dest / "new" / "deep");  // the deepest one not made yet
    for (const std::string folder : {"", "old/", "new/", "new/deep/"}) Put(dest / run.Name(folder), "part");
    run.j.stages.push_back("new/deep/er/~vk0badf00d-0.tmp");  // not made yet either
    Put(dest / temporary::LockName(run.j.run), "");
    run.Write();
    journal::RecoveryReport report;
    ASSERT_EQ(RecoverDestination(dest.string(), report), VKZ_OK);
    EXPECT_TRUE(report.found);
    EXPECT_TRUE(report.unchanged);
    EXPECT_EQ(Read(dest), before);
}

TEST(Leftovers, OnlyOurStaleTemporaryFilesGo) {
    testing::TempFolder root;
    const fs::path d = root.path();
    temporary::Run live;
    ASSERT_EQ(live.Start(d.string()), VKZ_OK);
    const std::string liveTemp = live.NameIn(d.string());
    Put(liveTemp, "being written");
    const std::string liveName = fs::path(liveTemp).filename().string();
    const std::string liveLock = temporary::LockName(live.Number());
    // A killed run: its lock file is still there but nobody holds it.
    Put(d / "~vk00c0ffee.tmp", "");
    Put(d / "~vk00c0ffee-0.tmp", "partial");
    Put(d / "~vk00c0ffee-1a.tmp", "partial");
    // The stage folder of another killed run, with a bucket.
    fs::create_directories(d / "~vk00facade-0.tmp" / "1a");
    Put(d / "~vk00facade-0.tmp" / "1a" / "~vk00facade-3.tmp", "partial");
    const std::string liveStaged = live.StagedNameIn(d.string());
    Put(liveStaged, "being written");
    // A run whose lock has gone (Windows deletes it when the process dies).
    Put(d / "~VKDEADBEEF-3.TMP", "partial");
    // Not ours.
    for (const char* name :
         {"diary.tps", "~vkfoo.tmp", "~vk0123456.tmp", "~vk01234567-.tmp", "~vk01234567-123456789.tmp",
          "x.vk1234-5.tmp", "~vk01234567.tmp.zip", "~vk01234567x.tmp"})
        Put(d / name, "keep");
    std::size_t removed = 0;
    ASSERT_EQ(temporary::RemoveStale(d.string(), d.string(), removed), VKZ_OK);
    EXPECT_EQ(removed, 5u);
    EXPECT_FALSE(fs::exists(d / "~vk00facade-0.tmp"));
    EXPECT_TRUE(fs::exists(liveStaged));
    Files left = Read(d);
    EXPECT_EQ(left.count(liveName), 1u);
    EXPECT_EQ(left.count(liveLock), 1u);
    for (const char* gone :
         {"~vk00c0ffee.tmp", "~vk00c0ffee-0.tmp", "~vk00c0ffee-1a.tmp", "~VKDEADBEEF-3.TMP"})
        EXPECT_EQ(left.count(gone), 0u) << gone;
    EXPECT_EQ(left.size(), 13u);  // the live run's stage folder and bucket are two of them
}

}  // namespace
}  // namespace vkzip
