// The ANSI code page of the running system.
#include "zip/code_page.h"

#include <windows.h>

#include "base/secret.h"

namespace vkzip::codepage {

namespace {

// Converts in two calls, the first only measuring. An empty result means either empty text or a
// failed conversion, so callers must tell the two apart.
std::wstring Wide(std::string_view text, UINT page, DWORD flags) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(page, flags, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(page, flags, text.data(), size, wide.data(), n);
    return wide;
}

void WipeWide(std::wstring& w) {
    // Wiped before clear(), which sets the size to 0 and would leave nothing to cover.
    vk::base::Wipe(w.data(), w.size() * sizeof(wchar_t));
    w.clear();
}

}  // namespace

bool FromUtf8(std::string_view utf8, std::string& bytes) {
    // This happens before utf8 is read, so utf8 must not be a view into bytes.
    vk::base::Wipe(bytes);
    std::wstring wide = Wide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    // Only an empty input may convert to nothing; otherwise the text was not valid UTF-8.
    if (wide.empty()) return utf8.empty();
    BOOL lost = FALSE;
    const int size = static_cast<int>(wide.size());
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    // WC_NO_BEST_FIT_CHARS makes a mere look-alike count as lost, so success means an exact
    // conversion.
    if (n > 0 && !lost) {
        bytes.assign(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, nullptr, &lost);
    }
    WipeWide(wide);
    if (n <= 0 || lost) {
        vk::base::Wipe(bytes);
        return false;
    }
    return true;
}

std::string LossyFromUtf8(std::string_view text) {
    std::wstring wide = Wide(text, CP_UTF8, MB_ERR_INVALID_CHARS);
    // Text that is not valid UTF-8 is taken to be in the ANSI code page already.
    if (wide.empty()) wide = Wide(text, CP_ACP, 0);
    std::string bytes;
    const int size = static_cast<int>(wide.size());
    const int n =
        size ? WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr)
             : 0;
    if (n > 0) {
        bytes.assign(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, "?", nullptr);
    } else {
        // Nothing could be converted, so the input bytes are passed on unchanged.
        bytes.assign(text);
    }
    WipeWide(wide);
    return bytes;
}

}  // namespace vkzip::codepage
