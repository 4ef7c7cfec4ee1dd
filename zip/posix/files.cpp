// The file system seam on POSIX: paths are UTF-8 bytes as they are.
#include "zip/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <thread>

#include "zip/name_fold.h"
#include "zip/result.h"

namespace vkzip::files {

namespace {

// Sorts an errno value into "no room" (volume full, quota used up, file too large) and every other
// write failure.
int WriteError(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? VKZ_ERR_DISK_FULL : VKZ_ERR_WRITE;
}

// The folder to open or flush for a path: "a/b.zip" gives "a", "/b.zip" gives "/", and a bare
// "b.zip" gives ".".
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Flushes by name through a descriptor of its own; fsync works on one opened for reading, which is
// also the only way to open a folder.
[[nodiscard]] int FsyncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return VKZ_ERR_WRITE;
    // errno is turned into a result here because the close that follows may change it.
    int r = ::fsync(fd) == 0 ? VKZ_OK : WriteError(errno);
    ::close(fd);
    return r;
}

// One pread: up to `n` bytes at `offset`; `got` 0 at the end of the file.
[[nodiscard]] int ReadOnceAt(int fd, std::uint64_t offset, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads at
        // different places do not disturb each other.
        const ssize_t r = ::pread(fd, data, n, static_cast<off_t>(offset));
        if (r >= 0) {
            got = static_cast<std::size_t>(r);
            return VKZ_OK;
        }
        // A signal that arrives before any byte was read is no error: the read is tried again.
        if (errno != EINTR) return VKZ_ERR_READ;
    }
}

// Asks the open descriptor, not the name, so the answer is about the file being read even if its
// name has since gone to another. The time is in whole seconds.
[[nodiscard]] int InfoOf(int fd, FileInfo& info) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return VKZ_ERR_READ;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = static_cast<std::int64_t>(st.st_mtime);
    return VKZ_OK;
}

// A file opened with O_DIRECT: whole aligned blocks, read past the page cache.
class PosixDirectIn final : public BlockIn {
  public:
    explicit PosixDirectIn(int fd) : fd_(fd) {}
    ~PosixDirectIn() override { ::close(fd_); }
    PosixDirectIn(const PosixDirectIn&) = delete;
    PosixDirectIn& operator=(const PosixDirectIn&) = delete;
    int Info(FileInfo& info) override { return InfoOf(fd_, info); }

  protected:
    // One read, with a short count handed on as it is.
    int ReadOnce(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        return ReadOnceAt(fd_, offset, data, n, got);
    }

  private:
    int fd_;
};

class PosixIn final : public InFile {
  public:
    explicit PosixIn(int fd) : fd_(fd) {}
    ~PosixIn() override { ::close(fd_); }
    PosixIn(const PosixIn&) = delete;
    PosixIn& operator=(const PosixIn&) = delete;
    // Reads until n bytes are there or the file ends, so a short got with VKZ_OK means the end: 20
    // bytes asked at offset 90 of a 100-byte file give got = 10.
    int ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        got = 0;
        auto* p = static_cast<char*>(data);
        while (got < n) {
            std::size_t r = 0;
            if (ReadOnceAt(fd_, offset + got, p + got, n - got, r) != VKZ_OK) return VKZ_ERR_READ;
            if (r == 0) break;
            got += r;
        }
        return VKZ_OK;
    }
    int Info(FileInfo& info) override { return InfoOf(fd_, info); }

  private:
    int fd_;
};

