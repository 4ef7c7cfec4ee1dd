/*
 * Carries out the file operations of write_io.h with POSIX calls. OpenRead and CreateNew wrap a
 * descriptor in an object that owns it and closes it at the latest when destroyed. Reads and
 * writes loop over partial transfers and restart after a signal, so a short count reaches the
 * caller only at the end of a file being read. Failures of errno become zip result codes or false
 * right where they occur. Flush has to come before Close, which gives up the descriptor.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "zip/result.h"
#include "zip/write_io.h"

namespace vkzip::io {

namespace {

// An exhausted quota and the file size limit are reported as a full disk too; everything else is a
// general write error.
int WriteError(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG ? VKZ_ERR_DISK_FULL : VKZ_ERR_WRITE;
}

// Sole owner of the descriptor; copying is deleted because two owners would close the same number
// twice.
class PosixIn final : public InFile {
  public:
    explicit PosixIn(int fd) : fd_(fd) {}
    ~PosixIn() override { ::close(fd_); }
    PosixIn(const PosixIn&) = delete;
    PosixIn& operator=(const PosixIn&) = delete;
    // pread takes its offset with each call and leaves the descriptor's position alone, so reads
    // do not depend on one another. True with `got` below `n` means the end of the file was
    // reached.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        got = 0;
        auto* p = static_cast<char*>(data);
        while (got < n) {
            ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            // Zero bytes is the end of the file, not an error.
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    bool Info(FileInfo& info) override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) return false;
        info.size = static_cast<std::uint64_t>(st.st_size);
        info.mtime = static_cast<std::int64_t>(st.st_mtime);
        return true;
    }

  private:
    int fd_;
};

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
            ssize_t r = ::write(fd_, p, n);
            if (r < 0) {
                if (errno == EINTR) continue;
                return WriteError(errno);
            }
            // A write that makes no progress would otherwise repeat forever.
            if (r == 0) return VKZ_ERR_DISK_FULL;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
        return VKZ_OK;
    }
    // pwrite does not move the file position, so a later Write goes on where the last Write
    // stopped, whatever was patched in between.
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
    int Flush() override { return ::fsync(fd_) == 0 ? VKZ_OK : WriteError(errno); }
    // The member is cleared before closing, so the destructor does not close the number again,
    // even after a failure; by then it could belong to another file. The result matters, since
    // some file systems report a failed write only at close.
    int Close() override {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? VKZ_OK : WriteError(errno);
    }

  private:
    int fd_;
};

// "a.zip" gives ".", "/a.zip" gives "/", and "x/y.zip" gives "x".
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::unique_ptr<InFile> OpenRead(const std::string& path, int& result) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result = VKZ_ERR_OPEN_SOURCE;
        return nullptr;
    }
    result = VKZ_OK;
    return std::make_unique<PosixIn>(fd);
}

std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) {
    // O_EXCL makes the existence test and the creation one step, and refuses a symbolic link under
    // that name as well. The mode is still reduced by the umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        result = errno == ENOSPC ? VKZ_ERR_DISK_FULL : VKZ_ERR_CREATE;
        return nullptr;
    }
    result = VKZ_OK;
    return std::make_unique<PosixOut>(fd);
}

// Appends to `names` without clearing it, in whatever order readdir delivers. An entry that cannot
// be examined, such as a dangling link, is left out without failing the call.
bool ListFiles(const std::string& folder, std::vector<std::string>& names) {
    std::string dir = folder.empty() ? "." : folder;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        struct stat st;
        std::string full = dir + "/" + n;
        // Links are followed: a link to a plain file is taken as that file, as on Windows.
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
    }
    ::closedir(d);
    return true;
}

// lstat looks at the link itself, so a dangling link still counts as a taken name.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// Both names must be on the same file system, since neither link nor rename crosses to another.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // A hard link fails when the name is taken, so no existing file is ever replaced.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
    } else if (errno == EEXIST) {
        return VKZ_ERR_RENAME;
    } else {
        // File systems without hard links: check, then rename (a small race, but no silent overwrite
        // of an archive that was there before the run).
        if (Exists(to) || ::rename(from.c_str(), to.c_str()) != 0) return VKZ_ERR_RENAME;
    }
    // Syncing the folder puts the new directory entry itself on disk, which syncing the file need
    // not do. A failure here does not change the result, as the file already has its new name.
    int dfd = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return VKZ_OK;
}

// The affinity mask comes first because it can be narrower than the machine; the count of online
// processors is the fallback if the call fails.
unsigned UsableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

bool ToLocalTime(std::int64_t unixTime, LocalTime& out) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm;
    if (!::localtime_r(&t, &tm)) return false;
    // struct tm counts years from 1900 and months from 0: tm_year 100 and tm_mon 0 become year
    // 2000, month 1.
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
}

}  // namespace vkzip::io
