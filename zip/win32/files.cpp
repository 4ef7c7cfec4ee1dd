// The file system seam on Windows: UTF-8 paths converted for the wide-character calls, full paths in
// their long form; renames, copies and removals wait a moment for a file that a scanner holds.
#include "zip/files.h"

#include <windows.h>

#include <unordered_map>

#include "base/win32/held_retry.h"
#include "base/win32/wide.h"
#include "zip/result.h"
#include "zip/win32/local_time.h"

namespace vkzip::files {

namespace {

using vk::base::win::RetryWhileHeld;
using vk::base::win::Utf8;

// A path for the wide calls, in its long form when it is a full one.
std::wstring Wide(const std::string& utf8) {
    return vk::base::win::WidePath(utf8);
}

// Two codes mean a full disk: the second comes from calls on an open handle. Both have to lead to
// the same result, so the callers below ask here.
bool IsDiskFull(DWORD e) {
    return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL;
}

int WriteError(DWORD e) {
    return IsDiskFull(e) ? VKZ_ERR_DISK_FULL : VKZ_ERR_WRITE;
}

// A FILETIME counts 100-nanosecond ticks from 1601; 11644473600 is the number of seconds from
// there to 1970. 116444736015000000 ticks give 11644473601 whole seconds, so 1. The division comes
// before the subtraction and so rounds towards the earlier second: half a second before 1970 gives
// -1, not 0.
std::int64_t UnixFromFileTime(const FILETIME& ft) {
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL) - 11644473600LL;
}

// One call moves at most this much, well inside a DWORD.
constexpr std::size_t kMaxTransfer = 16u << 20;

// The lock lasts as long as this object. HoldLock opens the handle with delete-on-close, so the
// destructor both releases the lock and removes its file. Not copyable, since a second owner would
// close the same handle twice.
class Win32Lock final : public Lock {
  public:
    explicit Win32Lock(HANDLE h) : h_(h) {}
    ~Win32Lock() override { CloseHandle(h_); }
    Win32Lock(const Win32Lock&) = delete;
    Win32Lock& operator=(const Win32Lock&) = delete;

