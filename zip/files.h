// The zip library's one seam to the file system. Every file the reader, the extractor and the writer
// touch goes through the FileSystem in force on the calling thread: the platform's own (zip/win32/,
// zip/posix/) unless a caller installs another with ScopedFiles, for example a test that wraps the
// platform's to make the Nth write, flush or rename fail. The library's own worker threads take the
// seam of the thread that started them.
//
// Paths are UTF-8 on every platform and may use '/' or the platform's separator. Operations return
// a zip result code (zip/result.h); questions return what they ask.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zip/format.h"

namespace vkzip::files {

enum class PathKind { Missing, File, Folder, Link, Other };

struct FileInfo {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // time of last change, seconds since 1970 (UTC)
};

// Who else may have the file open while it is read.
enum class Share {
    Readers,   // others may only read it (an archive being read: nobody changes it under us)
    Everyone,  // others may read, write and delete it (a source file that a program keeps open)
};

// A plain file open for reading.
class InFile {
  public:
    virtual ~InFile() = default;
    // Reads up to `n` bytes at `offset`; `got` is what was read (less only at the end of the file).
    // VKZ_OK, or VKZ_ERR_READ.
    [[nodiscard]] virtual int ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) = 0;
    [[nodiscard]] virtual int Info(FileInfo& info) = 0;  // VKZ_OK, or VKZ_ERR_READ
};

// A newly created file (never an existing one), others allowed to read it while it is written.
// Writes give VKZ_ERR_DISK_FULL for lack of space, VKZ_ERR_WRITE for any other failure.
class OutFile {
  public:
    virtual ~OutFile() = default;  // closes the file
    // Appends at the current position.
    [[nodiscard]] virtual int Write(const void* data, std::size_t n) = 0;
    // Writes at `offset`, leaving the current position where it was.
    [[nodiscard]] virtual int WriteAt(std::uint64_t offset, const void* data, std::size_t n) = 0;
    // Sets the time of last change, in seconds since 1970 (UTC).
    [[nodiscard]] virtual int SetModified(std::int64_t utcSeconds) = 0;
    // Writes the data through to the disk, not just to the system's cache.
    [[nodiscard]] virtual int Flush() = 0;
    // Closes now; an error means the data may not have been written.
    [[nodiscard]] virtual int Close() = 0;
};

// A lock file held for as long as the object lives; a process that dies lets go of it by itself.
class Lock {
  public:
    virtual ~Lock() = default;
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Opens an existing plain file; null on failure with `result` VKZ_ERR_OPEN_SOURCE.
    virtual std::unique_ptr<InFile> OpenRead(const std::string& path, Share share, int& result) = 0;
    // Creates a new file; fails (VKZ_ERR_CREATE, or VKZ_ERR_DISK_FULL) when the path already exists.
    virtual std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) = 0;
    // Opens an existing plain file (others may only read it) so that its bytes come from the medium,
    // not from the system's file cache: Windows without buffering (sector-aligned reads into an
    // aligned buffer), POSIX with O_DIRECT. Where the volume refuses that, the file is opened as
    // OpenRead does and `uncached` is false (POSIX then asks the system to drop the file's cached
    // pages first, which it does for pages already written through). Null on failure as OpenRead.
    virtual std::unique_ptr<InFile> OpenUncached(const std::string& path, bool& uncached, int& result) {
        uncached = false;
        return OpenRead(path, Share::Readers, result);
    }

    // What is at `path`, without following a final symbolic link or junction.
    virtual PathKind Kind(const std::string& path) = 0;
    // What Kind says of each of `names` (single components) in `folder`, into `kinds`, in order.
    // Where the platform can, one listing of the folder answers them all; by default (and in a
    // ForwardingFileSystem, so that a test's own Kind is asked) Kind is asked of each.
    virtual void KindsIn(const std::string& folder, const std::vector<std::string>& names,
                         std::vector<PathKind>& kinds);
    // The plain files (no folders or devices; links to files count as files) of `folder`, "" being
    // the current folder. False when the folder cannot be read; a missing folder may give true and
    // no names.
    [[nodiscard]] virtual bool ListFiles(const std::string& folder, std::vector<std::string>& names) = 0;
    // The folders (no links or junctions) of `folder`, without "." and "..".
    [[nodiscard]] virtual bool ListFolders(const std::string& folder, std::vector<std::string>& names) = 0;
    // False when another program holds the existing file `path` so that it cannot be replaced now.
    virtual bool CanReplace(const std::string& path) = 0;
    // Creates the lock file `path` (it must not exist) and holds it; null with `result` on failure.
    // Windows: opened without sharing and deleted when closed; POSIX: an exclusive flock.
    virtual std::unique_ptr<Lock> HoldLock(const std::string& path, int& result) = 0;
    // True when someone holds the lock file `path`.
    virtual bool IsHeld(const std::string& path) = 0;
    // Bytes this process may still write on the volume of the existing folder `path`; false when
    // the platform cannot say.
    virtual bool FreeSpace(const std::string& path, std::uint64_t& bytes) = 0;

    // Creates one folder; VKZ_OK also when it exists already as a folder, VKZ_ERR_DISK_FULL when the
    // volume is full, else VKZ_ERR_CREATE.
    [[nodiscard]] virtual int MakeFolder(const std::string& path) = 0;
    // Removes a file; VKZ_OK also when it was not there, else VKZ_ERR_WRITE (Windows refuses a
    // read-only file: temporary::RemoveName clears the attribute first).
    [[nodiscard]] virtual int RemoveFile(const std::string& path) = 0;
    // Removes an empty folder; VKZ_ERR_WRITE when it cannot.
    [[nodiscard]] virtual int RemoveFolder(const std::string& path) = 0;
    // Moves `from` onto `to` in one step, replacing `to` when it exists; VKZ_ERR_RENAME on failure.
    // Windows writes the rename through to the disk before it returns; on POSIX FlushFolder of the
    // folder makes it durable. Windows gives the new file the replaced file's attributes (hidden,
    // system, archive, not indexed), and refuses to replace a read-only file
    // (temporary::ReplaceOnto clears and sets it again).
    [[nodiscard]] virtual int Replace(const std::string& from, const std::string& to) = 0;
    // Whether the file's read-only attribute is set (POSIX: no write permission for its owner).
    // Hard links share it: a second name of a read-only file is read-only too.
    virtual bool IsReadOnly(const std::string& path) = 0;
    // Sets or clears it; VKZ_OK, else VKZ_ERR_WRITE.
    [[nodiscard]] virtual int SetReadOnly(const std::string& path, bool readOnly) = 0;
    // Gives `from` the name `to`, durably, and fails (VKZ_ERR_RENAME) when something already has it.
    [[nodiscard]] virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Makes `copy` a second name (or a copy) of the existing file `path`; `copy` must not exist.
    [[nodiscard]] virtual int KeepCopy(const std::string& path, const std::string& copy) = 0;
    // Writes the named (closed) files through to the disk, several at a time where that helps.
    [[nodiscard]] virtual int FlushFiles(const std::vector<std::string>& paths) = 0;
    // Makes the names in a folder (renames, new files) durable. Where the file system cannot flush a
    // folder (Windows writes names through with the rename) this succeeds without doing anything.
    [[nodiscard]] virtual int FlushFolder(const std::string& path) = 0;
};

