// Text at the edge of Win32: the program carries text as UTF-8 and hands it to the wide ("W") calls.
// Text that is not valid UTF-8 is taken in the ANSI code page, so that text which still comes from an
// ANSI source (a zip call, a test helper) keeps working. The conversion itself is the one the zip
// library uses too (base/win32/wide.h).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "base/win32/wide.h"

namespace vk::win {

inline std::wstring Wide(std::string_view text) {
    return base::win::Wide(text);
}

inline std::string Utf8(std::wstring_view wide) {
    return base::win::Utf8(wide);
}

// A path for the wide file calls: '/' as '\', and a full path in its long form ("\\?\C:\..."), so
// that it may pass 260 characters.
inline std::wstring WidePath(std::string_view path) {
    return base::win::WidePath(path);
}

// For the calls whose text is in the ANSI code page. False when a character has no form there (no
// best-fit replacement: it could turn a harmless character into a path separator).
inline bool ToAnsi(std::string_view text, std::string& ansi) {
    ansi.clear();
    const std::wstring wide = Wide(text);
    if (wide.empty()) return text.empty();
    BOOL lost = FALSE;
    const int size = static_cast<int>(wide.size());
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return false;
    ansi.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), n, nullptr, &lost);
    return !lost;
}

// Text of an ANSI call (a zip call's result) as UTF-8.
inline std::string FromAnsi(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int size = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
    if (n <= 0) return std::string(ansi);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), n);
    return Utf8(wide);
}

}  // namespace vk::win

namespace vk::win {

// For showing text through an ANSI call: a character the code page lacks becomes '?'.
inline std::string ShownAnsi(std::string_view text) {
    const std::wstring wide = Wide(text);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr);
    if (n <= 0) return std::string(text);
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), n, "?", nullptr);
    return ansi;
}

}  // namespace vk::win