  private:
    HANDLE h_;
};

// One ReadFile: up to `n` bytes (within a DWORD) at `offset`; `got` 0 at the end of the file.
[[nodiscard]] int ReadOnceAt(HANDLE h, std::uint64_t offset, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    // The offset travels in the OVERLAPPED, so a read does not depend on where an earlier one left
    // the file pointer. It is split in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh
    // 1.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD r = 0;
    // A larger request is cut, not refused, and the caller sees a short count. The cap of 16 MiB
    // is a multiple of the usual sector sizes (512 and 4096), so a cut unbuffered read still
    // covers whole sectors. Reading at or past the end may be reported as an error; that one is a
    // success with `got` 0.
    if (!ReadFile(h, data, static_cast<DWORD>(n > kMaxTransfer ? kMaxTransfer : n), &r, &ov))
        return GetLastError() == ERROR_HANDLE_EOF ? VKZ_OK : VKZ_ERR_READ;
    got = r;
    return VKZ_OK;
}

[[nodiscard]] int InfoOf(HANDLE h, FileInfo& info) {
    BY_HANDLE_FILE_INFORMATION fi;
    if (!GetFileInformationByHandle(h, &fi)) return VKZ_ERR_READ;
    info.size = (static_cast<std::uint64_t>(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow;
    info.mtime = UnixFromFileTime(fi.ftLastWriteTime);
    return VKZ_OK;
}

// Owns the handle that OpenRead passes in, and closes it when destroyed.
class WinIn final : public InFile {
  public:
    explicit WinIn(HANDLE h) : h_(h) {}
    ~WinIn() override { CloseHandle(h_); }
    WinIn(const WinIn&) = delete;
    WinIn& operator=(const WinIn&) = delete;
    // Repeats ReadOnceAt until `n` bytes are there or the file ends: 40 MiB arrive as 16, 16 and
    // 8. A success with `got` below `n` therefore means the end of the file. After an error `got`
    // holds what was read before it.
    int ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        got = 0;
        auto* p = static_cast<char*>(data);
        while (got < n) {
            std::size_t r = 0;
            if (ReadOnceAt(h_, offset + got, p + got, n - got, r) != VKZ_OK) return VKZ_ERR_READ;
            // Nothing read and no error is the end of the file; without this stop the loop would
            // never finish.
            if (r == 0) break;
            got += r;
        }
        return VKZ_OK;
    }
    int Info(FileInfo& info) override { return InfoOf(h_, info); }

  private:
    HANDLE h_;
};

// A file opened without buffering: whole sectors at sector offsets into an aligned buffer.
class WinUncachedIn final : public BlockIn {
  public:
    explicit WinUncachedIn(HANDLE h) : h_(h) {}
    ~WinUncachedIn() override { CloseHandle(h_); }
    WinUncachedIn(const WinUncachedIn&) = delete;
    WinUncachedIn& operator=(const WinUncachedIn&) = delete;
    int Info(FileInfo& info) override { return InfoOf(h_, info); }

  protected:
    // Passes offset and length on as they are, so both, and the address of `data`, must already be
    // aligned to the sector. A single read may return less than `n`; unlike WinIn::ReadAt there is
    // no loop here.
    int ReadOnce(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        return ReadOnceAt(h_, offset, data, n, got);
    }

  private:
    HANDLE h_;
};

// Write appends at the handle's file pointer, which WriteAt borrows and puts back.
// INVALID_HANDLE_VALUE in `h_` marks a file already closed, so the destructor closes only what
// Close did not.
class WinOut final : public OutFile {
  public:
    explicit WinOut(HANDLE h) : h_(h) {}
    ~WinOut() override {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    WinOut(const WinOut&) = delete;
    WinOut& operator=(const WinOut&) = delete;
    // Sends the data in pieces of at most kMaxTransfer and moves on by what was really written. On
    // an error part of the data may already be in the file, and the file pointer stands behind it.
    int Write(const void* data, std::size_t n) override {
        auto* p = static_cast<const char*>(data);
        while (n > 0) {
            DWORD want = static_cast<DWORD>(n > kMaxTransfer ? kMaxTransfer : n);
            DWORD w = 0;
            if (!WriteFile(h_, p, want, &w, nullptr)) return WriteError(GetLastError());
            // A write that succeeds without taking a byte is reported as a full disk; going on
            // would loop for ever.
            if (w == 0) return VKZ_ERR_DISK_FULL;
            p += w;
            n -= w;
        }
        return VKZ_OK;
    }
    // Overwrites earlier bytes without disturbing the appending. With 1000 bytes written,
    // WriteAt(10, data, 4) changes bytes 10 to 13 and the next Write still goes on at 1000.
    int WriteAt(std::uint64_t offset, const void* data, std::size_t n) override {
        LARGE_INTEGER cur{}, zero{}, at{};
        if (!SetFilePointerEx(h_, zero, &cur, FILE_CURRENT)) return VKZ_ERR_WRITE;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN)) return VKZ_ERR_WRITE;
        int r = Write(data, n);
        // The pointer goes back even when the write failed. The first error is the one returned: a
        // failed seek counts only when the write itself went well, so a full disk is not hidden
        // behind a plain write error.
        if (!SetFilePointerEx(h_, cur, nullptr, FILE_BEGIN) && r == VKZ_OK) r = VKZ_ERR_WRITE;
        return r;
    }
    // The reverse of UnixFromFileTime: 0 becomes 116444736000000000 ticks. The sum must not be
    // negative, so the earliest time it can take is the start of 1601. Creation and access times
    // are left alone by the two nulls.
    int SetModified(std::int64_t utcSeconds) override {
        std::uint64_t ticks = static_cast<std::uint64_t>(utcSeconds + 11644473600LL) * 10000000ull;
        FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        return SetFileTime(h_, nullptr, nullptr, &ft) ? VKZ_OK : VKZ_ERR_WRITE;
    }
    int Flush() override { return FlushFileBuffers(h_) ? VKZ_OK : WriteError(GetLastError()); }
    // Reports a failure that the destructor would have to swallow. A second call does nothing and
    // succeeds.
    int Close() override {
        if (h_ == INVALID_HANDLE_VALUE) return VKZ_OK;
        HANDLE h = h_;
        // Cleared before the handle is closed, so that even after a failed CloseHandle the
        // destructor does not try the same handle again.
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) ? VKZ_OK : VKZ_ERR_WRITE;
    }