// Owns the descriptor until Close or destruction; fd_ is -1 once closed. The destructor drops
// close errors, so a caller that needs to know calls Close.
class PosixOut final : public OutFile {
  public:
    explicit PosixOut(int fd) : fd_(fd) {}
    ~PosixOut() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixOut(const PosixOut&) = delete;
    PosixOut& operator=(const PosixOut&) = delete;
    int Write(const void* data, std::size_t n) override {
        auto* p = static_cast<const char*>(data);
        while (n > 0) {
            // write may take only part of the data; the loop goes on with the rest.
            ssize_t r = ::write(fd_, p, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                return WriteError(errno);
            }
            // No progress and no error would otherwise keep the loop going for ever.
            if (r == 0) return VKZ_ERR_DISK_FULL;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
        return VKZ_OK;
    }
    // pwrite does not move the position that Write uses, so earlier bytes can be patched and Write
    // then goes on where it was.
    int WriteAt(std::uint64_t offset, const void* data, std::size_t n) override {
        auto* p = static_cast<const char*>(data);
        while (n > 0) {
            ssize_t r = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
            if (r < 0) {
                if (errno == EINTR) continue;
                return WriteError(errno);
            }
            if (r == 0) return VKZ_ERR_DISK_FULL;
            p += r;
            offset += static_cast<std::uint64_t>(r);
            n -= static_cast<std::size_t>(r);
        }
        return VKZ_OK;
    }
    // Sets access and modification time alike. A later write would move the modification time
    // again, so this belongs after the last one.
    int SetModified(std::int64_t utcSeconds) override {
        struct timespec t[2]{};
        t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(utcSeconds);
        return ::futimens(fd_, t) == 0 ? VKZ_OK : VKZ_ERR_WRITE;
    }
    int Flush() override { return ::fsync(fd_) == 0 ? VKZ_OK : WriteError(errno); }
    int Close() override {
        if (fd_ < 0) return VKZ_OK;
        int fd = fd_;
        // Forgotten before the close, even if that fails: the number may be given to another file
        // at once, and a second close would hit that one.
        fd_ = -1;
        // Some file systems report a delayed write error only here.
        return ::close(fd) == 0 ? VKZ_OK : WriteError(errno);
    }

  private:
    int fd_;
};

// The lock lives as long as the descriptor. Closing it, or the end of the process, releases the
// lock; the file itself stays and is not deleted here.
class PosixLock final : public Lock {
  public:
    explicit PosixLock(int fd) : fd_(fd) {}
    ~PosixLock() override { ::close(fd_); }
    PosixLock(const PosixLock&) = delete;
    PosixLock& operator=(const PosixLock&) = delete;

  private:
    int fd_;
};

class PosixFiles final : public FileSystem {
  public:
    std::unique_ptr<InFile> OpenRead(const std::string& path, Share, int& result) override {
        // POSIX has no share modes: others may always go on using the file.
        result = VKZ_ERR_OPEN_SOURCE;
        // Without O_NONBLOCK a FIFO under the name would block the open until a writer came.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return nullptr;
        // Checking the opened descriptor leaves no gap in which the name could change. Only plain
        // files pass, and clearing the flags takes O_NONBLOCK off again for the reads.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
            ::close(fd);
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<PosixIn>(fd);
    }

    // Tries O_DIRECT first and falls back to an ordinary open. uncached is true only for the first
    // way, so the caller can tell whether the page cache was really bypassed.
    std::unique_ptr<InFile> OpenUncached(const std::string& path, bool& uncached, int& result) override {
        uncached = false;
        result = VKZ_ERR_OPEN_SOURCE;
#ifdef O_DIRECT
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_DIRECT);
        if (fd >= 0) {
            struct stat st {};
            // Setting O_DIRECT alone drops O_NONBLOCK and keeps direct reading.
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_DIRECT) != 0) {
                ::close(fd);
                return nullptr;
            }
            uncached = true;
            result = VKZ_OK;
            return std::make_unique<PosixDirectIn>(fd);
        }
        if (errno != EINVAL) return nullptr;  // a volume without O_DIRECT (tmpfs) says EINVAL
