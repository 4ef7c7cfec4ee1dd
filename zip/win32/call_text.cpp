// The call-set texts are in the ANSI code page.
#include "zip/call_text.h"

#include <windows.h>

namespace vkzip {

namespace {

// Goes through UTF-16, because Windows converts only between a code page and wide text. Each of
// the two steps first asks for the length with a null buffer, then fills one of that size. Empty
// text returns early, since the call refuses length 0; failed conversions return the input
// unchanged.
std::string Convert(std::string_view text, UINT from, UINT to) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::string(text);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
    int m = WideCharToMultiByte(to, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0) return std::string(text);
    std::string out(static_cast<std::size_t>(m), '\0');
    WideCharToMultiByte(to, 0, w.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

}  // namespace

std::string CallTextToUtf8(std::string_view text) {
    return Convert(text, CP_ACP, CP_UTF8);
}

std::string Utf8ToCallText(std::string_view utf8) {
    return Convert(utf8, CP_UTF8, CP_ACP);
}

}  // namespace vkzip
