/*
 * Swaps the theme engine's entry points for static functions that log what they are asked and
 * answer from a table of open handles. Those functions have no object argument, so they reach the
 * live fake through one shared pointer, set on construction and cleared on destruction. An open
 * puts the handle, with its class and window, in the table; drawing and closing look it up there,
 * which is how their records get a class and window the caller never passed. Failure settings are
 * consulted when a handle is opened, so they leave handles already open usable.
 */
#include "fake_theme.h"

#include <algorithm>
#include <cctype>

namespace vk::theming::test {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A null pointer gives an empty string, and each UTF-16 unit outside ASCII becomes '?'.
std::string Narrow(LPCWSTR w) {
    std::string s;
    for (; w && *w; ++w) s += static_cast<char>(*w < 128 ? *w : '?');
    return s;
}

constexpr const char* kKnownClasses[] = {"button", "tab",      "scrollbar",  "header",  "listview",
                                         "edit",   "combobox", "spin",       "listbox", "toolbar",
                                         "window", "progress", "explorerbar"};

// Entry points the themed classes never call: recorded, and they fail.
HRESULT WINAPI OtherText(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI OtherContent(HANDLE, HDC, int, int, const RECT*, RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI OtherIcon(HANDLE, HDC, int, int, const RECT*, HANDLE, int) {
    return E_NOTIMPL;
}
HRESULT WINAPI OtherExtent(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, const RECT*, RECT*) {
    return E_NOTIMPL;
}
HRESULT WINAPI OtherColor(HANDLE, int, int, int, COLORREF*) {
    return E_NOTIMPL;
}
// A COLORREF result has no error code to return, so this one answers with the real system colour.
COLORREF WINAPI OtherSysColor(HANDLE, int index) {
    return GetSysColor(index);
}
HRESULT WINAPI OtherMetric(HANDLE, HDC, int, int, int, int*) {
    return E_NOTIMPL;
}

}  // namespace

FakeThemeApi*& FakeThemeApi::Current() {
    static FakeThemeApi* current = nullptr;
    return current;
}

// The old table must be copied before the assignments below overwrite it: the destructor puts it
// back, and DrawParent forwards through it.
FakeThemeApi::FakeThemeApi() : previous_(ux::Api()) {
    Current() = this;
    ux::EntryPoints& api = ux::Api();
    api.OpenThemeData = &FakeThemeApi::Open;
    api.CloseThemeData = &FakeThemeApi::Close;
    api.DrawThemeBackground = &FakeThemeApi::Draw;
    api.DrawThemeParentBackground = &FakeThemeApi::DrawParent;
    api.DrawThemeText = &OtherText;
    api.GetThemeBackgroundContentRect = &OtherContent;
    api.DrawThemeIcon = &OtherIcon;
    api.GetThemeTextExtent = &OtherExtent;
    api.GetThemeColor = &OtherColor;
    api.GetThemeSysColor = &OtherSysColor;
    api.GetThemeMetric = &OtherMetric;
    api.GetCurrentThemeName = &FakeThemeApi::Names;
}

FakeThemeApi::~FakeThemeApi() {
    // The library may have been let go meanwhile: then nothing of it is put back.
    ux::Api() = ux::Module() ? previous_ : ux::EntryPoints{};
    // From here on a kept pointer to one of these functions finds no object: Open answers null and
    // the others return an error.
    Current() = nullptr;
}

void FakeThemeApi::FailClass(const std::string& themeClass) {
    failing_.insert(Lower(themeClass));
}

void FakeThemeApi::FailClassFor(HWND hwnd, const std::string& themeClass) {
    failingFor_.insert({hwnd, Lower(themeClass)});
}

void FakeThemeApi::SetStylesOff(bool off) {
    stylesOff_ = off;
}

void FakeThemeApi::SetExplorerBarOpens(bool opens) {
    explorerBar_ = opens;
}

void FakeThemeApi::SetThemeNames(const std::wstring& file, const std::wstring& colour) {
    file_ = file;
    colour_ = colour;
}

// Returns copies, so the result outlives ClearCalls.
std::vector<ThemeCall> FakeThemeApi::Calls(Fn fn) const {
    std::vector<ThemeCall> out;
    for (const ThemeCall& c : calls_)
        if (c.fn == fn) out.push_back(c);
    return out;
}

// A draw or close with an unknown handle is recorded with a null window, so it is not found under
// a real one.
std::vector<ThemeCall> FakeThemeApi::CallsFor(Fn fn, HWND hwnd) const {
    std::vector<ThemeCall> out;
    for (const ThemeCall& c : calls_)
        if (c.fn == fn && c.hwnd == hwnd) out.push_back(c);
    return out;
}

int FakeThemeApi::Count(Fn fn) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [fn](const ThemeCall& c) { return c.fn == fn; }));
}

COLORREF FakeThemeApi::ColorOf(const std::string& themeClass, int part, int state) {
    const std::string lower = Lower(themeClass);
    // Stays 14 for a class not in the table, giving red 0xF0; the listed ones run from 0x10 to
    // 0xD0.
    int index = 14;
    for (int i = 0; i < 13; ++i)
        if (lower == kKnownClasses[i]) index = i;
    // Clamping keeps green and blue at or below 0x30 + 12 * 16 = 240, so parts or states above 16
    // share a colour. Button, part 1, state 2 gives RGB(0x10, 0x3C, 0x48).
    return RGB(0x10 + 0x10 * index, 0x30 + 12 * std::clamp(part, 0, 16),
               0x30 + 12 * std::clamp(state, 0, 16));
}

