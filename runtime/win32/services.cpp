#include "runtime/win32/services.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "base/secret.h"
#include "base/win32/held_retry.h"
#include "runtime/datetime.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/wide.h"

namespace vk {
namespace {

using base::win::RetryWhileHeld;
using win::Utf8;
using win::Wide;
using win::WidePath;

// ---- command line ----

std::optional<std::string>& CommandLineOverride() {
    // While this holds no value, the real command line of the process is used.
    static std::optional<std::string> text;
    return text;
}

// Splits a command line into blank-separated words. A double quote starts or ends a quoted stretch
// (the quote itself is dropped), so both Password="a b" and "Password=a b" give Password=a b; two
// quotes inside a quoted stretch stand for one quote character. Backslashes are ordinary characters.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    // For example, A="x ""y"" z" B gives the two words A=x "y" z and B. A quote that is never
    // closed runs to the end of the line, and a lone pair of quotes gives an empty word.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                // Doubling counts only inside a quoted stretch; outside, the first quote opens a
                // stretch and the second closes it.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The process's command line after the program's own name (quoted or up to the first blank).
std::string ProcessParameters() {
    // The blanks after the program name stay in the result, since Words skips them. If the opening
    // quote has no partner, the whole line counts as the name and no parameters are left.
    const std::string text = Utf8(GetCommandLineW());
    std::string_view line = text;
    std::size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    return std::string(line.substr(i));
}

// ---- listings ----

std::int32_t SizeOf(DWORD high, DWORD low) {
    // The two halves are joined before the comparison: high 1 and low 1073741824 make 5368709120,
    // which is listed as 2147483647.
    const unsigned long long size = (static_cast<unsigned long long>(high) << 32) | low;
    // The record holds a signed 32-bit size: larger files show the largest value it can hold.
    return size > static_cast<unsigned long long>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
}

// Both results are 0 when the file time can't be converted. The time's last part is in hundredths,
// so 987 milliseconds count as 98.
void LocalDateTime(const FILETIME& ft, std::int32_t& date, std::int32_t& time) {
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    date = 0;
    time = 0;
    if (!FileTimeToSystemTime(&ft, &utc)) return;
    // Converted with the rules of the file's own date (summer time as it was then), as Explorer shows it.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    date = DateFromYmd(local.wYear, local.wMonth, local.wDay);
    time = TimeFromHms(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10);
}

// The separator stays on the folder, so a name can be appended directly: "C:\data\a.tps" gives
// "C:\data\" and "C:a.tps" gives "C:". A bare name gives an empty folder, which leaves a name
// built on it relative to the current folder.
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/:");
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

// The other half of FolderOf: the two results joined give the path again. A path that ends in a
// separator has an empty name.
std::string NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/:");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// ---- copying ----

// A name for the temporary file that does not exist yet, in `folder` (ending in '\' or empty).
std::string TempNameIn(const std::string& folder) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = folder + "~vk" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(GetTickCount()) + "_" + std::to_string(++counter) + ".tmp";
        if (GetFileAttributesW(WidePath(name).c_str()) == INVALID_FILE_ATTRIBUTES) return name;
    }
    return {};
}

std::string Clipped(std::string_view s) {
    return Clip(s);
}

bool EndsWithSeparator(std::string_view s) {
    return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str());
}

}  // namespace

// ---- command line ----

void SetCommandLineForTest(std::string_view commandLine) {
    // An empty text ends the override and brings the process's own parameters back, so a test
    // can't use it to stand for a command line without parameters.
    if (commandLine.empty()) {
        CommandLineOverride().reset();
    } else {
        CommandLineOverride() = std::string(commandLine);
    }
}

std::string CommandLineParameters() {
    return CommandLineOverride() ? *CommandLineOverride() : ProcessParameters();
}

// Returns the value of the first word whose part before the first '=' matches the name without
// regard to case; Key=a=b gives "a=b". An empty answer can mean that the word is absent, has no
// '=' or has nothing after it. HasCommand tells these apart from a missing word.
std::string Command(std::string_view name) {
    const std::string wanted = Clip(name);
    if (wanted.empty()) return {};
    // The words may hold the password: every copy made here is wiped before it is freed.
    std::string line = CommandLineParameters();
    std::vector<std::string> words = Words(line);
    base::Wipe(line);
    std::string value;
    for (const std::string& word : words) {
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        if (EqualsNoCase(Clip(std::string_view(word).substr(0, eq)), wanted)) {
            value = word.substr(eq + 1);
            break;
        }
    }
    // The result is a copy of its own, so wiping the words leaves it intact.
    for (std::string& word : words) base::Wipe(word);
    return value;
}