#endif
        std::unique_ptr<InFile> in = OpenRead(path, Share::Readers, result);
        if (!in) return nullptr;
        // The pages written through (the caller flushed the file) are dropped, so the reads go to
        // the medium where the system honours the advice.
        int dropFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        // The advice works on the file's pages, whichever descriptor gives it, and passes over
        // unwritten ones, hence the sync first. A failure here does not matter: the file is still
        // read, perhaps from the cache.
        if (dropFd >= 0) {
            (void)::fdatasync(dropFd);
            (void)::posix_fadvise(dropFd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(dropFd);
        }
        return in;
    }

    std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) override {
        // O_EXCL makes the open fail if the name exists in any form, even as a dangling link, so
        // no existing file is ever truncated.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            result = errno == ENOSPC || errno == EDQUOT ? VKZ_ERR_DISK_FULL : VKZ_ERR_CREATE;
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<PosixOut>(fd);
    }

    // Looks at the name itself without following it, so a link is reported as Link whatever it
    // points to. Any lstat failure counts as Missing.
    PathKind Kind(const std::string& path) override {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
        if (S_ISLNK(st.st_mode)) return PathKind::Link;
        if (S_ISREG(st.st_mode)) return PathKind::File;
        if (S_ISDIR(st.st_mode)) return PathKind::Folder;
        return PathKind::Other;
    }

    // Adds bare names, without the folder, to what names already holds, in the order the system
    // gives them. An entry that cannot be examined is left out; false means the folder could not
    // be opened.
    bool ListFiles(const std::string& folder, std::vector<std::string>& names) override {
        std::string dir = folder.empty() ? "." : folder;
        DIR* d = ::opendir(dir.c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st {};
            std::string full = dir + "/" + n;
            // Links are followed: a link to a plain file is taken as that file, as on Windows.
            if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
        }
        ::closedir(d);
        return true;
    }

    // Unlike ListFiles this does not follow links, so a link to a parent folder cannot send a
    // recursive walk round in circles.
    bool ListFolders(const std::string& folder, std::vector<std::string>& names) override {
        std::string dir = folder.empty() ? "." : folder;
        DIR* d = ::opendir(dir.c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st {};
            if (::lstat((dir + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.push_back(n);
        }
        ::closedir(d);
        return true;
    }

    bool CanReplace(const std::string&) override {
        return true;
    }  // POSIX renames over open files

    // Creates the lock file and holds it. An existing name is a failure even if nobody holds its
    // lock; IsHeld tells the two cases apart.
    std::unique_ptr<Lock> HoldLock(const std::string& path, int& result) override {
        result = VKZ_ERR_CREATE;
#ifdef O_TMPFILE
        // Locked before it has a name, so that nobody ever sees the lock file unheld: an unnamed
        // file, locked, then linked under its name (which fails when the name is taken).
        int anon = ::open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
        if (anon >= 0) {
            // An unnamed file can be linked through its entry in /proc, which is itself a link and
            // so needs AT_SYMLINK_FOLLOW.
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", anon);
            if (::flock(anon, LOCK_EX | LOCK_NB) == 0 &&
                ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                result = VKZ_OK;
                return std::make_unique<PosixLock>(anon);
            }
            // Saved before the close can change it.
            const int e = errno;
            ::close(anon);
            // The name is taken, so creating it below would fail too. Other errors, such as a
            // missing /proc, go on to the plain way.
            if (e == EEXIST) return nullptr;
        }
#endif
        // Without unnamed files: create, then lock (another run could test it in between).
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == ENOSPC || errno == EDQUOT) result = VKZ_ERR_DISK_FULL;
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        result = VKZ_OK;
        return std::make_unique<PosixLock>(fd);
    }

    // Tests by trying to take the lock. flock belongs to the open file, not the process, so a lock
    // held by this same process is seen as well. A missing file is not held.
    bool IsHeld(const std::string& path) override {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return false;
        // If the attempt succeeds, the close gives the lock straight back. Only EWOULDBLOCK means
        // that someone else has it.
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    bool FreeSpace(const std::string& path, std::uint64_t& bytes) override {
        struct statvfs v {};
        if (::statvfs(path.empty() ? "." : path.c_str(), &v) != 0) return false;
        // Counts the blocks open to ordinary users, without the reserve for root, in units of
        // f_frsize: 1000 blocks of 4096 give 4096000 bytes. The cast comes first to multiply in 64
        // bits.
        bytes = static_cast<std::uint64_t>(v.f_bavail) * v.f_frsize;
        return true;
    }

    int MakeFolder(const std::string& path) override {
        if (::mkdir(path.c_str(), 0755) == 0) return VKZ_OK;
        if (errno == ENOSPC || errno == EDQUOT) return VKZ_ERR_DISK_FULL;
        // An existing folder is a success, but a link to one is not, since Kind does not follow
        // links. errno is tested before Kind can change it.
        return errno == EEXIST && Kind(path) == PathKind::Folder ? VKZ_OK : VKZ_ERR_CREATE;
    }

    // A file that is already gone counts as removed.
    int RemoveFile(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT ? VKZ_OK : VKZ_ERR_WRITE;
    }

    // Removes empty folders only; one with contents is an error and stays untouched.
    int RemoveFolder(const std::string& path) override {
        return ::rmdir(path.c_str()) == 0 ? VKZ_OK : VKZ_ERR_WRITE;
    }

    // Looks at the owner's write bit, not at whether this process may write. A missing file or a
    // folder gives false.
    bool IsReadOnly(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
    }

    int SetReadOnly(const std::string& path, bool readOnly) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return VKZ_ERR_WRITE;
        const mode_t write = S_IWUSR | S_IWGRP | S_IWOTH;
        // Read-only takes the write bit from everyone, while undoing it returns only the owner's:
        // 0664 becomes 0444 and then 0644.
        const mode_t mode = readOnly ? st.st_mode & ~write : st.st_mode | S_IWUSR;
        // The mask strips the file type bits that st_mode also carries.
        return ::chmod(path.c_str(), mode & 07777) == 0 ? VKZ_OK : VKZ_ERR_WRITE;
    }

    // Within one volume rename swaps the name in a single step, so others see the old file or the
    // new one. The folder is not flushed here, unlike in RenameNoReplace.
    int Replace(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0 ? VKZ_OK : VKZ_ERR_RENAME;
    }

    int RenameNoReplace(const std::string& from, const std::string& to) override {
        // A hard link fails when the name is taken, so no existing file is ever replaced.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
        } else if (errno == EEXIST) {
            return VKZ_ERR_RENAME;
        } else {
            // File systems without hard links: check, then rename (a small race, but no silent
            // overwrite of an archive that was there before the run).
            if (Kind(to) != PathKind::Missing || ::rename(from.c_str(), to.c_str()) != 0)
                return VKZ_ERR_RENAME;
        }
        (void)FlushFolder(FolderOf(to));
        // The new name is already in place, so a failed flush of the folder does not turn the
        // result into an error.
        return VKZ_OK;
    }

    // With a hard link both names share one file: a later Replace of path leaves the old contents
    // under copy, but writing into path in place would change both.
    int KeepCopy(const std::string& path, const std::string& copy) override {
        if (::link(path.c_str(), copy.c_str()) == 0) return VKZ_OK;
        // File systems without hard links: copy the bytes.
        int r = VKZ_OK;
        auto in = OpenRead(path, Share::Everyone, r);
        if (!in) return VKZ_ERR_READ;
        // If the link failed because copy exists, this fails too, and the existing file is kept.
        auto out = CreateNew(copy, r);
        if (!out) return r;
        std::vector<std::uint8_t> buf(1 << 16);
        for (std::uint64_t off = 0;;) {
            std::size_t got = 0;
            r = in->ReadAt(off, buf.data(), buf.size(), got);
            // Ends on an error or at the end of the file; r tells the steps below which it was.
            if (r != VKZ_OK || got == 0) break;
            r = out->Write(buf.data(), got);
            if (r != VKZ_OK) break;
            off += got;
        }
        // Flushed and closed with their errors checked, so that VKZ_OK means the whole copy has
        // been handed to the medium.
        if (r == VKZ_OK) r = out->Flush();
        if (r == VKZ_OK) r = out->Close();
        // Closes the descriptor if an error skipped Close. The unfinished copy is then removed so
        // that it cannot pass for a whole one.
        out.reset();
        if (r != VKZ_OK) (void)RemoveFile(copy);
        return r;
    }

    int FlushFiles(const std::vector<std::string>& paths) override {
        return FlushEach(paths, [](const std::string& path) { return FsyncPath(path, 0); });
    }
    // Flushing a file does not cover its entry in the folder; new and changed names are made
    // lasting by this.
    int FlushFolder(const std::string& path) override {
        return FsyncPath(path, O_DIRECTORY);
    }
};

}  // namespace

