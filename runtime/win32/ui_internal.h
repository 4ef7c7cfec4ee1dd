// Inside the window runtime: the state of one open window and of its controls.
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/win32/scoped_win.h"
#include "runtime/win32/ui_list.h"
#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"

namespace vk::ui {

inline constexpr wchar_t kFrameClass[] = L"VkFrame";
inline constexpr wchar_t kClientClass[] = L"VkClient";
inline constexpr wchar_t kListClass[] = L"VkList";
inline constexpr wchar_t kToolbarClass[] = L"VkToolBar";
inline constexpr wchar_t kDropButtonClass[] = L"VkDropButton";
inline constexpr UINT_PTR kWindowTimer = 1;
inline constexpr UINT_PTR kSpinRepeatTimer = 0x5350;  // on the spin box's own window
// The width of a spin box's arrow strip for a client area this high: half the height with the
// frame, at least 13 pixels (what a themed spin box paints over).
inline int SpinStripWidth(int clientHeight) {
    return clientHeight + 2 >= 26 ? (clientHeight + 2) / 2 : 13;
}
inline constexpr UINT kTabShownMessage = kSheetTabShownMessage;

struct Ctl;
std::string TrimRight(std::string_view s);
// A window's text as UTF-8, read and written with the wide calls: the controls hold what the
// program gave them, whatever the ANSI code page.
std::string WindowText(HWND h);
inline void SetWindowUtf8(HWND h, std::string_view text) {
    SetWindowTextW(h, win::Wide(text).c_str());
}
// Text drawn as the program holds it (UTF-8).
inline int DrawUtf8(HDC dc, std::string_view text, RECT* r, UINT format) {
    const std::wstring w = win::Wide(text);
    return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), r, format);
}
// At most `capacity` characters of UTF-8 text, never cutting a character in two.
std::string CutCharacters(std::string_view text, std::size_t capacity);
std::string TipText(const char* tip);

inline bool IsEditKind(Kind k) {
    return k == Kind::Entry || k == Kind::Text || k == Kind::Spin;
}

// Drop lists, drop combos and combo boxes: a Win32 combo box.
inline bool IsComboKind(Kind k) {
    return k == Kind::DropList || k == Kind::Combo || k == Kind::DropCombo;
}

// The parts of a control that have numbers of their own, below zero so that no walk of the
// layout's numbers (1 upwards) ever reaches them: the drop-down list of control n is -2n, the
// drop button of a drop combo -2n-1.
inline constexpr int kSubList = 0;
inline constexpr int kSubButton = 1;
inline int SubControlNumber(int owner, int part) {
    return -(2 * owner + part);
}

struct Ctl {
    const ControlDef* def = nullptr;
    int number = 0;
    HWND hwnd = nullptr;
    std::string text;  // caption as last set
    int icon = 0;
    bool hidden = false;
    bool disabled = false;
    bool natural = false;  // takes its natural size
    bool transparent = false;
    bool flat = false;
    bool readOnly = false;
    bool hasColor = false;
    COLORREF color = 0;
    long long background = -1;  // COLORREF or -1
    win::UniqueBrush brush;     // background brush, made on first use
    win::UniqueFont ownFont;    // a font of the control's own style, when the layout gives one
    int justify = 0;            // 0 left, 1 right, 2 centre
    int justifyOffset = 0;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the client area
    int progress = 0;
    // Sheets and tabs.
    std::vector<int> tabs;  // a sheet's tab controls, in order
    int selectedTab = 0;    // a sheet's shown tab (control number)
    bool wizard = false;    // read by the sheet's procedure at every message: it may change at run time
    int sheet = 0;          // a tab's sheet
    bool tabHidden = false;
    bool tabDisabled = false;
    // Binding.
    std::string* bound = nullptr;
    std::size_t capacity = 0;
    std::unique_ptr<ListControl> list;
    std::string tip;
    std::vector<std::pair<int, std::string>> extra;  // other properties set by number
    // A spin box's arrow held down: 0 none, 1 the upper (step up), 2 the lower.
    int spinHeld = 0;
    // The drop-down list's own number answers these (see SubControlNumber).
    bool listFlat = false;
    std::vector<std::pair<int, std::string>> listExtra;
    // A drop combo (see IsDropCombo): its drop button, a child window of the entry, and its
    // drop-down list, a popup list box owned by the frame; the row chosen (-1 none).
    HWND dropButton = nullptr;
    HWND dropList = nullptr;
    int comboRow = -1;
    bool buttonFlat = false;
    std::vector<std::pair<int, std::string>> buttonExtra;
};

struct Window::Impl final : ListHost {
    Window* window = nullptr;
    Window* self = nullptr;
    WindowDef def{};
    std::string caption;
    HWND frame = nullptr, client = nullptr, status = nullptr, tooltip = nullptr;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    HWND lastFocus = nullptr;
    win::UniqueFont font, bold;
    win::UniqueIcon icon, smallIcon;
    int baseX = 0, baseY = 0;  // dialog base units of the window font
    int fontHeight = 0;        // pixels
    std::vector<Ctl> ctls;
    std::deque<std::pair<int, int>> queue;
    int event = EVENT_None, field = 0;
    bool ready = false, closeRequested = false, closeHandedOut = false, ended = false;
    int timer = 0;
    int waitCursor = 0;
    int pixelMode = 0;
    long long windowBackground = -1;
    win::UniqueBrush windowBrush;  // for windowBackground, made on first erase
    std::vector<std::string> statusText;
    int thumbDrag = 0, lastKey = KEY_None, mouseRow = 0;
    std::vector<std::pair<int, std::string>> windowExtra;  // window properties set by number

