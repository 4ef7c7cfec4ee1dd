// Text and paths at the edge of Win32, for the runtime and the zip library alike: the program carries
// text as UTF-8 and hands it to the wide ("W") calls. Header only; Windows builds only.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace vk::base::win {

// UTF-8 as UTF-16. Text that is not valid UTF-8 is taken in the ANSI code page, so that text which
// still comes from an ANSI source (a zip call, a test helper) keeps naming what it named; valid UTF-8
// never goes through the code page.
inline std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    for (UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
        if (n <= 0) continue;
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(page, flags, text.data(), size, wide.data(), n);
        return wide;
    }
    return {};
}

inline std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

// The long form of a full path for the file calls, which then pass 260 characters (folders 248):
// "C:\a\b" becomes "\\?\C:\a\b" and "\\server\share\a" "\\?\UNC\server\share\a". The long form is
// taken as it stands, so the path is made full first, as the file calls would have made it
// (GetFullPathNameW: separators, "." and "..", a trailing dot or blank of the last name). A device
// ("\\.\..", "NUL"), a path already in a long form and a path that cannot be made full stay as they
// are; so does the empty path.
inline std::wstring LongForm(const std::wstring& path) {
    if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
    DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return path;
    full.resize(got);
    const bool drive = full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
    const bool unc = full.rfind(L"\\\\", 0) == 0 && full.rfind(L"\\\\.\\", 0) != 0 &&
                     full.rfind(L"\\\\?\\", 0) != 0 && full.size() > 2;
    if (drive) return L"\\\\?\\" + full;
    if (unc) return L"\\\\?\\UNC\\" + full.substr(2);
    return path;  // a device, or a form the long prefix does not take
}

// A UTF-8 path ('/' or '\' between names) for the wide file calls, in its long form.
inline std::wstring WidePath(std::string_view utf8) {
    std::wstring w = Wide(utf8);
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return LongForm(w);
}

}  // namespace vk::base::win
