/*
 * Carries out the same operations with the Win32 ANSI calls, so NativeName must first turn member
 * names into the ANSI code page. A Win32File owns one handle; reads name their own offset, while
 * writes go on from the handle's position. For a replacement, the new file is flushed and closed
 * first, and ReplaceWith then writes the rename through, which leaves SyncFolder nothing to do.
 * File times count 100-nanosecond ticks from 1601 and are converted to and from seconds since
 * 1970.
 */
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "zip/fileio.h"

namespace vkzip::fileio {
namespace {

class Win32File final : public File {
  public:
    explicit Win32File(HANDLE h) : h_(h) {}
    ~Win32File() override {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    std::uint64_t Size() override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(h_, &size)) return 0;
        return static_cast<std::uint64_t>(size.QuadPart);
    }
    std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) override {
        std::size_t done = 0;
        auto* p = static_cast<char*>(buf);
        while (done < n) {
            OVERLAPPED ov{};
            std::uint64_t at = offset + done;
            // The 64-bit offset goes in as two halves: 0x100000010 becomes Offset 0x10 and
            // OffsetHigh 1.
            ov.Offset = static_cast<DWORD>(at);
            ov.OffsetHigh = static_cast<DWORD>(at >> 32);
            DWORD want = static_cast<DWORD>(n - done > 0x40000000u ? 0x40000000u : n - done);
            DWORD got = 0;
            if (!ReadFile(h_, p + done, want, &got, &ov)) {
                // With an offset given, a read that starts at the end of the file fails with this
                // error, which is a normal end here.
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                return -1;
            }
            if (got == 0) break;
            done += got;
        }
        return static_cast<std::int64_t>(done);
    }
    bool Write(const void* buf, std::size_t n) override {
        const char* p = static_cast<const char*>(buf);
        while (n > 0) {
            // A DWORD cannot hold every size_t, so one call takes at most 1 GiB and the loop sends
            // the rest.
            DWORD want = static_cast<DWORD>(n > 0x40000000u ? 0x40000000u : n);
            DWORD put = 0;
            if (!WriteFile(h_, p, want, &put, nullptr) || put == 0) {
                DWORD e = GetLastError();
                diskFull_ = e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL;
                return false;
            }
            p += put;
            n -= put;
        }
        return true;
    }
    bool DiskFull() const override { return diskFull_; }
    bool SetModified(std::int64_t utcSeconds) override {
        // 11644473600 is the number of seconds from 1601 to 1970, and a second has 10,000,000
        // ticks: second 1 gives 116444736010000000. The sum must not be negative, as it is cast to
        // unsigned.
        std::uint64_t ticks = static_cast<std::uint64_t>(utcSeconds + 11644473600LL) * 10000000ull;
        FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        return SetFileTime(h_, nullptr, nullptr, &ft) != 0;
    }
    bool Flush() override { return FlushFileBuffers(h_) != 0; }
    bool Close() override {
        if (h_ == INVALID_HANDLE_VALUE) return true;
        BOOL ok = CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok != 0;
    }

  private:
    HANDLE h_;
    bool diskFull_ = false;
};

// Converts by way of UTF-16 and succeeds only when nothing is lost: bytes that are invalid in the
// source code page fail the first step, and a character the target lacks sets usedDefault. Each
// API is called twice, first for the length and then for the data; the lengths are explicit, so no
// terminator is counted.
bool ConvertCodePage(const std::string& in, UINT from, UINT to, std::string& out) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is settled here.
    if (in.empty()) {
        out.clear();
        return true;
    }
    int wn =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
    if (wn <= 0) return false;
    std::vector<wchar_t> wide(static_cast<std::size_t>(wn));
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide.data(), wn);
    // No best-fit mapping: it could turn a harmless character into '\', '/', ':' or '.'.
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide.data(), wn, nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide.data(), wn, out.data(), n, nullptr, &usedDefault);
    return !usedDefault;
}

}  // namespace

std::unique_ptr<File> File::OpenRead(const std::string& path) {
    // Sharing only reads keeps others from opening the file for writing or deletion meanwhile; a
    // handle already open for writing makes this call fail.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<Win32File>(h);
}

std::unique_ptr<File> File::CreateNew(const std::string& path) {
    // Nothing is shared, so the file must be closed before FlushFiles or ReplaceWith can open it
    // by name.
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32File>(h);
}

PathKind Kind(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    // Comes first because a junction has the directory attribute as well and would pass for a
    // folder.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    if (a & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::File;
}

bool MakeFolder(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    return GetLastError() == ERROR_ALREADY_EXISTS && Kind(path) == PathKind::Folder;
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileA(path.c_str())) return true;
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

bool RemoveFolder(const std::string& path) {
    return RemoveDirectoryA(path.c_str()) != 0;
}

bool ReplaceWith(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool FlushFiles(const std::vector<std::string>& paths) {
    bool ok = true;
    for (const auto& p : paths) {
        // FlushFileBuffers needs a handle with write access. As writing is not shared, the open
        // fails while a writer still holds the file.
        HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE || !FlushFileBuffers(h)) ok = false;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return ok;
}

bool SyncFolder(const std::string&) {
    return true;
}

bool CanReplace(const std::string& path) {
    // An exclusive open fails while any other handle is open on the file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a sharing or lock conflict counts as held; an open that fails for another reason, such
    // as a missing file, gives true.
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_LOCK_VIOLATION;
    CloseHandle(h);
    return true;
}

bool KeepCopy(const std::string& path, const std::string& copy) {
    if (CreateHardLinkA(copy.c_str(), path.c_str(), nullptr)) return true;
    // Volumes without hard links (FAT): copy, failing when `copy` exists.
    return CopyFileA(path.c_str(), copy.c_str(), TRUE) != 0;
}

std::string TemporaryNameBeside(const std::string& path, const char* tag) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        char suffix[64];
        // The counter fills the low 16 bits and the tick count the high 16, which change about
        // every 65 seconds: count 3 at tick 0x00A51234 gives a50003.
        std::snprintf(suffix, sizeof suffix, ".%s%lx-%x.tmp", tag, GetCurrentProcessId(),
                      counter.fetch_add(1) ^ static_cast<unsigned>(GetTickCount() & 0xFFFF0000u));
        std::string name = path + suffix;
        if (Kind(name) == PathKind::Missing) return name;
    }
}

bool LocalTimeToUtc(int year, int month, int day, int hour, int minute, int second, std::int64_t& utc) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    SYSTEMTIME st;
    FILETIME ft;
    // Null stands for the time zone now set on the machine. Impossible fields, such as month 0,
    // give false.
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &st) || !SystemTimeToFileTime(&st, &ft))
        return false;
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Undoes the arithmetic of SetModified: 116444736010000000 ticks give 1. The cast to signed
    // comes before the subtraction, so times before 1970 come out negative.
    utc = static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600LL;
    return true;
}

char Separator() {
    return '\\';
}

bool NativeName(const std::string& name, bool utf8, std::string& out) {
    bool ascii = true;
    // Names of ASCII bytes only, the empty name included, pass through unchanged; others are
    // decoded and must fit the ANSI code page exactly.
    for (unsigned char c : name) ascii = ascii && c < 0x80;
    if (ascii) {
        out = name;
        return true;
    }
    return ConvertCodePage(name, utf8 ? CP_UTF8 : CP_OEMCP, CP_ACP, out);
}

}  // namespace vkzip::fileio