    static LRESULT CALLBACK FrameProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ClientProc(HWND, UINT, WPARAM, LPARAM);
    // The runtime's one procedure for every sheet, installed when the sheet is created and never
    // later: themed sheets subclass above it, and a subclass added after theirs would break the chain.
    static LRESULT CALLBACK SheetProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // The same for every spin box: its arrows, a strip of the non-client area at the right end.
    static LRESULT CALLBACK SpinProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void StepSpin(Ctl& spin, int direction);
    static Impl* FromHwnd(HWND h);
    static Impl* Attach(HWND h, UINT m, LPARAM l);

    [[nodiscard]] bool Build(const WindowDef& d, const std::function<void(Window&)>& beforeShown);
    [[nodiscard]] bool CreateControl(Ctl& c);
    void FitNatural(Ctl& c);
    // A label that grows with its lines (F_GROWLINES): the height its text needs, within its limits.
    void FitLines(Ctl& c);
    // The size in pixels the control's text needs, wrapped at the control's width.
    SIZE TextExtent(const Ctl& c) const;
    void ApplyFlat(Ctl& c);
    // The client area's rectangle of a control (empty without a window).
    RECT RectInClient(const Ctl& c) const;
    // Erases and repaints the client area beneath a transparent control (and the control), in the
    // rectangle given and the control's rectangle now.
    void RepaintBeneath(const Ctl& c, const RECT& before);
    Ctl* Find(int control);
    const Ctl* Find(int control) const;
    Ctl* CtlFromHwnd(HWND h);
    // A control with a list that drops down (a drop list, drop combo or combo box so made).
    static bool HasDropDown(const Ctl& c);
    // The drop-down list window of such a control; null for any other.
    static HWND DropDownList(const Ctl& c);
    // A drop combo, or a combo box with a drop-down part: an entry, a drop button over its right
    // end and a drop-down list, three windows of the runtime's own (window_drop.cpp).
    static bool IsDropCombo(const Ctl& c);
    [[nodiscard]] bool CreateDropParts(Ctl& c);
    static LRESULT CALLBACK DropButtonProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK DropEntryProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static LRESULT CALLBACK DropListProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    static bool Dropped(const Ctl& c);
    void ShowDropDown(Ctl& c, bool open);
    void PlaceDropDown(Ctl& c);
    void LayoutDropButton(Ctl& c);
    // Puts row (0-based; -1 = none) into the entry; the user's choice of another row raises the
    // new-selection event.
    void ChooseComboRow(Ctl& c, int row, bool byUser);
    void SetComboRows(Ctl& c, const std::vector<std::vector<std::string>>& rows);
    // A mouse button pressed on any window but an open drop-down list or its button closes it.
    void CloseDropDownsOnPress(const MSG& msg);
    static void DrawComboRow(const DRAWITEMSTRUCT& di);
    void Queue(int event, int control, bool coalesce = false);
    int DuX(int du) const;
    int DuY(int du) const;
    int PxToDuX(int px) const;
    int PxToDuY(int px) const;
    bool EffectiveVisible(const Ctl& c) const;
    void ApplyVisibility();
    int TabIndexOf(const Ctl& sheet, int tabControl) const;
    void SelectTab(Ctl& sheet, int tabPosition);
    // The plain tab row holds the tabs that are not hidden: a tab's item index there, or -1.
    int TabItemIndex(const Ctl& sheet, int tabPosition) const;
    int TabPositionOfItem(const Ctl& sheet, int item) const;  // 1-based; 0 = none
    void RebuildTabItems(Ctl& sheet);
    void PaintSheet(Ctl& sheet, HWND h);
    void UpdateBound(Ctl& c);
    void DisplayBound(Ctl& c);
    void AcceptEntry(Ctl& c);
    bool PreTranslate(const MSG& msg);
    void Teardown();
    void OnListEvent(int control, int event, int thumb, int key, int mouseRow) override;
};

// A transparent control shows what lies beneath it: when its text, image or visibility changes,
// the client area beneath must be painted again, or the old text stays under the new one. Held
// around such a change.
class BeneathGuard {
  public:
    BeneathGuard(Window::Impl& d, const Ctl& c) : d_(d), c_(c), before_(d.RectInClient(c)) {}
    ~BeneathGuard() { d_.RepaintBeneath(c_, before_); }
    BeneathGuard(const BeneathGuard&) = delete;
    BeneathGuard& operator=(const BeneathGuard&) = delete;

  private:
    Window::Impl& d_;
    const Ctl& c_;
    RECT before_;
};

// Open windows, innermost last.
std::vector<Window::Impl*>& OpenWindows();

}  // namespace vk::ui