bool HasCommand(std::string_view name) {
    const std::string wanted = Clip(name);
    if (wanted.empty()) return false;
    std::string line = CommandLineParameters();
    std::vector<std::string> words = Words(line);
    base::Wipe(line);
    bool found = false;
    for (const std::string& word : words) {
        // A word without '=' leaves eq at npos, and substr then takes the whole word. Both a bare
        // switch and a name=value pair are found this way, whereas Command skips the bare one.
        const std::size_t eq = word.find('=');
        if (EqualsNoCase(Clip(std::string_view(word).substr(0, eq)), wanted)) found = true;
    }
    for (std::string& word : words) base::Wipe(word);
    return found;
}

std::string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A return equal to the buffer's size means the path was cut, so the buffer doubles, from
        // 260 to 520 and on, until there is room to spare.
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    return LongPath(Utf8(buf));
}

// ---- profiles ----

std::string GetIni(std::string_view section, std::string_view key, std::string_view def,
                   std::string_view file) {
    const std::wstring s = Wide(section), k = Wide(key), d = Wide(def), f = Wide(file);
    std::wstring buf(512, L'\0');
    for (;;) {
        const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buf.data(),
                                                 static_cast<DWORD>(buf.size()), f.c_str());
        // n == size - 1 means the value may have been cut: read again with more room.
        if (n + 1 < buf.size() || buf.size() >= (1u << 20)) {
            buf.resize(n);
            return Utf8(buf);
        }
        // The buffer grows from 512 to 2048, 8192 and so on. Once it holds 2097152 characters,
        // past the limit of 1048576, the value is returned as read, so the loop ends even for an
        // overlong value.
        buf.resize(buf.size() * 4);
    }
}

bool PutIni(std::string_view section, std::string_view key, std::string_view value, std::string_view file) {
    const std::wstring s = Wide(section), k = Wide(key), v = Wide(value), f = Wide(file);
    CreateUnicodeIniFile(file);
    return WritePrivateProfileStringW(s.c_str(), k.c_str(), v.c_str(), f.c_str()) != FALSE;
}

std::string IniFilePath(std::string_view file) {
    const std::string f = Clipped(file);
    const bool full = (f.size() >= 3 && f[1] == ':' && (f[2] == '\\' || f[2] == '/')) ||
                      (f.size() >= 2 && (f[0] == '\\' || f[0] == '/') && (f[1] == '\\' || f[1] == '/'));
    if (full || f.empty()) return f;
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return f;
    return AddBackslash(Utf8(std::wstring_view(windows, n))) + f;
}