// Forwards every call to another file system: a test derives from it and changes only the calls it
// means to fail, count or stop at.
class ForwardingFileSystem : public FileSystem {
  public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}
    std::unique_ptr<InFile> OpenRead(const std::string& path, Share share, int& result) override {
        return inner_.OpenRead(path, share, result);
    }
    std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) override {
        return inner_.CreateNew(path, result);
    }
    std::unique_ptr<InFile> OpenUncached(const std::string& path, bool& uncached, int& result) override {
        return inner_.OpenUncached(path, uncached, result);
    }
    PathKind Kind(const std::string& path) override { return inner_.Kind(path); }
    // KindsIn is not forwarded: the base asks this object's Kind of each name.
    [[nodiscard]] bool ListFiles(const std::string& folder, std::vector<std::string>& names) override {
        return inner_.ListFiles(folder, names);
    }
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override {
        return inner_.ListFolders(folder, names);
    }
    bool CanReplace(const std::string& path) override { return inner_.CanReplace(path); }
    std::unique_ptr<Lock> HoldLock(const std::string& path, int& result) override {
        return inner_.HoldLock(path, result);
    }
    bool IsHeld(const std::string& path) override { return inner_.IsHeld(path); }
    bool FreeSpace(const std::string& path, std::uint64_t& bytes) override {
        return inner_.FreeSpace(path, bytes);
    }
    [[nodiscard]] int MakeFolder(const std::string& path) override { return inner_.MakeFolder(path); }
    [[nodiscard]] int RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }
    [[nodiscard]] int RemoveFolder(const std::string& path) override { return inner_.RemoveFolder(path); }
    [[nodiscard]] int Replace(const std::string& from, const std::string& to) override {
        return inner_.Replace(from, to);
    }
    [[nodiscard]] int RenameNoReplace(const std::string& from, const std::string& to) override {
        return inner_.RenameNoReplace(from, to);
    }
    bool IsReadOnly(const std::string& path) override { return inner_.IsReadOnly(path); }
    [[nodiscard]] int SetReadOnly(const std::string& path, bool readOnly) override {
        return inner_.SetReadOnly(path, readOnly);
    }
    [[nodiscard]] int KeepCopy(const std::string& path, const std::string& copy) override {
        return inner_.KeepCopy(path, copy);
    }
    [[nodiscard]] int FlushFiles(const std::vector<std::string>& paths) override {
        return inner_.FlushFiles(paths);
    }
    [[nodiscard]] int FlushFolder(const std::string& path) override { return inner_.FlushFolder(path); }

  protected:
    FileSystem& inner_;
};

