/*
 * Switches visual styles through functions looked up at run time, so a missing library gives
 * Classic or false instead of a program that cannot start. SwitchLook applies the style first and
 * records the choice in the registry only on success; ScopedLook is built on it and on
 * CurrentLook.
 */
#include "tools/testkit/look.h"

#include <windows.h>

namespace vk::testkit {

namespace {

using OpenThemeFileFn = HRESULT(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, HANDLE*, DWORD);
using CloseThemeFileFn = HRESULT(WINAPI*)(HANDLE);
using ApplyThemeFn = HRESULT(WINAPI*)(HANDLE, char*, HWND);
using IsThemeActiveFn = BOOL(WINAPI*)();

// The one style and scheme Wine ships, which a fresh prefix runs.
constexpr wchar_t kStyleFile[] = L"C:\\windows\\resources\\themes\\light\\light.msstyles";
constexpr wchar_t kColour[] = L"Blue";
constexpr wchar_t kSize[] = L"NormalSize";

// Loaded once and never freed, so the function pointers stay valid.
HMODULE Library() {
    static HMODULE module = LoadLibraryA("uxtheme.dll");
    return module;
}

// The name may also be an ordinal wrapped by MAKEINTRESOURCEA.
template <class Fn>
Fn Entry(const char* name) {
    HMODULE m = Library();
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

void RememberActive(bool on) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const char* value = on ? "1" : "0";
    // Two bytes: the digit and the terminating zero, which REG_SZ data includes.
    RegSetValueExA(key, "ThemeActive", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 2);
    RegCloseKey(key);
}

}  // namespace

Look CurrentLook() {
    auto active = Entry<IsThemeActiveFn>("IsThemeActive");
    return active && active() ? Look::Themed : Look::Classic;
}

bool SwitchLook(Look look) {
    auto apply = Entry<ApplyThemeFn>(MAKEINTRESOURCEA(4));
    if (!apply) return false;
    if (look == Look::Classic) {
        // A null theme file switches styles off.
        const bool ok = SUCCEEDED(apply(nullptr, nullptr, nullptr));
        if (ok) RememberActive(false);
        return ok;
    }
    auto open = Entry<OpenThemeFileFn>(MAKEINTRESOURCEA(2));
    auto close = Entry<CloseThemeFileFn>(MAKEINTRESOURCEA(3));
    if (!open || !close) return false;
    HANDLE file = nullptr;
    if (FAILED(open(kStyleFile, kColour, kSize, &file, 0)) || !file) return false;
    const bool ok = SUCCEEDED(apply(file, nullptr, nullptr));
    // The file is closed whether or not it could be applied.
    close(file);
    if (ok) RememberActive(true);
    return ok && CurrentLook() == Look::Themed;
}

// Members are initialised in the order of their declaration, so previous_ is read before the
// switch.
ScopedLook::ScopedLook(Look look) : previous_(CurrentLook()), ok_(SwitchLook(look)) {}

ScopedLook::~ScopedLook() {
    // Skips a needless switch, and with it another round of WM_THEMECHANGED.
    if (CurrentLook() != previous_) SwitchLook(previous_);
}

}  // namespace vk::testkit