  private:
    HANDLE h_;
};

// The names of `folder` ("" the current folder) that `take` takes; false when it cannot be read (a
// missing folder gives true and no names).
template <class Take>
bool List(const std::string& folder, std::vector<std::string>& names, Take take) {
    std::wstring pattern = Wide(folder);
    // Joins the folder and the wildcard without doubling a separator. After a bare drive such as
    // "C:" none is added, because "C:*" means the drive's current folder and "C:\*" its root.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
    pattern += L"*";
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    // FindFirstFileW has already filled `fd` with the first entry, hence the test at the end.
    // `take` also sees "." and "..", so a caller that accepts folders must turn them away itself.
    do {
        if (take(fd)) names.push_back(Utf8(fd.cFileName));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}

// Holds no state: each method converts its path, makes its calls and leaves nothing open except in
// the object it returns. Results are VKZ_ codes, or a bool where the reason does not matter.
class WinFiles final : public FileSystem {
  public:
    std::unique_ptr<InFile> OpenRead(const std::string& path, Share share, int& result) override {
        // Set before anything can fail, so each early return below already carries the error.
        result = VKZ_ERR_OPEN_SOURCE;
        // With Everyone, others may write, rename or delete the file during the read. Otherwise
        // they may only read: the open fails while somebody has the file open for writing, and
        // nobody can start writing until the handle closes.
        DWORD mode = share == Share::Everyone ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                              : FILE_SHARE_READ;
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, mode, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        // Names such as NUL open successfully too, but have no size and no offsets to read at, so
        // only a disk file is let through.
        if (GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe
            CloseHandle(h);
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<WinIn>(h);
    }

    // `uncached` tells the caller which reader came back: true for WinUncachedIn with its sector
    // rules, false for the ordinary one from the fallback or for a failure.
    std::unique_ptr<InFile> OpenUncached(const std::string& path, bool& uncached, int& result) override {
        uncached = false;
        result = VKZ_ERR_OPEN_SOURCE;
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_NO_BUFFERING, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A volume that cannot read past its cache (some redirectors) refuses the flag.
            if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
            // The fallback keeps the same sharing as the open above, so other writers are shut out
            // either way. OpenRead sets `result` itself.
            return OpenRead(path, Share::Readers, result);
        }
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return nullptr;
        }
        uncached = true;
        result = VKZ_OK;
        return std::make_unique<WinUncachedIn>(h);
    }

    // CREATE_NEW fails when the name is taken, so an existing file is never truncated or
    // overwritten; that case gives VKZ_ERR_CREATE. The returned WinOut owns the handle.
    std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) override {
        // Shared for reading: the writer checks members while it goes on writing.
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            result = IsDiskFull(GetLastError()) ? VKZ_ERR_DISK_FULL : VKZ_ERR_CREATE;
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<WinOut>(h);
    }

    // Asks about the path itself and does not follow a link. The order of the tests matters, as
    // one entry can carry several attributes.
    PathKind Kind(const std::string& path) override {
        DWORD a = GetFileAttributesW(Wide(path).c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
        // Before the folder test: a junction or a link to a folder has the directory attribute as
        // well, and would otherwise pass for a real folder.
        if (a & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
        if (a & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
        if (a & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
        return PathKind::File;
    }

    void KindsIn(const std::string& folder, const std::vector<std::string>& names,
                 std::vector<PathKind>& kinds) override {
        // A few names are asked one by one. Many are answered by one listing of the folder: each
        // question costs a call, and under Wine one about a name that is not there (or not in that
        // case) a scan of the whole folder. Names match as the system matches them, case folded,
        // the short name of a file as well as its long one.
        constexpr std::size_t kListFrom = 8;
        // Seven names still go to the base class; eight or more take the listing.
        if (names.size() < kListFrom) return FileSystem::KindsIn(folder, names, kinds);
        std::wstring pattern = Wide(folder);
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
        pattern += L"*";
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &fd, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
        // Only "nothing there" is an answer for all names. After another error, such as a folder
        // that may not be listed, the names are asked one by one, which can still work.
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD e = GetLastError();
            if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND)
                return FileSystem::KindsIn(folder, names, kinds);
            kinds.assign(names.size(), PathKind::Missing);  // an empty or a missing folder
            return;
        }
        // From folded name to kind. Both sides go through FoldName, so an entry "ReadMe.txt" and a
        // question "readme.TXT" meet at "README.TXT".
        std::unordered_map<std::string, PathKind> found;
        do {
            const std::wstring_view n = fd.cFileName;
            if (n == L"." || n == L"..") continue;
            const DWORD a = fd.dwFileAttributes;
            // The same tests in the same order as in Kind; the two must stay alike, or the answer
            // would depend on how many names were asked.
            const PathKind kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? PathKind::Link
                                  : (a & FILE_ATTRIBUTE_DIRECTORY)   ? PathKind::Folder
                                  : (a & FILE_ATTRIBUTE_DEVICE)      ? PathKind::Other
                                                                     : PathKind::File;
            found.emplace(FoldName(Utf8(fd.cFileName)), kind);
            if (fd.cAlternateFileName[0] != L'\0') found.emplace(FoldName(Utf8(fd.cAlternateFileName)), kind);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        // One answer per name, in the order of `names`; a name asked twice is answered twice.
        kinds.clear();
        kinds.reserve(names.size());
        for (const std::string& name : names) {
            const auto it = found.find(FoldName(name));
            kinds.push_back(it == found.end() ? PathKind::Missing : it->second);
        }
    }

    bool ListFiles(const std::string& folder, std::vector<std::string>& names) override {
        // Links to files and hidden files are listed too; only folders and devices are left out.
        return List(folder, names, [](const WIN32_FIND_DATAW& fd) {
            return !(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        });
    }

    // Links to folders are left out, so a caller that walks down the tree does not leave it or run
    // in circles.
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override {
        return List(folder, names, [](const WIN32_FIND_DATAW& fd) {
            const std::wstring_view n = fd.cFileName;
            return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && n != L"." && n != L"..";
        });
    }

    bool CanReplace(const std::string& path) override {
        // An exclusive open fails while any other handle is open on the file.
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a file in use counts against replacing. Any other failure, a missing file among
        // them, gives true and leaves it to the rename to succeed or report.
        if (h == INVALID_HANDLE_VALUE)
            return GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_LOCK_VIOLATION;
        CloseHandle(h);
        return true;
    }

    // CREATE_NEW makes the test and the taking one step: of two processes that try at once, one
    // gets the file and the other VKZ_ERR_CREATE. DELETE access is needed for delete-on-close.
    std::unique_ptr<Lock> HoldLock(const std::string& path, int& result) override {
        // No sharing, so nobody else can open it; deleted when the handle closes, also when the
        // process is killed.
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            result = e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? VKZ_ERR_DISK_FULL : VKZ_ERR_CREATE;
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<Win32Lock>(h);
    }

    // The probe shares everything, so it fails with a sharing violation only when the holder does
    // not share reading, as HoldLock does not. A file being written by WinOut shares reading and
    // is not held in this sense; neither is a missing one.
    bool IsHeld(const std::string& path) override {
        HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
        CloseHandle(h);
        return false;
    }

    bool FreeSpace(const std::string& path, std::uint64_t& bytes) override {
        ULARGE_INTEGER available{};
        // The first value is what this user may still use, which a quota can make less than the
        // free space of the volume. On failure `bytes` stays as it was.
        if (!GetDiskFreeSpaceExW(Wide(path.empty() ? "." : path).c_str(), &available, nullptr, nullptr))
            return false;
        bytes = available.QuadPart;
        return true;
    }

    // Makes one level only; the parent must exist.
    int MakeFolder(const std::string& path) override {
        if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return VKZ_OK;
        if (IsDiskFull(GetLastError())) return VKZ_ERR_DISK_FULL;
        // The same error comes back when a file has the name, so Kind decides: an existing folder
        // is a success, a file or a link is not.
        return GetLastError() == ERROR_ALREADY_EXISTS && Kind(path) == PathKind::Folder ? VKZ_OK
                                                                                        : VKZ_ERR_CREATE;
    }

    // A file that is already gone counts as removed, so the call can be repeated.
    int RemoveFile(const std::string& path) override {
        const std::wstring w = Wide(path);
        if (RetryWhileHeld([&] { return DeleteFileW(w.c_str()); })) return VKZ_OK;
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? VKZ_OK : VKZ_ERR_WRITE;
    }

    // Takes an empty folder only. Unlike in RemoveFile, a missing one is an error.
    int RemoveFolder(const std::string& path) override {
        const std::wstring w = Wide(path);
        return RetryWhileHeld([&] { return RemoveDirectoryW(w.c_str()); }) ? VKZ_OK : VKZ_ERR_WRITE;
    }

    bool IsReadOnly(const std::string& path) override {
        const DWORD a = GetFileAttributesW(Wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
    }

    // Changes the one bit and keeps the other attributes. Folders are refused, since for them the
    // bit does not stop writing.
    int SetReadOnly(const std::string& path, bool readOnly) override {
        const std::wstring w = Wide(path);
        const DWORD a = GetFileAttributesW(w.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return VKZ_ERR_WRITE;
        DWORD wanted = readOnly ? a | FILE_ATTRIBUTE_READONLY : a & ~DWORD{FILE_ATTRIBUTE_READONLY};
        // A file whose only attribute was read-only is left with none, and "none" is written as
        // FILE_ATTRIBUTE_NORMAL, which is valid only alone.
        if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
        // Nothing is written when the bit already stands as wanted.
        return wanted == a || SetFileAttributesW(w.c_str(), wanted) ? VKZ_OK : VKZ_ERR_WRITE;
    }

    // The attributes are set on `from` before the rename, so the new file never appears under `to`
    // without them. Failing to set them does not stop the replacing.
    int Replace(const std::string& from, const std::string& to) override {
        const std::wstring f = Wide(from), t = Wide(to);
        const DWORD target = GetFileAttributesW(t.c_str());
        if (target != INVALID_FILE_ATTRIBUTES && !(target & FILE_ATTRIBUTE_DIRECTORY)) {
            // The old file's attributes (hidden, system, archive, not indexed) on the new one, on every
            // volume; read-only is the caller's (temporary::ReplaceOnto), a read-only file being one
            // that the rename below would not replace. (ReplaceFileW, which would keep its security
            // and streams too, is not used: killed inside it, it leaves its own temporary copy of the
            // old file under a name of its choosing in the data folder.)
            constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD mine = GetFileAttributesW(f.c_str());
            if (mine != INVALID_FILE_ATTRIBUTES && (mine & kKept) != (target & kKept)) {
                // Takes the kept bits from the target and the rest from the new file. Archive
                // (0x20) on the new file and hidden (0x02) on the old give 0x02. NORMAL is masked
                // out because it must not stand beside other bits.
                const DWORD wanted = (mine & ~kKept & ~DWORD{FILE_ATTRIBUTE_NORMAL}) | (target & kKept);
                (void)SetFileAttributesW(f.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
            }
        }
        // Write-through makes the call wait until the move has reached the disk.
        return RetryWhileHeld([&] {
            return MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        })
                   ? VKZ_OK
                   : VKZ_ERR_RENAME;
    }

    int RenameNoReplace(const std::string& from, const std::string& to) override {
        // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
        const std::wstring f = Wide(from), t = Wide(to);
        return RetryWhileHeld([&] { return MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_WRITE_THROUGH); })
                   ? VKZ_OK
                   : VKZ_ERR_RENAME;
    }

    // A hard link is a second name for the same data, quick and needing no room. It keeps the old
    // contents only while `path` is replaced by a rename; writing into the file in place would
    // change both names.
    int KeepCopy(const std::string& path, const std::string& copy) override {
        std::wstring p = Wide(path), c = Wide(copy);
        if (CreateHardLinkW(c.c_str(), p.c_str(), nullptr)) return VKZ_OK;
        // Volumes without hard links (FAT): copy, failing when `copy` exists.
        if (RetryWhileHeld([&] { return CopyFileW(p.c_str(), c.c_str(), TRUE); })) return VKZ_OK;
        return WriteError(GetLastError());
    }

    // Each path is opened afresh, for writing because FlushFileBuffers demands it. The open shares
    // reading only, so a WinOut on the same file must be closed first.
    int FlushFiles(const std::vector<std::string>& paths) override {
        return FlushEach(paths, [](const std::string& path) -> int {
            HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) return VKZ_ERR_WRITE;
            const int result = FlushFileBuffers(h) ? VKZ_OK : WriteError(GetLastError());
            CloseHandle(h);
            return result;
        });
    }

    int FlushFolder(const std::string& path) override {
        // NTFS flushes a folder through a handle opened for writing with backup semantics; other file
        // systems (and older systems) refuse, and there the names went through with the rename.
        std::wstring w = Wide(path.empty() ? std::string(".") : path);
        HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // A folder that is not there is the caller's error; every other refusal to open is let
        // pass.
        if (h == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? VKZ_ERR_WRITE : VKZ_OK;
        }
        BOOL ok = FlushFileBuffers(h);
        // Taken before CloseHandle, which may overwrite the last error.
        DWORD e = ok ? 0 : GetLastError();
        CloseHandle(h);
        return ok || !IsDiskFull(e) ? VKZ_OK : VKZ_ERR_DISK_FULL;
    }
};

}  // namespace

FileSystem& SystemFiles() {
    // Built at the first call, also when several threads make it at once, and shared by all
    // callers.
    static WinFiles files;
    return files;
}

char Separator() {
    return '\\';
}

// Gives the name in UTF-8, with separators untouched. Without the `utf8` mark the bytes are read
// in the system's OEM code page: under code page 850 the byte 0x81 becomes "ü", C3 BC in UTF-8.
bool MemberNameToPath(const std::string& name, bool utf8, std::string& out) {
    // Bytes below 0x80 mean the same in both encodings, so such a name is copied without a
    // conversion.
    bool ascii = true;
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) {
        out = name;
        return true;
    }
    UINT from = utf8 ? CP_UTF8 : CP_OEMCP;
    int n = static_cast<int>(name.size());
    // The first call only measures. Bytes that are not valid in the chosen encoding make it return
    // 0, and the name is refused instead of getting replacement characters.
    int wn = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, name.data(), n, nullptr, 0);
    if (wn <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(wn), L'\0');
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, name.data(), n, wide.data(), wn);
    out = Utf8(wide);
    return !out.empty();
}

