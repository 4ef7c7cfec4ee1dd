// The Windows side of the LSZIP_ calls: the progress window messages.
#include "zip/lszip.h"

#include <windows.h>

#include "zip/lszip_state.h"

namespace vkzip::lszip {

// The copy gives the name the closing zero that a string_view need not have. SendMessageA returns
// only after the window has handled the message, so the pointer stays valid for that long.
void Notify(const State& s, int percent, std::string_view member, bool newMember) {
    HWND w = static_cast<HWND>(s.window);
    if (!w || !IsWindow(w)) return;
    if (newMember && !member.empty()) {
        const std::string name(member);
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
    // Set last, so a failed registration does not point Notify at the new window.
    s.window = window;
    return 1;
}
