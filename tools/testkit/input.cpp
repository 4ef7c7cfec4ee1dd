/*
 * Puts pointer, button and key input into the system's own input stream, so a window gets it the
 * way it gets a user's. SendInput names no target: Press and Release act wherever Hover left the
 * pointer, and Key first moves the focus to its control. A true result means that the input was
 * accepted, not that the control has handled it.
 */
#include "tools/testkit/input.h"

#include <cctype>
#include <cstdlib>

namespace vk::testkit {

namespace {

bool SendButton(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    return SendInput(1, &in, sizeof(in)) == 1;
}

INPUT KeyInput(UINT vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

// Focus can be set only from the thread that owns the window, or one whose input is attached to it.
void FocusControl(HWND control) {
    HWND top = GetAncestor(control, GA_ROOT);
    if (top) SetForegroundWindow(top);
    const DWORD target = GetWindowThreadProcessId(control, nullptr);
    const DWORD self = GetCurrentThreadId();
    // Attached only when another thread owns the control, and detached right after SetFocus so the
    // two input states do not stay joined.
    const bool attach = target != self && AttachThreadInput(self, target, TRUE);
    SetFocus(control);
    if (attach) AttachThreadInput(self, target, FALSE);
}

}  // namespace

bool Hover(HWND control, int x, int y) {
    RECT r{};
    if (!control || !GetClientRect(control, &r)) return false;
    // Each coordinate falls back on its own: in a client area of 80 by 20, x = -1 and y = 5 give
    // (40, 5).
    POINT p{x < 0 ? (r.right - r.left) / 2 : x, y < 0 ? (r.bottom - r.top) / 2 : y};
    ClientToScreen(control, &p);
    return SetCursorPos(p.x, p.y) != FALSE;
}

bool Press() {
    return SendButton(MOUSEEVENTF_LEFTDOWN);
}

bool Release() {
    return SendButton(MOUSEEVENTF_LEFTUP);
}

bool Key(HWND control, UINT virtualKey, bool shift, bool ctrl) {
    if (!control || !virtualKey) return false;
    FocusControl(control);
    // Six is the most needed: two modifiers and the key, each down and up. The modifiers are
    // released in reverse order, and one SendInput call keeps other input from coming between
    // them.
    INPUT keys[6];
    UINT n = 0;
    if (ctrl) keys[n++] = KeyInput(VK_CONTROL, false);
    if (shift) keys[n++] = KeyInput(VK_SHIFT, false);
    keys[n++] = KeyInput(virtualKey, false);
    keys[n++] = KeyInput(virtualKey, true);
    if (shift) keys[n++] = KeyInput(VK_SHIFT, true);
    if (ctrl) keys[n++] = KeyInput(VK_CONTROL, true);
    return SendInput(n, keys, sizeof(INPUT)) == n;
}

void Leave() {
    // Coordinates start at 0, so a screen of 1024 by 768 gives (1023, 767).
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

UINT KeyByName(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* name;
        UINT vk;
    };
    static const Named kKeys[] = {
        {"tab", VK_TAB},       {"enter", VK_RETURN},   {"escape", VK_ESCAPE}, {"space", VK_SPACE},
        {"left", VK_LEFT},     {"right", VK_RIGHT},    {"up", VK_UP},         {"down", VK_DOWN},
        {"home", VK_HOME},     {"end", VK_END},        {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
        {"delete", VK_DELETE}, {"backspace", VK_BACK},
    };
    for (const Named& k : kKeys)
        if (n == k.name) return k.vk;
    if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
        // "f5" gives VK_F1 + 4; "f13" falls through to 0.
        const int f = std::atoi(n.c_str() + 1);
        if (f >= 1 && f <= 12) return static_cast<UINT>(VK_F1 + f - 1);
    }
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "a" gives
    // 0x41.
    if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(n[0])));
    return 0;
}

}  // namespace vk::testkit
