// The Windows side of the LSZIP_ calls: ANSI texts and the progress window messages.
#include <windows.h>

#include "zip/lszip.h"
#include "zip/lszip_state.h"

namespace vkzip::lszip {

namespace {

// Goes through UTF-16, as Windows has no direct way between two code pages. Each step asks for the
// length first, then fills a buffer of that size. If a length comes back as zero, the text is
// returned unconverted.
std::string Convert(std::string_view text, UINT from, UINT to) {
    // Windows treats a length of zero as an error, so empty text is answered here.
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

std::string FromCallText(const char* text) {
    return text ? Convert(text, CP_ACP, CP_UTF8) : std::string();
}
std::string ToCallText(std::string_view utf8) {
    return Convert(utf8, CP_UTF8, CP_ACP);
}

void Notify(const State& s, int percent, std::string_view member, bool newMember) {
    HWND w = static_cast<HWND>(s.window);
    // The window may have been closed since LSZIP_INIT, so it is tested at each message.
    if (!w || !IsWindow(w)) return;
    if (newMember && !member.empty()) {
        // name must live until SendMessageA returns; that call waits for the receiver, which reads
        // the text through the pointer.
        std::string name = ToCallText(member);
        SendMessageA(w, s.nameMessage, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageA(w, s.percentMessage, static_cast<WPARAM>(percent), 0);
}

}  // namespace vkzip::lszip

int LSZIP_INIT(HWND window) {
    if (!window || !IsWindow(window)) return 0;
    auto& s = vkzip::lszip::TheState();
    s.percentMessage = RegisterWindowMessageA("LSZP");
    s.nameMessage = RegisterWindowMessageA("LSZI");
    if (!s.percentMessage || !s.nameMessage) return 0;
    // Set last, so a failed registration does not bring in the new window.
    s.window = window;
    return 1;
}
