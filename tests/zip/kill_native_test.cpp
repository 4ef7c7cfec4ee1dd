// Kill tests: an extraction of 15 files, one that makes nested folders, and an archive write are
// killed at each of their writes, renames, links, flushes, folder makings and removals in turn
// (before it, and again just after it), in a child process that dies with _exit where a power cut
// or kill -9 would stop it; and a bigger extraction is killed with SIGKILL at random moments. The parent then
// does what the next run does (recovery, then the clean-up of temporary files) and checks the outcome: the
// destination holds exactly the old files or exactly the new ones, and no archive name ever holds a file that
// does not test clean, with no temporary file left over.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "zip/extract.h"
#include "zip/files.h"
#include "zip/journal.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"
#include "zip/temporary.h"
#include "zip/writer.h"

namespace vkzip {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
constexpr int kKilled = 99;

Tree Read(const fs::path& root) {
    Tree out;
    for (const std::string& rel : testing::ListTree(root))
        out[rel] =
            fs::is_regular_file(root / rel) ? testing::ReadFileText((root / rel).string()) : "<folder>";
    return out;
}

void Put(const fs::path& path, const std::string& text) {
    testing::WriteFile(path.string(), std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Dies at the `at`-th step: a rename, a flush, a removal or the journal's write (cut in half).
class Killer final : public files::ForwardingFileSystem {
  public:
    Killer(int at, bool after) : ForwardingFileSystem(files::SystemFiles()), at_(at), after_(after) {}
    std::string what;  // the kind of the step reached, for the matrix

    std::unique_ptr<files::OutFile> CreateNew(const std::string& path, int& result) override {
        auto inner = inner_.CreateNew(path, result);
        if (!inner) return inner;
        return std::make_unique<Out>(std::move(inner), *this, path.ends_with(journal::kFileName));
    }
    int Replace(const std::string& from, const std::string& to) override {
        return Step("rename", [&] { return inner_.Replace(from, to); });
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override {
        return Step("rename", [&] { return inner_.RenameNoReplace(from, to); });
    }
    int KeepCopy(const std::string& path, const std::string& copy) override {
        return Step("second name", [&] { return inner_.KeepCopy(path, copy); });
    }
    int MakeFolder(const std::string& path) override {
        return Step("make folder", [&] { return inner_.MakeFolder(path); });
    }
    int RemoveFolder(const std::string& path) override {
        return Step("remove folder", [&] { return inner_.RemoveFolder(path); });
    }
    int RemoveFile(const std::string& path) override {
        return Step("remove", [&] { return inner_.RemoveFile(path); });
    }
    int FlushFiles(const std::vector<std::string>& paths) override {
        return Step("flush files", [&] { return inner_.FlushFiles(paths); });
    }
    int FlushFolder(const std::string& path) override {
        return Step("flush folder", [&] { return inner_.FlushFolder(path); });
    }

  private:
    class Out final : public files::ForwardingOutFile {
      public:
        Out(std::unique_ptr<files::OutFile> inner, Killer& k, bool journal)
            : ForwardingOutFile(std::move(inner)), k_(k), journal_(journal) {}
        int Write(const void* data, std::size_t n) override {
            if (!journal_) return k_.Step("write", [&] { return inner_->Write(data, n); });
            // Killed in the middle of writing the journal: half of it reaches the file.
            return k_.Step(
                "journal write", [&] { return inner_->Write(data, n / 2); },
                [&] { return inner_->Write(static_cast<const char*>(data) + n / 2, n - n / 2); });
        }
        int Flush() override {
            return k_.Step("file flush", [&] { return inner_->Flush(); });
        }

      private:
        Killer& k_;
        bool journal_;
    };

    template <class F>
    int Step(const char* kind, F op) {
        return Step(kind, op, [] { return VKZ_OK; });
    }
    template <class F, class G>
    int Step(const char* kind, F op, G rest) {
        if (++count_ == at_) {
            what = kind;
            Report();
            if (!after_) _exit(kKilled);
        }
        int r = op();
        if (count_ == at_ && after_) _exit(kKilled);
        int r2 = rest();
        return r != VKZ_OK ? r : r2;
    }
    // The child tells the parent what it was doing when it died.
    void Report() {
        if (FILE* f = std::fopen(reportPath.c_str(), "w")) {
            std::fputs(what.c_str(), f);
            std::fclose(f);
        }
    }
    int at_, count_ = 0;
    bool after_;

  public:
    std::string reportPath;
};

// Runs `work` in a child that dies at step `at`; true when it was killed, false when it finished.
bool RunKilled(int at, bool after, const std::string& report, const std::function<int()>& work, int& rc) {
    fs::remove(report);
    pid_t pid = fork();
    if (pid == 0) {
        Killer killer(at, after);
        killer.reportPath = report;
        files::ScopedFiles scope(killer);
        _exit(work() >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return rc == kKilled;
}

TEST(KillMatrix, AnExtractionKilledAnywhereLeavesTheOldOrTheNewSet) {
    testing::TempFolder root;
    const fs::path dest = root.path() / "dest";
    const std::string archive = root / "set.zip";
    const std::string report = root / "step";
    // 15 members: 10 replace files of the destination, 5 are new; one file of the destination stays.
    std::vector<testing::MemberSpec> members;
    Tree oldSet, newSet;
    for (int i = 0; i < 15; ++i) {
        const std::string name = "f" + std::to_string(i) + ".tps";
        const std::string text = "new " + name + std::string(static_cast<std::size_t>(i) * 700, 'n');
        members.push_back({.name = name, .data = text});
        newSet[name] = text;
        if (i < 10) oldSet[name] = "old " + name;
    }
    oldSet["keep.tps"] = newSet["keep.tps"] = "untouched";
    testing::WriteFile(archive, testing::Build({.members = members}).bytes);
    auto reset = [&] {
        fs::remove_all(dest);
        fs::create_directory(dest);
        for (const auto& [name, text] : oldSet) Put(dest / name, text);
    };

    std::map<std::string, std::map<std::string, int>> matrix;  // step kind -> outcome -> count
    int killedRuns = 0;
    for (int at = 1; at < 500; ++at) {
        bool finished = true;
        for (bool after : {false, true}) {
            reset();
            int rc = 0;
            if (!RunKilled(
                    at, after, report, [&] { return ExtractArchive(archive, dest.string(), {}); }, rc)) {
                ASSERT_EQ(rc, 0) << "the extraction failed by itself at step " << at;
                continue;
            }
            finished = false;
            ++killedRuns;
            const std::string step = testing::ReadFileText(report) + (after ? " (after)" : " (before)");
            // The next run: recovery, then the clean-up.
            journal::RecoveryReport r;
            ASSERT_EQ(RecoverDestination(dest.string(), r), VKZ_OK) << step << " " << at;
            const Tree now = Read(dest);
            const char* outcome = now == newSet ? "new set" : now == oldSet ? "old set" : "MIXED";
            ++matrix[step][outcome];
            EXPECT_TRUE(now == newSet || now == oldSet) << "killed at step " << at << " (" << step << ")";
        }
        if (finished) break;
    }
    EXPECT_GT(killedRuns, 30);
    for (const auto& [step, outcomes] : matrix)
        for (const auto& [outcome, count] : outcomes)
            std::printf("kill at %-22s -> %-8s x%d\n", step.c_str(), outcome.c_str(), count);
}

// The matrix as the restore meets it: files only in the old set (they stay), files and nested
// folders only in the new one, replaced files beside them and deep down. A kill while the new files
// are written (before the whole journal) must leave no folder or stage folder after recovery, and
// one after it neither, whichever way recovery goes.
TEST(KillMatrix, AnExtractionThatMakesNestedFoldersLeavesNothingOfItsOwn) {
    testing::TempFolder root;
    const fs::path dest = root.path() / "dest";
    const std::string archive = root / "set.zip";
    const std::string report = root / "step";
    std::vector<testing::MemberSpec> members;
    Tree oldSet, newSet;
    auto both = [&](const std::string& name, const std::string& oldText, const std::string& newText) {
        oldSet[name] = oldText;
        newSet[name] = newText;
        members.push_back({.name = name, .data = newText});
    };
    oldSet["old"] = newSet["old"] = "<folder>";
    oldSet["old/deep"] = newSet["old/deep"] = "<folder>";
    both("a.tps", "old a", "new a" + std::string(3000, 'a'));
    both("old/b.tps", "old b", "new b");
    both("old/deep/c.tps", "old c", "new c" + std::string(5000, 'c'));
    oldSet["only old.tps"] = newSet["only old.tps"] = "stays";
    oldSet["old/deep/only old.wld"] = newSet["old/deep/only old.wld"] = "stays too";
    for (const char* folder : {"new", "new/deeper", "new/deeper/deepest", "old/deep/new"}) {
        newSet[folder] = "<folder>";
        const std::string name = std::string(folder) + "/n.tps";
        newSet[name] = std::string("new in ") + folder;
        members.push_back({.name = name, .data = newSet[name]});
    }
    testing::WriteFile(archive, testing::Build({.members = members}).bytes);
    auto reset = [&] {
        fs::remove_all(dest);
        fs::create_directory(dest);
        for (const auto& [name, text] : oldSet)
            if (text == "<folder>")
                fs::create_directories(dest / name);
            else
                Put(dest / name, text);
    };
    std::map<std::string, std::map<std::string, int>> matrix;
    int killedRuns = 0;
    for (int at = 1; at < 1000; ++at) {
        bool finished = true;
        for (bool after : {false, true}) {
            reset();
            int rc = 0;
            if (!RunKilled(
                    at, after, report, [&] { return ExtractArchive(archive, dest.string(), {}); }, rc)) {
                ASSERT_EQ(rc, 0) << "the extraction failed by itself at step " << at;
                continue;
            }
            finished = false;
            ++killedRuns;
            const std::string step = testing::ReadFileText(report) + (after ? " (after)" : " (before)");
            journal::RecoveryReport r;
            ASSERT_EQ(RecoverDestination(dest.string(), r), VKZ_OK) << step << " " << at;
            const Tree now = Read(dest);
            const char* outcome = now == newSet ? "new set" : now == oldSet ? "old set" : "MIXED";
            ++matrix[step][outcome];
            EXPECT_TRUE(now == newSet || now == oldSet) << "killed at step " << at << " (" << step << ")";
        }
        if (finished) break;
    }
    EXPECT_GT(killedRuns, 60);
    for (const auto& [step, outcomes] : matrix)
        for (const auto& [outcome, count] : outcomes)
            std::printf("nested: kill at %-22s -> %-8s x%d\n", step.c_str(), outcome.c_str(), count);
}

// What a tree holds, big files by size and CRC-32.
Tree Fingerprint(const fs::path& root) {
    Tree out;
    for (const std::string& rel : testing::ListTree(root)) {
        const fs::path p = root / rel;
        if (!fs::is_regular_file(p)) {
            out[rel] = "<folder>";
            continue;
        }
        const std::string text = testing::ReadFileText(p.string());
        out[rel] = text.size() < 4096
                       ? text
                       : std::to_string(text.size()) + ":" +
                             std::to_string(crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                  static_cast<uInt>(text.size())));
    }
    return out;
}

// kill -9 at random moments of a bigger restore: many small files, a few big ones, files only in the
// old set and files and nested folders only in the new one. VK_KILL_CAMPAIGN=full runs the full size
// (1,500 small files, three of 50 to 200 MB); the default is a smaller copy of the same shape.
TEST(KillMatrix, AnExtractionKilledAtRandomMomentsLeavesTheOldOrTheNewSet) {
    const char* campaign = std::getenv("VK_KILL_CAMPAIGN");
    const bool full = campaign && std::string(campaign) == "full";
    const int smallFiles = full ? 1500 : 300;
    const std::size_t bigUnit = full ? (50u << 20) : (1u << 20);
    const int kills = 30;
    testing::TempFolder root;
    const fs::path dest = root.path() / "dest";
    const fs::path model = root.path() / "old";
    const std::string archive = root / "set.zip";
    std::mt19937 random(20261231);
    std::vector<testing::MemberSpec> members;
    fs::create_directories(model / "DATA");
    for (int i = 0; i < smallFiles; ++i) {
        const std::string name = "DATA/f" + std::to_string(i) + ".tps";
        const std::string text = "new " + name + std::string(static_cast<std::size_t>(random() % 3000), 'n');
        members.push_back({.name = name, .data = text});
        if (i % 3 != 0) Put(model / name, "old " + name);  // a third are new files
    }
    for (int i = 0; i < 3; ++i) {
        std::string big(bigUnit * static_cast<std::size_t>(i + 1) + bigUnit / 2 * static_cast<std::size_t>(i),
                        '\0');
        for (std::size_t k = 0; k < big.size(); k += 512) big[k] = static_cast<char>(random());
        members.push_back({.name = "DATA/big" + std::to_string(i) + ".tps", .data = big});
        Put(model / ("DATA/big" + std::to_string(i) + ".tps"), "old big " + std::to_string(i));
    }
    for (int i = 0; i < 20; ++i) Put(model / ("DATA/only old " + std::to_string(i) + ".wld"), "stays");
    for (const char* folder : {"DATA/new", "DATA/new/deeper", "DATA/new/deeper/deepest"})
        for (int i = 0; i < 5; ++i)
            members.push_back(
                {.name = std::string(folder) + "/n" + std::to_string(i) + ".tps", .data = folder});
    testing::WriteFile(archive, testing::Build({.members = members}).bytes);
    auto reset = [&] {
        fs::remove_all(dest);
        fs::copy(model, dest, fs::copy_options::recursive);
    };
    reset();
    const Tree oldSet = Fingerprint(dest);
    // How long a run takes in a child, from the same start as the killed ones.
    auto runChild = [&] {
        pid_t pid = fork();
        if (pid == 0) _exit(ExtractArchive(archive, dest.string(), {}) == VKZ_OK ? 0 : 1);
        return pid;
    };
    auto started = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(runChild(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const Tree newSet = Fingerprint(dest);
    std::map<std::string, int> outcomes;
    for (int k = 0; k < kills; ++k) {
        reset();
        // A moment anywhere in the run, past its usual end too (runs vary); every other one in its
        // last part, where the journal and the renames are.
        const long from = k % 2 == 0 ? 0 : 800, span = k % 2 == 0 ? 1200 : 700;
        const auto moment = whole * (from + static_cast<long>(random() % static_cast<unsigned>(span))) / 1000;
        const pid_t pid = runChild();
        std::this_thread::sleep_for(moment);
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status);
        journal::RecoveryReport r;
        ASSERT_EQ(RecoverDestination(dest.string(), r), VKZ_OK) << "run " << k;
        const Tree now = Fingerprint(dest);
        const char* outcome = now == newSet ? "new set" : now == oldSet ? "old set" : "MIXED";
        ++outcomes[std::string(killed ? "killed" : "finished") + " -> " + outcome +
                   (r.found ? (r.unchanged ? " (first journal)"
                               : r.forward ? " (completed)"
                                           : " (put back)")
                            : " (no journal)")];
        EXPECT_TRUE(now == newSet || now == oldSet)
            << "run " << k << " killed after " << moment.count() << " us";
    }
    for (const auto& [what, count] : outcomes) std::printf("random kill: %-40s x%d\n", what.c_str(), count);
}

TEST(KillMatrix, AWriteKilledAnywhereLeavesNoBadArchiveAndTheNextWriteTidiesUp) {
    testing::TempFolder root;
    const fs::path out = root.path() / "backups";
    fs::create_directory(out);
    const std::string report = root / "step";
    std::vector<SourceFile> files;
    for (int i = 0; i < 6; ++i) {
        const std::string path = root / ("src" + std::to_string(i) + ".tps");
        Put(path, std::string(static_cast<std::size_t>(i) * 5000 + 10, static_cast<char>('a' + i)));
        files.push_back({path, "DATA/src" + std::to_string(i) + ".tps"});
    }
    int killedRuns = 0;
    for (int at = 1; at < 200; ++at) {
        bool finished = true;
        for (bool after : {false, true}) {
            fs::remove_all(out);
            fs::create_directory(out);
            const std::string zip = (out / "set.zip").string();
            int rc = 0;
            if (!RunKilled(
                    at, after, report, [&] { return WriteArchive(zip, files, {}); }, rc)) {
                ASSERT_EQ(rc, 0);
                continue;
            }
            finished = false;
            ++killedRuns;
            if (fs::exists(zip)) {
                EXPECT_EQ(VerifyArchive(zip, ""), VKZ_OK) << "killed at step " << at;
            }
            ASSERT_GE(WriteArchive((out / "next.zip").string(), files, {}), 0);
            for (const auto& [name, text] : Read(out)) {
                EXPECT_FALSE(temporary::IsOurs(name)) << name << " left after step " << at;
                (void)text;
            }
        }
        if (finished) break;
    }
    EXPECT_GT(killedRuns, 4);
}

}  // namespace
}  // namespace vkzip
