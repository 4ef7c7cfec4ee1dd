// A fake visual-styles library for tests: it takes the place of the theme engine's entry points,
// records every call, and draws one solid colour per (class, part, state), clipped, so that real
// windows give pixel-exact pictures of what was drawn where.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "theming/ux_api.h"

namespace vk::theming::test {

enum class Fn {
    OpenThemeData,
    CloseThemeData,
    DrawThemeBackground,
    DrawThemeParentBackground,
    GetCurrentThemeName,
    Other,  // an entry point the themed classes never call
};

struct ThemeCall {
    explicit ThemeCall(Fn f, std::string cls = {}, HWND h = nullptr, HDC d = nullptr)
        : fn(f), themeClass(std::move(cls)), hwnd(h), dc(d) {}
    Fn fn;
    std::string themeClass;  // OpenThemeData: the list asked for; drawing: the class of the handle
    HWND hwnd = nullptr;
    HDC dc = nullptr;
    HANDLE theme = nullptr;  // OpenThemeData: the handle answered (null = failed)
    int part = 0, state = 0;
    RECT rect{};
    RECT clip{};
    bool hasClip = false;
};

class FakeThemeApi {
  public:
    // Installs the fake into the entry points (over whatever is there) until it goes.
    FakeThemeApi();
    ~FakeThemeApi();
    FakeThemeApi(const FakeThemeApi&) = delete;
    FakeThemeApi& operator=(const FakeThemeApi&) = delete;

    // Configuration. Class names compare without case, as the real library's do.
    void FailClass(const std::string& themeClass);                // for every window
    void FailClassFor(HWND hwnd, const std::string& themeClass);  // for one window
    void SetStylesOff(bool off);                                  // every open fails
    void SetExplorerBarOpens(bool opens);                         // it does not by default (Wine)
    void SetThemeNames(const std::wstring& file, const std::wstring& colour);
    // The real library's DrawThemeParentBackground runs after the record (the parent paints its
    // background into the DC, as a sheet's pane needs); off: nothing is drawn for it.
    void SetForwardParentBackground(bool forward) { forwardParent_ = forward; }

    // What was called, in order.
    const std::vector<ThemeCall>& Calls() const { return calls_; }
    std::vector<ThemeCall> Calls(Fn fn) const;
    std::vector<ThemeCall> CallsFor(Fn fn, HWND hwnd) const;  // draws through a handle opened for hwnd
    int Count(Fn fn) const;
    void ClearCalls() { calls_.clear(); }
    // Handles answered and not yet closed.
    int OpenBalance() const { return static_cast<int>(open_.size()); }

    // The colour drawn for a part in a state of a class.
    static COLORREF ColorOf(const std::string& themeClass, int part, int state);

  private:
    static FakeThemeApi*& Current();
    static HANDLE WINAPI Open(HWND hwnd, LPCWSTR classList);
    static HRESULT WINAPI Close(HANDLE theme);
    static HRESULT WINAPI Draw(HANDLE theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
    static HRESULT WINAPI DrawParent(HWND hwnd, HDC dc, const RECT* rect);
    static HRESULT WINAPI Names(LPWSTR file, int fileChars, LPWSTR colour, int colourChars, LPWSTR size,
                                int sizeChars);
    void Record(ThemeCall call) { calls_.push_back(std::move(call)); }
    bool Fails(HWND hwnd, const std::string& lowerClass) const;

    ux::EntryPoints previous_;
    std::vector<ThemeCall> calls_;
    std::set<std::string> failing_;
    std::set<std::pair<HWND, std::string>> failingFor_;
    bool stylesOff_ = false;
    bool explorerBar_ = false;
    bool forwardParent_ = true;
    std::wstring file_ = L"C:\\windows\\resources\\themes\\light\\light.msstyles";
    std::wstring colour_ = L"Blue";
    struct Opened {
        std::string themeClass;
        HWND hwnd;
    };
    std::map<HANDLE, Opened> open_;
    std::size_t nextHandle_ = 1;
};

}  // namespace vk::theming::test