// A key for comparing names, not a name to show or store: "Übung.txt" becomes "ÜBUNG.TXT". A name
// that cannot be converted comes back unchanged, so it still matches itself.
std::string FoldName(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = static_cast<int>(utf8.size());
    const int wn = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
    if (wn <= 0) return std::string(utf8);
    std::wstring wide(static_cast<std::size_t>(wn), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, wide.data(), wn);
    // Without LCMAP_LINGUISTIC_CASING the mapping is the file system's, unit by unit.
    std::wstring upper(wide.size(), L'\0');
    // The output buffer has the input's length, which is enough because each unit maps to one
    // unit; another count is treated as a failure.
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, wide.data(), wn, upper.data(), wn) != wn)
        return std::string(utf8);
    return Utf8(upper.c_str());
}

void NameLimits(const std::string& folder, std::size_t& component, std::size_t& path) {
    // The usual limit, which stays when the volume cannot be asked.
    component = 255;
    // The long form "\\?\UNC\server\share\..." holds 32,767 units with its prefix.
    path = 32767 - 8;
    wchar_t root[MAX_PATH + 1] = {};
    DWORD longest = 0;
    // The volume call needs the root of the volume, so that is found from the folder first.
    if (GetVolumePathNameW(Wide(folder).c_str(), root, MAX_PATH + 1) &&
        GetVolumeInformationW(root, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) && longest > 0)
        component = longest;
}

