/*
 * Carries out the file operations with POSIX calls: a PosixFile owns one open descriptor, and the
 * free functions work on paths. Reads name their own offset, while writes go on from the
 * descriptor's position. For a durable replacement, flush the data with Flush or FlushFiles first,
 * then call ReplaceWith, then SyncFolder on the folder, because the rename syncs nothing itself.
 * Failures come back as null, false or -1 without a cause, except that a failed Write notes lack
 * of space for DiskFull.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "zip/fileio.h"

namespace vkzip::fileio {
namespace {

class PosixFile final : public File {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }
    std::uint64_t Size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return 0;
        return static_cast<std::uint64_t>(st.st_size);
    }
    // pread may give fewer bytes than asked, so the loop runs until n is reached or a read gives 0
    // at the end of the file: with n 10 and reads of 6 and 0, the result is 6.
    std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) override {
        std::size_t done = 0;
        auto* p = static_cast<char*>(buf);
        while (done < n) {
            ssize_t got = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<std::int64_t>(done);
    }
    bool Write(const void* buf, std::size_t n) override {
        const char* p = static_cast<const char*>(buf);
        while (n > 0) {
            ssize_t put = ::write(fd_, p, n);
            if (put < 0) {
                if (errno == EINTR) continue;
                diskFull_ = errno == ENOSPC || errno == EDQUOT;
                return false;
            }
            p += put;
            n -= static_cast<std::size_t>(put);
        }
        return true;
    }
    bool DiskFull() const override { return diskFull_; }
    bool SetModified(std::int64_t utcSeconds) override {
        struct timespec t[2]{};
        t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(utcSeconds);
        return ::futimens(fd_, t) == 0;
    }
    bool Flush() override { return ::fsync(fd_) == 0; }
    bool Close() override {
        if (fd_ < 0) return true;
        int rc = ::close(fd_);
        // Cleared even when close failed, so the destructor cannot close a number that may by then
        // belong to another file.
        fd_ = -1;
        return rc == 0;
    }

  private:
    int fd_;
    bool diskFull_ = false;
};

}  // namespace

std::unique_ptr<File> File::OpenRead(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Checked on the open descriptor, so the answer concerns the very file that will be read. A
    // link to a plain file passes, as open follows it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd);
}

std::unique_ptr<File> File::CreateNew(const std::string& path) {
    // O_EXCL joins the existence check and the creation in one step, so a name taken at the last
    // moment fails too.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}

PathKind Kind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISLNK(st.st_mode)) return PathKind::Link;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return PathKind::Other;
}

bool MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // EEXIST also comes for a file or link of that name; a link to a folder gives false.
    return errno == EEXIST && Kind(path) == PathKind::Folder;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool RemoveFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

bool ReplaceWith(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FlushFiles(const std::vector<std::string>& paths) {
    // Each fsync waits for a journal commit; several in flight share commits.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        // fetch_add hands each index to one thread only. After a failure the remaining files are
        // still flushed.
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) ok = false;
            if (fd >= 0) ::close(fd);
        }
    };
    // The calling thread is one of the workers: 3 paths start 2 threads, 20 paths start 7, and an
    // empty list starts none and gives true.
    std::size_t n = std::min<std::size_t>(8, paths.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return ok;
}

bool SyncFolder(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool CanReplace(const std::string&) {
    return true;
}  // POSIX renames over open files

bool KeepCopy(const std::string& path, const std::string& copy) {
    if (::link(path.c_str(), copy.c_str()) == 0) return true;
    // File systems without hard links: copy the bytes.
    auto in = File::OpenRead(path);
    if (!in) return false;
    // If link failed because the copy exists, this fails as well, and the existing file is neither
    // overwritten nor removed.
    auto out = File::CreateNew(copy);
    if (!out) return false;
    std::uint8_t buf[1 << 16];
    std::uint64_t off = 0;
    for (;;) {
        std::int64_t got = in->ReadAt(off, buf, sizeof buf);
        if (got < 0 || (got > 0 && !out->Write(buf, static_cast<std::size_t>(got)))) {
            out.reset();
            RemoveFile(copy);
            return false;
        }
        if (got == 0) break;
        off += static_cast<std::uint64_t>(got);
    }
    // A write error may show up only here, so a copy not known to be complete is removed.
    if (!out->Flush() || !out->Close()) {
        RemoveFile(copy);
        return false;
    }
    return true;
}

std::string TemporaryNameBeside(const std::string& path, const char* tag) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        char suffix[64];
        // The counter fills the low 16 bits and the time the high 16: count 3 at time 0x65A41234
        // with pid 31 and tag "new" turns a.zip into a.zip.new1f-65a40003.tmp.
        std::snprintf(suffix, sizeof suffix, ".%s%x-%x.tmp", tag, static_cast<unsigned>(::getpid()),
                      counter.fetch_add(1) ^ static_cast<unsigned>(std::time(nullptr) & 0xFFFF0000u));
        std::string name = path + suffix;
        if (Kind(name) == PathKind::Missing) return name;
    }
}

bool LocalTimeToUtc(int year, int month, int day, int hour, int minute, int second, std::int64_t& utc) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 leaves it to mktime to find out whether daylight saving time applied on that date.
    t.tm_isdst = -1;
    time_t v = ::mktime(&t);
    if (v == static_cast<time_t>(-1)) return false;
    utc = static_cast<std::int64_t>(v);
    return true;
}

char Separator() {
    return '/';
}

bool NativeName(const std::string& name, bool /*utf8*/, std::string& out) {
    out = name;
    return true;
}

}  // namespace vkzip::fileio
