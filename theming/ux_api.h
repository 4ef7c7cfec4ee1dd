// The visual-styles library's entry points, loaded at run time by the theme engine. They live at
// module level so that every themed class calls through the same pointers, and so that tests can
// put recording fakes in their place.
#pragma once
#include <windows.h>

namespace vk::theming {

using HTHEME = HANDLE;

namespace ux {

using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using DrawThemeParentBackgroundFn = HRESULT(WINAPI*)(HWND, HDC, const RECT*);
using DrawThemeTextFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
using GetThemeBackgroundContentRectFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, RECT*);
using DrawThemeIconFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, HANDLE, int);
using GetThemeTextExtentFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*);
using GetThemeColorFn = HRESULT(WINAPI*)(HTHEME, int, int, int, COLORREF*);
using GetThemeSysColorFn = COLORREF(WINAPI*)(HTHEME, int);
using GetThemeMetricFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, int*);
using GetCurrentThemeNameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);

// In the order the engine fetches them. All twelve must be there for the library to count as
// loaded; the themed classes call only OpenThemeData, CloseThemeData, DrawThemeBackground,
// DrawThemeParentBackground and GetCurrentThemeName. Text is always drawn with GDI.
struct EntryPoints {
    OpenThemeDataFn OpenThemeData = nullptr;
    CloseThemeDataFn CloseThemeData = nullptr;
    DrawThemeBackgroundFn DrawThemeBackground = nullptr;
    DrawThemeParentBackgroundFn DrawThemeParentBackground = nullptr;
    DrawThemeTextFn DrawThemeText = nullptr;
    GetThemeBackgroundContentRectFn GetThemeBackgroundContentRect = nullptr;
    DrawThemeIconFn DrawThemeIcon = nullptr;
    GetThemeTextExtentFn GetThemeTextExtent = nullptr;
    GetThemeColorFn GetThemeColor = nullptr;
    GetThemeSysColorFn GetThemeSysColor = nullptr;
    GetThemeMetricFn GetThemeMetric = nullptr;
    GetCurrentThemeNameFn GetCurrentThemeName = nullptr;
};

inline constexpr const char* kEntryPointNames[12] = {
    "OpenThemeData",       "CloseThemeData",
    "DrawThemeBackground", "DrawThemeParentBackground",
    "DrawThemeText",       "GetThemeBackgroundContentRect",
    "DrawThemeIcon",       "GetThemeTextExtent",
    "GetThemeColor",       "GetThemeSysColor",
    "GetThemeMetric",      "GetCurrentThemeName",
};

// The module-level pointers and the library's handle (null when not loaded).
EntryPoints& Api();
HMODULE Module();

// Calls that check their pointer first: an entry point that is not there does nothing and answers
// "no handle" or a failure.
HTHEME Open(HWND hwnd, const char* classList);
void Close(HTHEME theme);
HRESULT DrawBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
HRESULT DrawParentBackground(HWND hwnd, HDC dc, const RECT* rect);

}  // namespace ux
}  // namespace vk::theming