IniEncoding IniFileEncoding(std::string_view file) {
    win::UniqueHandle h(CreateFileW(WidePath(IniFilePath(file)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return GetLastError() == ERROR_FILE_NOT_FOUND ? IniEncoding::Missing : IniEncoding::Unreadable;
    unsigned char head[3] = {};
    DWORD got = 0;
    if (!ReadFile(h.Get(), head, sizeof head, &got, nullptr)) return IniEncoding::Unreadable;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xFE) return IniEncoding::Utf16;
    if (got == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return IniEncoding::Utf8Mark;
    return IniEncoding::Plain;
}

bool CreateUnicodeIniFile(std::string_view file) {
    // Made new only: an existing file keeps its own encoding (the profile calls keep it too).
    win::UniqueHandle h(CreateFileW(WidePath(IniFilePath(file)).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return false;
    static const unsigned char kMark[2] = {0xFF, 0xFE};
    DWORD wrote = 0;
    return WriteFile(h.Get(), kMark, sizeof kMark, &wrote, nullptr) && wrote == sizeof kMark;
}

// ---- environment ----

std::string GetEnv(std::string_view name) {
    const std::wstring n = Wide(name);
    // The first call counts the terminating zero and the second does not, so the resize below cuts
    // it off.
    DWORD size = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(n.c_str(), value.data(), size);
    value.resize(size);
    return Utf8(value);
}

bool SetEnv(std::string_view name, std::string_view value) {
    const std::wstring n = Wide(name), v = Wide(value);
    // A null value removes the variable, so setting an empty text is the same as deleting it.
    return SetEnvironmentVariableW(n.c_str(), v.empty() ? nullptr : v.c_str()) != FALSE;
}

// ---- files and folders ----

void Directory(std::vector<FFRecord>& list, std::string_view pattern, std::uint8_t attribMask) {
    const std::string p = Clipped(pattern);
    if (p.empty()) return;
    const std::string namePattern = NameOf(p);
    const bool hasWildcard = namePattern.find_first_of("*?") != std::string::npos;
    const std::wstring wideNamePattern = Wide(namePattern);
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW(WidePath(p).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const bool folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder) {
            if ((attribMask & ff_DIRECTORY) == 0) continue;
            if (std::wstring_view(fd.cFileName) == L"." || std::wstring_view(fd.cFileName) == L"..") continue;
        }
        // Windows also matches a wildcard against the 8.3 name, so "*.tps" would bring "jobs.tpsold"
        // (short name JOBS~1.TPS); only names whose long form matches are listed.
        if (hasWildcard && !PathMatchSpecW(fd.cFileName, wideNamePattern.c_str())) continue;
        // Hidden and system files are listed like any other file: a backup must not skip a data file
        // because of its attributes.
        FFRecord r;
        // Names are carried as UTF-8, so one outside the ANSI code page keeps its own name.
        r.FILENAME = Cut(Utf8(fd.cFileName), 256);
        r.FILESHORTNAME =
            Cut(Utf8(fd.cAlternateFileName[0] != L'\0' ? fd.cAlternateFileName : fd.cFileName), 13);
        LocalDateTime(fd.ftLastWriteTime, r.FILEDATE, r.FILETIME);
        r.FILESIZE = folder ? 0 : SizeOf(fd.nFileSizeHigh, fd.nFileSizeLow);
        r.FILEATTRIB = static_cast<std::uint8_t>(
            fd.dwFileAttributes & (ff_READONLY | ff_HIDDEN | ff_SYSTEM | ff_DIRECTORY | ff_ARCHIVE));
        list.push_back(std::move(r));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

bool CopyFileTo(std::string_view source, std::string_view target) {
    const std::string src = Clipped(source);
    std::string dst = Clipped(target);
    if (src.empty() || dst.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    DWORD targetAttrib = Attributes(dst);
    if (EndsWithSeparator(dst) ||
        (targetAttrib != INVALID_FILE_ATTRIBUTES && (targetAttrib & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        if (!EndsWithSeparator(dst)) dst += '\\';
        dst += NameOf(src);
        targetAttrib = Attributes(dst);
    }

    // Full sharing: the companion application may hold its files open (even for writing) while we copy.
    win::UniqueHandle in(CreateFileW(WidePath(src).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in) return false;
    FILETIME created{}, accessed{}, written{};
    GetFileTime(in.Get(), &created, &accessed, &written);

    // A new target is written under its own name and removed again when the copy fails. An existing
    // one is replaced only by a finished copy: that is written under a temporary name and renamed.
    // Copies are not flushed: they are working copies (the staged files), and what must reach the disk
    // is made from them and flushed by whoever makes it.
    std::string outName = dst;
    win::UniqueHandle out;
    if (targetAttrib == INVALID_FILE_ATTRIBUTES) {
        out.Reset(CreateFileW(WidePath(dst).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!out && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    if (!out) {
        outName = TempNameIn(FolderOf(dst));
        if (outName.empty()) {
            SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
        out.Reset(CreateFileW(WidePath(outName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!out) return false;
    }

    DWORD error = ERROR_SUCCESS;
    // Sized to the file (up to 1 MB) so that copying many small files does not clear megabytes each time.
    LARGE_INTEGER sourceSize{};
    GetFileSizeEx(in.Get(), &sourceSize);
    const std::size_t bufferSize = static_cast<std::size_t>(
        std::clamp<LONGLONG>(sourceSize.QuadPart + 1, LONGLONG{64} << 10, LONGLONG{1} << 20));
    std::vector<char> buffer(bufferSize);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0) break;
        DWORD put = 0;
        if (!WriteFile(out.Get(), buffer.data(), got, &put, nullptr) || put != got) {
            error = put != got && GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT : GetLastError();
            break;
        }
    }
    if (error == ERROR_SUCCESS) SetFileTime(out.Get(), &created, &accessed, &written);
    // A write the system could only report on closing fails the copy too.
    if (!CloseHandle(out.Release()) && error == ERROR_SUCCESS) error = GetLastError();
    in.Reset();
    // A scanner may open the new file, or hold the target, for a moment: the move waits for it.
    if (error == ERROR_SUCCESS && outName != dst) {
        const std::wstring from = WidePath(outName), to = WidePath(dst);
        if (!RetryWhileHeld([&] { return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING); }))
            error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        const std::wstring gone = WidePath(outName);
        RetryWhileHeld([&] { return DeleteFileW(gone.c_str()); });
        SetLastError(error);
        return false;
    }
    return true;
}

bool RemoveFile(std::string_view path) {
    const std::string p = Clipped(path);
    if (p.empty()) return false;
    const std::wstring w = WidePath(p);
    // Held by a scanner for a moment, or its deletion already pending: tried again for a while. A name
    // that went meanwhile was removed by the pending deletion.
    bool first = true;
    const BOOL removed = RetryWhileHeld([&] {
        if (DeleteFileW(w.c_str())) return TRUE;
        const DWORD error = GetLastError();
        if (!first && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) return TRUE;
        first = false;
        SetLastError(error);
        return FALSE;
    });
    if (!removed) return false;
    // Deleted while another program still holds it open, the name stays, "delete pending", until the
    // last holder lets go; the caller may list the folder or make the name anew, so it waits for that.
    (void)RetryWhileHeld([&] {
        if (GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_ACCESS_DENIED)
            return TRUE;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    });
    return true;
}

bool Exists(std::string_view path) {
    const std::string p = Clipped(path);
    // Folders count as existing too; IsFolder tells them from files.
    return !p.empty() && Attributes(p) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(std::string_view path) {
    const std::string p = Clipped(path);
    const DWORD a = p.empty() ? INVALID_FILE_ATTRIBUTES : Attributes(p);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolder(std::string_view path) {
    const std::string p = Clipped(path);
    return !p.empty() && CreateDirectoryW(WidePath(p).c_str(), nullptr) != FALSE;
}

bool HeldOpen(std::string_view path) {
    const std::string p = Clipped(path);
    if (p.empty()) return false;
    // An open without sharing fails with a sharing violation while any other handle is open on it.
    HANDLE h = CreateFileW(WidePath(p).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool SetPath(std::string_view folder) {
    const std::string p = Clipped(folder);
    return !p.empty() && SetCurrentDirectoryW(Wide(p).c_str()) != FALSE;
}

std::string Path() {
    // With no buffer the call returns the length including the terminating zero; the second call
    // returns it without, which gives the final size.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring wide(n, L'\0');
    n = GetCurrentDirectoryW(n, wide.data());
    wide.resize(n);
    std::string buf = Utf8(wide);
    // "C:\" keeps its backslash; any other folder is given without one.
    if (buf.size() > 3 && EndsWithSeparator(buf)) buf.pop_back();
    return buf;
}

// An empty path stands for the current folder. If Windows can't expand the path, for instance
// because the file does not exist, it comes back in its short or given form, so callers get no
// separate sign of failure.
std::string LongPath(std::string_view path) {
    const std::string p = path.empty() ? Path() : Clipped(path);
    const std::wstring w = Wide(p);
    DWORD n = GetLongPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) return p;
    std::wstring buf(n, L'\0');
    n = GetLongPathNameW(w.c_str(), buf.data(), n);
    // A result that does not fit means the path changed between the two calls; the unexpanded path
    // is then returned.
    if (n == 0 || n >= buf.size()) return p;
    buf.resize(n);
    return Utf8(buf);
}

// Works like LongPath in the other direction, with the same fallback to the path as given.
std::string ShortPath(std::string_view path) {
    const std::string p = path.empty() ? Path() : Clipped(path);
    const std::wstring w = Wide(p);
    DWORD n = GetShortPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) return p;
    std::wstring buf(n, L'\0');
    n = GetShortPathNameW(w.c_str(), buf.data(), n);
    if (n == 0 || n >= buf.size()) return p;
    buf.resize(n);
    return Utf8(buf);
}

std::string SystemErrorText(unsigned long code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result;
    if (n != 0 && text != nullptr) result.assign(text, n);
    // FormatMessageA allocated this buffer itself, so it must be freed with LocalFree once the
    // text is copied.
    if (text != nullptr) LocalFree(text);
    // System texts end in a full stop and a line break, so "Access is denied." becomes "Access is
    // denied" and can be put inside a longer message. A code without a text gives "Error " and its
    // number.
    while (!result.empty() &&
           (result.back() == '\r' || result.back() == '\n' || result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    if (result.empty()) result = "Error " + std::to_string(code);
    return result;
}

// ---- program control ----

std::int32_t Today() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return DateFromYmd(st.wYear, st.wMonth, st.wDay);
}

std::int32_t Clock() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return TimeFromHms(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10);
}

// Takes date and time from one reading of the clock. Calling Today and then Clock around midnight
// could pair the old date with a time just after 0:00, almost a full day off.
void Now(std::int32_t& date, std::int32_t& time) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    date = DateFromYmd(st.wYear, st.wMonth, st.wDay);
    time = TimeFromHms(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10);
}

}  // namespace vk