// The same for an open file, to wrap what a wrapping file system's CreateNew returns.
class ForwardingOutFile : public OutFile {
  public:
    explicit ForwardingOutFile(std::unique_ptr<OutFile> inner) : inner_(std::move(inner)) {}
    [[nodiscard]] int Write(const void* data, std::size_t n) override { return inner_->Write(data, n); }
    [[nodiscard]] int WriteAt(std::uint64_t offset, const void* data, std::size_t n) override {
        return inner_->WriteAt(offset, data, n);
    }
    [[nodiscard]] int SetModified(std::int64_t utcSeconds) override {
        return inner_->SetModified(utcSeconds);
    }
    [[nodiscard]] int Flush() override { return inner_->Flush(); }
    [[nodiscard]] int Close() override { return inner_->Close(); }

  protected:
    std::unique_ptr<OutFile> inner_;
};

// An InFile that reads whole aligned blocks into an aligned buffer of its own and serves reads at
// any offset from it: what a file opened past the system's cache needs (reads of whole sectors at
// sector offsets into memory aligned to the sector).
class BlockIn : public InFile {
  public:
    static constexpr std::size_t kAlign = 64 * 1024;  // a multiple of every sector size in use
    static constexpr std::size_t kBlock = 4 << 20;    // bytes read at once, a multiple of kAlign
    BlockIn();
    ~BlockIn() override;
    BlockIn(const BlockIn&) = delete;
    BlockIn& operator=(const BlockIn&) = delete;
    [[nodiscard]] int ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) final;

  protected:
    // One read of the system: up to `n` bytes at `offset` into `data`, with the alignment that
    // ReadAt keeps (offsets, sizes and memory in whole kAlign units); `got` is 0 only at the end of
    // the file. VKZ_OK, or VKZ_ERR_READ.
    [[nodiscard]] virtual int ReadOnce(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) = 0;

  private:
    // Up to kBlock bytes at `offset` (a multiple of kAlign) into block_; `got` is less only at the
    // end of the file.
    [[nodiscard]] int ReadBlock(std::uint64_t offset, std::size_t& got);
    void* block_ = nullptr;
    std::uint64_t start_ = 0;  // the file offset of block_[0]
    std::size_t held_ = 0;     // valid bytes in block_
};

// For the platforms' FlushFiles: `flushOne` of every path, several at a time (each flush waits for
// the disk, and flushes in flight share its work); VKZ_OK, or a failure of one of them.
[[nodiscard]] int FlushEach(const std::vector<std::string>& paths, int (*flushOne)(const std::string& path));

// The platform's file system.
FileSystem& SystemFiles();
// The file system in force on this thread.
FileSystem& Files();

// Puts `files` in force on this thread for its lifetime, then what was there before.
class ScopedFiles {
  public:
    explicit ScopedFiles(FileSystem& files);
    ~ScopedFiles();
    ScopedFiles(const ScopedFiles&) = delete;
    ScopedFiles& operator=(const ScopedFiles&) = delete;

  private:
    FileSystem* previous_;
};

// A name beside `path` (`path` + "." + `tag` + a number + ".tmp") that does not exist now.
std::string TemporaryNameBeside(const std::string& path, const char* tag);

// The platform's separator.
char Separator();
// Turns a member name (UTF-8 when `utf8`, else in the DOS code page as old archivers store it) into
// the UTF-8 of a path component; false when the name cannot be read exactly.
[[nodiscard]] bool MemberNameToPath(const std::string& name, bool utf8, std::string& out);
// The key under which the platform's file systems take names to be the same (zip/name_fold.h):
// two paths name one file when their keys are equal. Windows asks the system's mapping; POSIX
// uses the table of zip/name_fold.h, as the volumes it writes for Windows compare.
std::string FoldName(std::string_view utf8);
// How long names may be on the volume of the existing folder `folder`: one component, and a whole
// path (Windows: UTF-16 units, the path in its long "\\?\" form; POSIX: bytes).
void NameLimits(const std::string& folder, std::size_t& component, std::size_t& path);
// The length of `utf8` in the units of NameLimits.
std::size_t NameLength(std::string_view utf8);

// Not file operations, but the platform's too: the clock and the processors.
// A time in seconds since 1970 (UTC) as local time.
[[nodiscard]] bool ToLocalTime(std::int64_t unixTime, format::CivilTime& out);
// A local time (as in a DOS time stamp) in seconds since 1970 (UTC).
[[nodiscard]] bool LocalTimeToUtc(const format::CivilTime& local, std::int64_t& utc);
// Processors this process may run on (its affinity), at least 1.
unsigned UsableProcessors();

}  // namespace vkzip::files
