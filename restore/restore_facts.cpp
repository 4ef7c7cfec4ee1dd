/*
 * Gathers the facts for the restore warning from an archive's directory and from the data folder
 * on disk. RestoreChangesText runs the whole path: ArchiveDataFacts and FolderFacts build two
 * lists in one form, with names relative to the data folder, backslashes and UTC seconds; these
 * are compared and put into words. A blank result means there is nothing to say.
 */
#include "restore/restore_facts.h"

#include <windows.h>

#include <cstdio>

#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/wide.h"
#include "zip/files.h"
#include "zip/format.h"
#include "zip/reader.h"

namespace vk {

namespace {

constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

std::int64_t UnixSeconds(const FILETIME& utc) {
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32; the
    // low half is unsigned and brings no sign bits into the result.
    const std::int64_t t = (static_cast<std::int64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    return (t - kUnixEpochIn100ns) / 10000000;
}

// A DOS date and time on the local clock, in seconds since 1970 (UTC), with the offset in force at that
// moment (the file seam's conversion: a member of the other season is not an hour off).
std::int64_t FromDosLocal(std::uint16_t date, std::uint16_t time) {
    std::int64_t utc = 0;
    // The time goes before the date in the braces, the reverse of the parameters. A moment that
    // cannot be converted becomes 0, the start of 1970.
    return vkzip::files::LocalTimeToUtc(vkzip::format::FromDosDateTime({time, date}), utc) ? utc : 0;
}

void Walk(const std::wstring& folder, const std::string& prefix, std::vector<FileFacts>& out) {
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    // A folder that is missing or cannot be listed adds no files and raises no error.
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::string rel = prefix + win::Utf8(name);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A linked folder is not entered: a junction to a folder above would make the
            // recursion endless.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                Walk(folder + name + L"\\", rel + "\\", out);
            continue;
        }
        out.push_back({rel, (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow,
                       UnixSeconds(fd.ftLastWriteTime)});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

// "today at 14:02", "yesterday at 09:15", else "on 28/12/2026 at 18:00".
std::string When(std::int64_t unixSeconds) {
    // The reverse of UnixSeconds, back to 100-nanosecond units.
    const std::int64_t t = unixSeconds * 10000000 + kUnixEpochIn100ns;
    FILETIME utc{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}, lft{};
    SYSTEMTIME st{}, now{};
    if (!FileTimeToLocalFileTime(&utc, &lft) || !FileTimeToSystemTime(&lft, &st)) return "at an unknown time";
    GetLocalTime(&now);
    // Numbers the calendar day by clearing the clock time and dividing by the units in a day.
    // 23:59 and 00:01 the next morning are thus one day apart, though two minutes lie between
    // them.
    auto day = [](const SYSTEMTIME& s) {
        FILETIME f{};
        SYSTEMTIME d = s;
        d.wHour = d.wMinute = d.wSecond = d.wMilliseconds = 0;
        SystemTimeToFileTime(&d, &f);
        return ((static_cast<std::int64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 864000000000LL;
    };
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u", st.wHour, st.wMinute);
    const std::int64_t ago = day(now) - day(st);
    // A date in the future gives a negative number and falls through to the full date.
    if (ago == 0) return std::string("today at ") + clock;
    if (ago == 1) return std::string("yesterday at ") + clock;
    char date[32];
    std::snprintf(date, sizeof date, "on %02u/%02u/%04u at ", st.wDay, st.wMonth, st.wYear);
    return date + std::string(clock);
}

}  // namespace

bool ArchiveDataFacts(const std::string& path, std::vector<FileFacts>& members) {
    vkzip::ZipReader reader;
    if (reader.Open(path) < 0) return false;
    for (const vkzip::ZipEntry& e : reader.Entries()) {
        // Keeps files under "DATA/" in either case; a name of five characters or fewer has nothing
        // after the folder.
        if (e.folder || e.name.size() <= 5 || !EqualsNoCase(e.name.substr(0, 5), "DATA/")) continue;
        // "DATA/sub/a.tps" becomes "sub\a.tps", the form Walk gives, or the names would not match.
        std::string rel = e.name.substr(5);
        for (char& c : rel)
            if (c == '/') c = '\\';
        members.push_back(
            {rel, e.uncompressedSize, e.hasUtcTime ? e.modifiedUtc : FromDosLocal(e.dosDate, e.dosTime)});
    }
    return true;
}

std::vector<FileFacts> FolderFacts(const std::string& folder) {
    std::vector<FileFacts> out;
    Walk(win::Wide(AddBackslash(folder)), {}, out);
    return out;
}

std::string RestoreChangesText(const std::string& archivePath, const std::string& dataFolder) {
    // A blank data folder would be the root of the current drive: nothing to compare.
    if (Clip(dataFolder).empty()) return {};
    std::vector<FileFacts> members;
    if (!ArchiveDataFacts(archivePath, members)) return {};
    const RestoreChanges changes =
        CompareWithDataFolder(members, FolderFacts(dataFolder), vkzip::files::FoldName);
    // Without a later change newestModified is still 0, which would read as a date in 1970, so no
    // time is worded.
    return ChangesText(changes, changes.changedAfter ? When(changes.newestModified) : std::string());
}

}  // namespace vk
