// A visual-styles library short of one entry point (GetCurrentThemeName): the theme engine must
// not count it as loaded. The functions fail; they are never meant to be called.
#include <windows.h>

extern "C" {
HANDLE WINAPI OpenThemeData(HWND, LPCWSTR) {
    return nullptr;
}
HRESULT WINAPI CloseThemeData(HANDLE) {
    return E_NOTIMPL;
}
HRESULT WINAPI DrawThemeBackground(HANDLE, HDC, int, int, const RECT*, const RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI DrawThemeParentBackground(HWND, HDC, const RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI DrawThemeText(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI GetThemeBackgroundContentRect(HANDLE, HDC, int, int, const RECT*, RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI DrawThemeIcon(HANDLE, HDC, int, int, const RECT*, HANDLE, int) {
    return E_NOTIMPL;
}
HRESULT WINAPI GetThemeTextExtent(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI GetThemeColor(HANDLE, int, int, int, COLORREF*) {
    return E_NOTIMPL;
}
COLORREF WINAPI GetThemeSysColor(HANDLE, int) {
    return 0;
}
HRESULT WINAPI GetThemeMetric(HANDLE, HDC, int, int, int, int*) {
    return E_NOTIMPL;
}
}