// Length in UTF-16 units, the measure NameLimits uses, without converting. Continuation bytes
// (10xxxxxx) are not counted: "aé😀" has seven bytes and gives 1 + 1 + 2 = 4.
std::size_t NameLength(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units;  // one unit per character ...
        if (c >= 0xF0) ++units;           // ... two for those beyond the first plane
    }
    return units;
}

// A null zone means the one the system is set to.
bool ToLocalTime(std::int64_t unixTime, format::CivilTime& out) {
    return ToLocalTimeIn(nullptr, unixTime, out);
}

bool LocalTimeToUtc(const format::CivilTime& local, std::int64_t& utc) {
    return LocalTimeToUtcIn(nullptr, local, utc);
}

bool ToLocalTimeIn(const TIME_ZONE_INFORMATION* zone, std::int64_t unixTime, format::CivilTime& out) {
    ULARGE_INTEGER u;
    // Seconds since 1970 become ticks since 1601, as in SetModified.
    u.QuadPart = static_cast<ULONGLONG>((unixTime + 11644473600LL) * 10000000LL);
    FILETIME ft{u.LowPart, u.HighPart};
    SYSTEMTIME utc, st;
    // The offset in force at that moment (summer or winter time), not today's.
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(zone, &utc, &st)) return false;
    out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return true;
}

// The way back from ToLocalTimeIn. The system applies the zone's summer time rule for the given
// date; a date it rejects, such as month 13, gives false and leaves `utc` alone.
bool LocalTimeToUtcIn(const TIME_ZONE_INFORMATION* zone, const format::CivilTime& local, std::int64_t& utc) {
    SYSTEMTIME lt{};
    lt.wYear = static_cast<WORD>(local.year);
    lt.wMonth = static_cast<WORD>(local.month);
    lt.wDay = static_cast<WORD>(local.day);
    lt.wHour = static_cast<WORD>(local.hour);
    lt.wMinute = static_cast<WORD>(local.minute);
    lt.wSecond = static_cast<WORD>(local.second);
    SYSTEMTIME st;
    FILETIME ft;
    if (!TzSpecificLocalTimeToSystemTime(zone, &lt, &st) || !SystemTimeToFileTime(&st, &ft)) return false;
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    utc = static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600LL;
    return true;
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned n = 0;
    // Each round clears the lowest set bit: the mask 1011 goes to 1010, 1000 and 0, which counts
    // 3. A failed call or an empty mask gives 1, so the caller can divide by the result.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++n;
    return n ? n : 1u;
}

}  // namespace vkzip::files
