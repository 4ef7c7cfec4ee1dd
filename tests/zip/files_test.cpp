// The file system seam: the platform's files read and flush as they should, and a file system that a
// caller installs is the one the reader, the extractor, the writer and their worker threads use, so a
// failure it makes at any step leaves nothing changed behind.
#include "zip/files.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "zip/extract.h"
#include "zip/result.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"
#include "zip/writer.h"

namespace vkzip {
namespace {

using files::Files;
using files::FileSystem;
using files::SystemFiles;
using testing::ArchiveSpec;
using testing::Build;
using testing::MemberSpec;
using testing::ReadFileText;
using Tree = std::set<std::string>;

// Tests the platform's file system directly, then runs extraction and writing on top of a
// replacement for it. One replacement forwards to the platform but fails a single chosen call; the
// files it creates are wrapped too, so their writes, flushes and closes are counted by the same
// object. Another records which threads open files. A replacement is installed with ScopedFiles
// only round the call under test, and afterwards the return code and the folder are checked for
// changes or leftovers.
void Put(const std::string& path, const std::string& text) {
    testing::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The steps that can be made to fail. Write, Flush and Close happen on a created file, the others
// on the file system itself.
enum class Op { Create, Write, Flush, Close, MakeFolder, FlushFiles, KeepCopy, Replace, RenameNoReplace };

// The text is found by the enumerator's value, so a new Op needs its name at the same place in
// this list.
const char* Name(Op op) {
    static const char* const names[] = {"Create",     "Write",    "Flush",   "Close",          "MakeFolder",
                                        "FlushFiles", "KeepCopy", "Replace", "RenameNoReplace"};
    return names[static_cast<int>(op)];
}

// The platform's file system, except that the `nth` call of `op` fails with `code`.
class FailingFiles final : public files::ForwardingFileSystem {
  public:
    // It wraps the platform's files and not those installed at the moment. nth counts from 1, so 0
    // gives an object that forwards its calls without failing.
    FailingFiles(Op op, int nth, int code)
        : ForwardingFileSystem(SystemFiles()), op_(op), nth_(nth), code_(code) {}

    // Only calls of the chosen op are counted, since && skips the increment for the others. The
    // test is for equality: with nth 2 the first call works, the second fails and the third works
    // again. An undo that uses the same operation afterwards can therefore succeed. The lock is
    // needed because worker threads may call in too.
    bool Fails(Op op) {
        std::lock_guard lock(m_);
        return op == op_ && ++calls_ == nth_;
    }
    int Code() const { return code_; }

    // A failure made here comes before the real call, so no file appears on disk. A failure of the
    // platform itself is passed on with the result it set.
    std::unique_ptr<files::OutFile> CreateNew(const std::string& path, int& result) override {
        if (Fails(Op::Create)) {
            result = code_;
            return nullptr;
        }
        auto inner = inner_.CreateNew(path, result);
        if (!inner) return nullptr;
        // Wrapped so that later calls on this file also reach Fails.
        return std::make_unique<Out>(std::move(inner), *this);
    }
    int MakeFolder(const std::string& path) override {
        return Fails(Op::MakeFolder) ? code_ : inner_.MakeFolder(path);
    }
    int FlushFiles(const std::vector<std::string>& paths) override {
        return Fails(Op::FlushFiles) ? code_ : inner_.FlushFiles(paths);
    }
    // When this fails no second name is made, so the caller has nothing to go back to for that
    // file.
    int KeepCopy(const std::string& path, const std::string& copy) override {
        return Fails(Op::KeepCopy) ? code_ : inner_.KeepCopy(path, copy);
    }
    // A failed replace leaves both files untouched, as the real call is not made.
    int Replace(const std::string& from, const std::string& to) override {
        return Fails(Op::Replace) ? code_ : inner_.Replace(from, to);
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override {
        return Fails(Op::RenameNoReplace) ? code_ : inner_.RenameNoReplace(from, to);
    }

  private:
    // A created file that reports to its file system. The count runs over all files together, so
    // the third Close can belong to the third file.
    class Out final : public files::ForwardingOutFile {
      public:
        Out(std::unique_ptr<files::OutFile> inner, FailingFiles& owner)
            : ForwardingOutFile(std::move(inner)), owner_(owner) {}
        int Write(const void* data, std::size_t n) override {
            return owner_.Fails(Op::Write) ? owner_.Code() : inner_->Write(data, n);
        }
        int Flush() override { return owner_.Fails(Op::Flush) ? owner_.Code() : inner_->Flush(); }
        // Unlike Write and Flush, the real call is made first. A handle left open could keep
        // Windows from deleting the file during the clean-up.
        int Close() override {
            int r = inner_->Close();  // closed either way, as a failed close leaves it
            return owner_.Fails(Op::Close) ? owner_.Code() : r;
        }

      private:
        // A reference only: the file system object must outlive the files it has created.
        FailingFiles& owner_;
    };

    // Guards calls_, the one member that changes after construction.
    std::mutex m_;
    Op op_;
    int nth_;
    int code_;
    int calls_ = 0;
};

TEST(Files, ReadAtGivesWhatTheFileHoldsUpToItsEnd) {
    testing::TempFolder root;
    std::string path = root / "ten.bin";
    Put(path, "0123456789");
    int r = VKZ_OK;
    auto in = SystemFiles().OpenRead(path, files::Share::Readers, r);
    ASSERT_TRUE(in) << r;
    files::FileInfo info;
    ASSERT_EQ(in->Info(info), VKZ_OK);
    EXPECT_EQ(info.size, 10u);
    // A read that crosses the end gives what there is: 10 bytes asked for at offset 7 return the 3
    // that remain. Reading at the end or far beyond it is a success with no bytes, not an error.
    struct Case {
        std::uint64_t offset;
        std::size_t n;
        std::string expected;
    } cases[] = {{0, 10, "0123456789"}, {3, 4, "3456"}, {7, 10, "789"},
                 {10, 5, ""},           {1000, 5, ""},  {0, 0, ""}};
    for (const Case& c : cases) {
        char buf[16] = {};
        // Starts at a number that no case expects, so ReadAt has to set it even when it reads
        // nothing.
        std::size_t got = 99;
        ASSERT_EQ(in->ReadAt(c.offset, buf, c.n, got), VKZ_OK) << c.offset;
        EXPECT_EQ(std::string(buf, got), c.expected) << c.offset << "+" << c.n;
    }
}

TEST(Files, OpeningForReadingTakesOnlyPlainFiles) {
    testing::TempFolder root;
    Put(root / "f", "x");
    // A missing file and a folder give the same code. The folder needs a check of its own, because
    // POSIX lets a folder be opened for reading.
    for (const std::string& path : {root / "missing", root.path().string()}) {
        int r = VKZ_OK;
        EXPECT_FALSE(SystemFiles().OpenRead(path, files::Share::Everyone, r)) << path;
        EXPECT_EQ(r, VKZ_ERR_OPEN_SOURCE) << path;
    }
    int r = VKZ_OK;
    EXPECT_TRUE(SystemFiles().OpenRead(root / "f", files::Share::Everyone, r));
}

TEST(Files, CreatingNeverReplacesAndFlushingFindsMissingFolders) {
    testing::TempFolder root;
    Put(root / "there", "kept");
    int r = VKZ_OK;
    // The existing file must come through with its contents, not merely cause an error.
    EXPECT_FALSE(SystemFiles().CreateNew(root / "there", r));
    EXPECT_EQ(r, VKZ_ERR_CREATE);
    EXPECT_EQ(ReadFileText(root / "there"), "kept");
    EXPECT_EQ(SystemFiles().FlushFolder(root.path().string()), VKZ_OK);
    EXPECT_NE(SystemFiles().FlushFolder(root / "no such folder"), VKZ_OK);
    EXPECT_EQ(SystemFiles().FlushFiles({root / "there"}), VKZ_OK);
    // One missing path fails the whole call, although the other file could be flushed.
    EXPECT_NE(SystemFiles().FlushFiles({root / "there", root / "gone"}), VKZ_OK);
}

TEST(Files, AnInstalledFileSystemHoldsForItsScopeOnItsThreadOnly) {
    // With nth 0 neither object fails a call. They serve only as two addresses that can be told
    // apart.
    FailingFiles outer(Op::Write, 0, VKZ_OK), inner(Op::Write, 0, VKZ_OK);
    EXPECT_EQ(&Files(), &SystemFiles());
    {
        files::ScopedFiles a(outer);
        EXPECT_EQ(&Files(), &outer);
        {
            files::ScopedFiles b(inner);
            EXPECT_EQ(&Files(), &inner);
            FileSystem* other = nullptr;
            // The new thread sees the platform's files while two others are installed here, so
            // code that starts workers has to hand the installed file system on to them. The join
            // makes it valid to read `other` afterwards.
            std::thread([&] { other = &Files(); }).join();
            EXPECT_EQ(other, &SystemFiles());
        }
        EXPECT_EQ(&Files(), &outer);
    }
    EXPECT_EQ(&Files(), &SystemFiles());
}

// Each step of an extraction that fails puts every file back as it was and leaves nothing behind.
TEST(Files, AnExtractionThatFailsAtAnyStepChangesNothing) {
    struct Case {
        Op op;
        int nth;
        int code;
        int expected;
    } cases[] = {
        {Op::MakeFolder, 1, VKZ_ERR_CREATE, VKZ_ERR_EXTRACT_WRITE},
        {Op::Create, 2, VKZ_ERR_CREATE, VKZ_ERR_EXTRACT_WRITE},
        {Op::Write, 2, VKZ_ERR_DISK_FULL, VKZ_ERR_DISK_FULL},
        {Op::Write, 1, VKZ_ERR_WRITE, VKZ_ERR_EXTRACT_WRITE},
        {Op::Close, 3, VKZ_ERR_WRITE, VKZ_ERR_EXTRACT_WRITE},
        {Op::FlushFiles, 1, VKZ_ERR_WRITE, VKZ_ERR_EXTRACT_WRITE},
        // Per target: the old file's second name, then the new file onto the target's name.
        {Op::KeepCopy, 1, VKZ_ERR_WRITE, VKZ_ERR_REPLACE},
        {Op::KeepCopy, 2, VKZ_ERR_WRITE, VKZ_ERR_REPLACE},        // after the first file was replaced
        {Op::Replace, 1, VKZ_ERR_RENAME, VKZ_ERR_EXTRACT_WRITE},  // the whole journal onto the first
        {Op::Replace, 2, VKZ_ERR_RENAME, VKZ_ERR_REPLACE},        // the first new file, its old one kept
        {Op::Replace, 3, VKZ_ERR_RENAME, VKZ_ERR_REPLACE},        // after the first file was replaced
        {Op::Replace, 4, VKZ_ERR_RENAME, VKZ_ERR_REPLACE},        // the new file in the new folder
    };
    for (const Case& c : cases) {
        testing::TempFolder root;
        std::string dest = root / "dest";
        std::filesystem::create_directory(dest);
        Put(dest + "/a.tps", "old a");
        Put(dest + "/b.tps", "old b");
        std::string archive = root / "set.zip";
        testing::WriteFile(archive,
                           Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = "new a"},
                                                         MemberSpec{.name = "b.tps", .data = "new b"},
                                                         MemberSpec{.name = "sub/c.tps", .data = "c"}}})
                               .bytes);
        FailingFiles failing(c.op, c.nth, c.code);
        int rc;
        {
            files::ScopedFiles use(failing);
            rc = ExtractArchive(archive, dest, {});
        }
        EXPECT_EQ(rc, c.expected) << Name(c.op) << " #" << c.nth;
        EXPECT_EQ(testing::ListTree(dest), (Tree{"a.tps", "b.tps"})) << Name(c.op) << " #" << c.nth;
        EXPECT_EQ(ReadFileText(dest + "/a.tps"), "old a") << Name(c.op) << " #" << c.nth;
        EXPECT_EQ(ReadFileText(dest + "/b.tps"), "old b") << Name(c.op) << " #" << c.nth;
        // The same archive goes in whole once nothing fails.
        ASSERT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
        EXPECT_EQ(ReadFileText(dest + "/sub/c.tps"), "c");
    }
}