// Expects a name already in lower case, as the sets hold them. The explicit failures come first,
// so they win even when explorerbar is set to open.
bool FakeThemeApi::Fails(HWND hwnd, const std::string& lowerClass) const {
    if (stylesOff_ || failing_.count(lowerClass) || failingFor_.count({hwnd, lowerClass})) return true;
    if (lowerClass == "explorerbar") return !explorerBar_;
    return lowerClass.empty();
}

HANDLE WINAPI FakeThemeApi::Open(HWND hwnd, LPCWSTR classList) {
    FakeThemeApi* self = Current();
    const std::string list = Narrow(classList);
    ThemeCall call(Fn::OpenThemeData, list, hwnd);
    // A list opens its first member that opens.
    std::size_t at = 0;
    // With explorerbar at its default, "ExplorerBar;Button" fails on the first name, moves to
    // index 12 and opens "button". The `<=` lets an empty list go round once, where the empty name
    // fails; after the last name `at` is size + 1 and the loop ends.
    while (self && at <= list.size()) {
        const std::size_t end = std::min(list.find(';', at), list.size());
        const std::string one = Lower(list.substr(at, end - at));
        if (!self->Fails(hwnd, one)) {
            // The number only goes up, so a closed handle is not handed out again and using it
            // later is detected.
            call.theme = reinterpret_cast<HANDLE>(0x7A000000u + self->nextHandle_++);
            self->open_[call.theme] = {one, hwnd};
            break;
        }
        at = end + 1;
    }
    if (self) self->Record(call);
    return call.theme;
}

HRESULT WINAPI FakeThemeApi::Close(HANDLE theme) {
    FakeThemeApi* self = Current();
    if (!self) return E_HANDLE;
    ThemeCall call(Fn::CloseThemeData);
    call.theme = theme;
    auto it = self->open_.find(theme);
    const bool known = it != self->open_.end();
    if (known) {
        // Copied before the erase, which invalidates the iterator.
        call.themeClass = it->second.themeClass;
        call.hwnd = it->second.hwnd;
        self->open_.erase(it);
    }
    self->Record(call);
    return known ? S_OK : E_HANDLE;
}

HRESULT WINAPI FakeThemeApi::Draw(HANDLE theme, HDC dc, int part, int state, const RECT* rect,
                                  const RECT* clip) {
    FakeThemeApi* self = Current();
    if (!self || !rect) return E_POINTER;
    ThemeCall call(Fn::DrawThemeBackground);
    call.theme = theme;
    call.dc = dc;
    call.part = part;
    call.state = state;
    call.rect = *rect;
    if (clip) {
        call.clip = *clip;
        call.hasClip = true;
    }
    auto it = self->open_.find(theme);
    if (it != self->open_.end()) {
        call.themeClass = it->second.themeClass;
        call.hwnd = it->second.hwnd;
    }
    // Recorded before the handle is judged, so a draw through a closed or foreign handle still
    // shows up, with an empty class.
    self->Record(call);
    if (it == self->open_.end()) return E_HANDLE;
    RECT area = *rect;
    // If the two do not meet, the area comes out empty and FillRect paints nothing.
    if (clip) IntersectRect(&area, rect, clip);
    HBRUSH brush = CreateSolidBrush(ColorOf(call.themeClass, part, state));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    return S_OK;
}

HRESULT WINAPI FakeThemeApi::DrawParent(HWND hwnd, HDC dc, const RECT* rect) {
    FakeThemeApi* self = Current();
    if (!self) return E_POINTER;
    ThemeCall call(Fn::DrawThemeParentBackground, {}, hwnd, dc);
    if (rect) call.rect = *rect;
    // Recorded before forwarding, so theme calls made while the parent paints come later in the
    // list.
    self->Record(call);
    if (self->forwardParent_ && self->previous_.DrawThemeParentBackground)
        return self->previous_.DrawThemeParentBackground(hwnd, dc, rect);
    return S_OK;
}

HRESULT WINAPI FakeThemeApi::Names(LPWSTR file, int fileChars, LPWSTR colour, int colourChars, LPWSTR size,
                                   int sizeChars) {
    FakeThemeApi* self = Current();
    if (self) self->Record(ThemeCall(Fn::GetCurrentThemeName));
    // With styles off the name buffers are emptied as well as the call failing; the size buffer is
    // left alone.
    if (!self || self->stylesOff_) {
        if (file && fileChars > 0) file[0] = 0;
        if (colour && colourChars > 0) colour[0] = 0;
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    auto put = [](LPWSTR to, int chars, const std::wstring& from) {
        if (!to || chars <= 0) return;
        // One place is kept for the terminator, which copy() does not write: "Blue" into 4
        // characters becomes "Blu", still with S_OK. The check above must come first, or a zero
        // count would turn into a huge length here.
        const std::size_t n = std::min<std::size_t>(from.size(), static_cast<std::size_t>(chars - 1));
        from.copy(to, n);
        to[n] = 0;
    };
    put(file, fileChars, self->file_);
    put(colour, colourChars, self->colour_);
    put(size, sizeChars, L"NormalSize");
    return S_OK;
}

}  // namespace vk::theming::test