// Built on first use and shared by all callers; it has no fields, so there is no state to guard.
FileSystem& SystemFiles() {
    static PosixFiles files;
    return files;
}

char Separator() {
    return '/';
}

bool MemberNameToPath(const std::string& name, bool /*utf8*/, std::string& out) {
    out = name;  // names are bytes here: stored as they are
    return true;
}

std::string FoldName(std::string_view utf8) {
    return FoldByTable(utf8);
}

void NameLimits(const std::string& folder, std::size_t& component, std::size_t& path) {
    const long name = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for "no limit" and on failure; 255 stands in for either.
    component = name > 0 ? static_cast<std::size_t>(name) : 255;
    // PATH_MAX counts the closing zero byte.
    path = PATH_MAX - 1;
}

// Counted in bytes, the unit of the limits above: "é" counts as 2.
std::size_t NameLength(std::string_view utf8) {
    return utf8.size();
}

bool ToLocalTime(std::int64_t unixTime, format::CivilTime& out) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return false;
    // tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
}

bool LocalTimeToUtc(const format::CivilTime& local, std::int64_t& utc) {
    struct tm t {};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    // Lets the library work out whether daylight saving applied on that date.
    t.tm_isdst = -1;
    // mktime carries fields that are out of range into the next ones, so 31 April becomes 1 May
    // and is not refused.
    time_t v = ::mktime(&t);
    if (v == static_cast<time_t>(-1)) return false;
    utc = static_cast<std::int64_t>(v);
    return true;
}

// Prefers the processors this process may run on: one bound to 2 of 16 gets 2. If that cannot be
// asked, the count of those online is used, and at least 1.
unsigned UsableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace vkzip::files