// "f<i>.tps", built by appending: "f" + std::to_string(i) trips GCC 12's false -Wrestrict at -O2
// (GCC bug 105651, operator+ of a literal and a temporary string).
std::string SourceName(int i) {
    std::string name = "f";
    name += std::to_string(i);
    name += ".tps";
    return name;
}

// A temporary folder with source files in it and the list that WriteArchive takes. The folder
// belongs to this object, so it must live as long as the files are needed.
struct Sources {
    testing::TempFolder root;
    std::vector<SourceFile> files;
    explicit Sources(int count) {
        for (int i = 0; i < count; ++i) {
            std::string name = SourceName(i);
            // Each file has its own length and letter: the first is 5000 times 'a', the second
            // 5001 times 'b'.
            Put(root / name, std::string(5000 + i, static_cast<char>('a' + i)));
            // First the path on disk, then the name inside the archive.
            files.push_back({root / name, "DATA/" + name});
        }
    }
};

// A failing step of the writer gives its code, and neither an archive nor its temporary file stays.
TEST(Files, AWriteThatFailsAtAnyStepLeavesNoArchive) {
    // One code is enough here: unlike the extractor, the writer returns the code of the failing
    // step unchanged.
    struct Case {
        Op op;
        int nth;
        int code;
    } cases[] = {
        {Op::Create, 1, VKZ_ERR_CREATE},
        {Op::Write, 1, VKZ_ERR_DISK_FULL},
        {Op::Flush, 1, VKZ_ERR_WRITE},
        {Op::Close, 1, VKZ_ERR_WRITE},
        {Op::RenameNoReplace, 1, VKZ_ERR_RENAME},
    };
    for (const Case& c : cases) {
        Sources src(3);
        // The archive goes beside its sources, so the one tree check below finds the archive
        // itself as well as a temporary file next to it.
        std::string zip = src.root / "out.zip";
        FailingFiles failing(c.op, c.nth, c.code);
        int rc;
        {
            files::ScopedFiles use(failing);
            rc = WriteArchive(zip, src.files, {});
        }
        EXPECT_EQ(rc, c.code) << Name(c.op);
        Tree expected;
        for (int i = 0; i < 3; ++i) expected.insert(SourceName(i));
        EXPECT_EQ(testing::ListTree(src.root.path()), expected) << Name(c.op);
    }
}

