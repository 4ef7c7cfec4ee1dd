/*
 * Carries out the file operations of write_io.h with Win32 calls. Each path passes through Wide,
 * which turns UTF-8 into UTF-16 with backslashes, and listed names come back through Utf8.
 * OpenRead and CreateNew return objects that own their handle. Transfers are cut into pieces that
 * fit a DWORD and repeated until done. Write follows the handle's file pointer, so WriteAt has to
 * put that pointer back.
 */
#include <windows.h>

#include "zip/result.h"
#include "zip/write_io.h"

namespace vkzip::io {

namespace {

// The first call measures, the second converts. The length is passed explicitly, so `n` counts no
// terminator. Empty text returns early because the API rejects a length of zero.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    // ListFiles relies on this when it looks for a closing backslash.
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

// With length -1 the count includes the terminator: "ab" gives n = 3 and a string of 2, whose own
// end position takes the terminating zero. A count of 0 is a failure and 1 an empty name; both
// give an empty string.
std::string Utf8(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

int WriteError(DWORD e) {
    return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? VKZ_ERR_DISK_FULL : VKZ_ERR_WRITE;
}

// FILETIME counts units of 100 ns from 1601, so dividing by 10,000,000 gives seconds, and the
// subtraction moves the start to 1970. The cast comes before the subtraction so that earlier times
// turn negative instead of wrapping.
std::int64_t UnixFromFileTime(const FILETIME& ft) {
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL) - 11644473600LL;
}

class WinIn final : public InFile {
  public:
    explicit WinIn(HANDLE h) : h_(h) {}
    ~WinIn() override { CloseHandle(h_); }
    WinIn(const WinIn&) = delete;
    WinIn& operator=(const WinIn&) = delete;
    // The OVERLAPPED structure only supplies the offset here; the handle is synchronous, so
    // ReadFile returns when the data is there. Each piece gives its own position, so the handle's
    // file pointer does not matter.
    bool ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
        got = 0;
        auto* p = static_cast<char*>(data);
        while (got < n) {
            OVERLAPPED ov{};
            std::uint64_t at = offset + got;
            ov.Offset = static_cast<DWORD>(at);
            ov.OffsetHigh = static_cast<DWORD>(at >> 32);
            // ReadFile takes a 32-bit count, so a piece is at most 16 MiB: a request for 40 MiB
            // runs as 16, 16 and 8.
            DWORD want = n - got > 0x1000000 ? 0x1000000 : static_cast<DWORD>(n - got);
            DWORD r = 0;
            if (!ReadFile(h_, p + got, want, &r, &ov)) {
                // With an explicit offset, reading at the end of the file fails with this code
                // instead of returning zero bytes; it is still a normal end.
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                return false;
            }
            if (r == 0) break;
            got += r;
        }
        return true;
    }
    bool Info(FileInfo& info) override {
        BY_HANDLE_FILE_INFORMATION fi;
        if (!GetFileInformationByHandle(h_, &fi)) return false;
        info.size = (static_cast<std::uint64_t>(fi.nFileSizeHigh) << 32) | fi.nFileSizeLow;
        info.mtime = UnixFromFileTime(fi.ftLastWriteTime);
        return true;
    }

  private:
    HANDLE h_;
};

class WinOut final : public OutFile {
  public:
    explicit WinOut(HANDLE h) : h_(h) {}
    ~WinOut() override {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    WinOut(const WinOut&) = delete;
    WinOut& operator=(const WinOut&) = delete;
    int Write(const void* data, std::size_t n) override {
        auto* p = static_cast<const char*>(data);
        while (n > 0) {
            DWORD want = n > 0x1000000 ? 0x1000000 : static_cast<DWORD>(n);
            DWORD w = 0;
            if (!WriteFile(h_, p, want, &w, nullptr)) return WriteError(GetLastError());
            if (w == 0) return VKZ_ERR_DISK_FULL;
            p += w;
            n -= w;
        }
        return VKZ_OK;
    }
    // Saves the file pointer, writes at `offset` and puts the pointer back, so the next Write
    // continues at the old place. It must not overlap another write on the same object, as both
    // use the one pointer.
    int WriteAt(std::uint64_t offset, const void* data, std::size_t n) override {
        LARGE_INTEGER cur{}, zero{}, at{};
        if (!SetFilePointerEx(h_, zero, &cur, FILE_CURRENT)) return VKZ_ERR_WRITE;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN)) return VKZ_ERR_WRITE;
        int r = Write(data, n);
        // The pointer is restored even after a failed write, whose error is then the one kept.
        if (!SetFilePointerEx(h_, cur, nullptr, FILE_BEGIN) && r == VKZ_OK) r = VKZ_ERR_WRITE;
        return r;
    }
    int Flush() override { return FlushFileBuffers(h_) ? VKZ_OK : WriteError(GetLastError()); }
    // Marks the object as closed first, so the destructor does not close the handle a second time.
    int Close() override {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return CloseHandle(h) ? VKZ_OK : VKZ_ERR_WRITE;
    }

  private:
    HANDLE h_;
};

}  // namespace

std::unique_ptr<InFile> OpenRead(const std::string& path, int& result) {
    // Sharing also covers deletion, so other programs can rename or delete the file while it is
    // open here.
    HANDLE h =
        CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        result = VKZ_ERR_OPEN_SOURCE;
        return nullptr;
    }
    result = VKZ_OK;
    return std::make_unique<WinIn>(h);
}

std::unique_ptr<OutFile> CreateNew(const std::string& path, int& result) {
    // Shared for reading: the writer checks members while it goes on writing.
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        result = e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL ? VKZ_ERR_DISK_FULL : VKZ_ERR_CREATE;
        return nullptr;
    }
    result = VKZ_OK;
    return std::make_unique<WinOut>(h);
}

bool ListFiles(const std::string& folder, std::vector<std::string>& names) {
    std::wstring pattern = Wide(folder);
    // "docs" becomes "docs\*" and an empty folder just "*". After "C:" no backslash is added,
    // since that would turn the drive's current folder into its root.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
    pattern += L"*";
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    // Nothing found counts as an empty listing; other errors, such as a missing folder, return
    // false.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        // This drops "." and ".." too, as both are folders. In a do-while loop `continue` jumps to
        // the condition, so the search still advances.
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
        names.push_back(Utf8(fd.cFileName));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    DWORD a = GetFileAttributesW(path.empty() ? L"." : Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Remove(const std::string& path) {
    return DeleteFileW(Wide(path).c_str()) != 0;
}

// Write-through makes the call return only once the move is on disk. Copying is not allowed by the
// flags, so a move to another volume fails.
int RenameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) ? VKZ_OK
                                                                                     : VKZ_ERR_RENAME;
}

// Each round clears the lowest set bit, so the loop runs once per processor: mask 1011 goes to
// 1010, 1000, 0 and gives 3.
unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned n = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++n;
    return n ? n : 1u;
}

// The reverse of UnixFromFileTime, then shifted to local time. SYSTEMTIME already has full years
// and months from 1, so nothing is added.
bool ToLocalTime(std::int64_t unixTime, LocalTime& out) {
    ULARGE_INTEGER u;
    u.QuadPart = static_cast<ULONGLONG>((unixTime + 11644473600LL) * 10000000LL);
    FILETIME ft{u.LowPart, u.HighPart}, local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return false;
    out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return true;
}

}  // namespace vkzip::io