// Reading the new archive back runs on several threads; each of them goes through the installed seam.
TEST(Files, TheWritersVerifyingThreadsUseTheInstalledFileSystem) {
    class Counting final : public files::ForwardingFileSystem {
      public:
        Counting() : ForwardingFileSystem(SystemFiles()) {}
        std::unique_ptr<files::InFile> OpenRead(const std::string& path, files::Share share,
                                                int& result) override {
            // Only opens with this share mode are recorded; others would add their threads to the
            // count. The set keeps each thread once, however many files it opens.
            if (share == files::Share::Readers) {
                // The lock ends with this block, before the real open, so the threads do not wait
                // for each other's disk access.
                std::lock_guard lock(m);
                readers.insert(std::this_thread::get_id());
            }
            return inner_.OpenRead(path, share, result);
        }
        std::mutex m;
        std::set<std::thread::id> readers;
    } counting;
    // Six members for four threads, so that there is enough work for each thread to open the
    // archive.
    Sources src(6);
    WriteOptions o;
    o.threads = 4;
    int rc;
    {
        files::ScopedFiles use(counting);
        rc = WriteArchive(src.root / "out.zip", src.files, o);
    }
    // On success WriteArchive returns the number of members written, not VKZ_OK.
    EXPECT_EQ(rc, 6);
    EXPECT_EQ(counting.readers.size(), 4u);
}

}  // namespace
}  // namespace vkzip
