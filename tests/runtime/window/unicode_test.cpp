// Text outside the ANSI code page in every kind of control: what the program puts in is what the
// control shows (its Win32 text) and what the window gives back, and what a user types arrives whole.
#include <windows.h>
#include <gtest/gtest.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>

#include <string>
#include <vector>

#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"
#include "window_fixture.h"

namespace vk::ui::test {
namespace {

namespace C {
// Control numbers count from 1 in the order of kControls: BUTTON is the entry at index 0 and
// SHORT, 16, the one at index 15. A control added to one list must go into the other at the same
// place, or the numbers after it point at their neighbours.
enum : int {
    BUTTON = 1,
    CHECK,
    RADIO,
    GROUP,
    LABEL,
    PROMPT,
    ENTRY,
    SPIN,
    TEXT,
    SHEET,
    TAB,
    DROPLIST,
    COMBO,
    DROPCOMBO,
    LIST,
    SHORT
};
}

const ControlDef kControls[] = {
    {Kind::Button, "?BUTTON", "Button", 5, 5, 80, 14, 0, "Tip"},
    {Kind::Check, "?CHECK", "Check", 5, 22, 80, 10},
    {Kind::Radio, "?RADIO", "Radio", 5, 34, 80, 10},
    {Kind::Group, "?GROUP", "Group", 5, 46, 90, 30},
    {Kind::String, "?LABEL", "Label", 10, 56, 80, 10},
    {Kind::Prompt, "?PROMPT", "Prompt", 100, 5, 80, 10},
    {Kind::Entry, "?ENTRY", "", 100, 18, 120, 11, 0, nullptr, 0, 0, "s255"},
    {Kind::Spin, "?SPIN", "", 100, 32, 120, 11},
    {Kind::Text, "?TEXT", "", 100, 46, 120, 24, F_VSCROLL},
    {Kind::Sheet, "?SHEET", "", 230, 5, 120, 40},
    {Kind::Tab, "?TAB", "Tab", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::DropList, "?DROPLIST", "", 5, 82, 120, 11},
    {Kind::Combo, "?COMBO", "", 5, 98, 120, 30},
    {Kind::DropCombo, "?DROPCOMBO", "", 130, 82, 120, 11},
    {Kind::List, "?LIST", "", 130, 98, 120, 30, 0, nullptr, 0, 0, nullptr, "100L(2)|M~Name~@s80@"},
    {Kind::Entry, "?SHORT", "", 230, 50, 60, 11},
};
const int kZones[] = {60, -1};
const WindowDef kLayout{"Unicode", 360, 140, "MS Sans Serif", 8, 0, kControls, kZones};

struct Case {
    const char* what;
    const char* text;
};
const Case kTexts[] = {
    {"Cyrillic", "Резервная копия"}, {"Greek", "Αντίγραφα ασφαλείας"}, {"CJK", "备份文件夹 バックアップ"},
    {"emoji", "📦 boxes ✓"},          {"code page", "Café Łódź"},
};

// Asks Win32 itself for the text in UTF-16, so the check does not lean on the runtime's own Text.
// The buffer has one unit more than the length for the closing null, and the resize then cuts it
// to what was copied: for "Tab" 4 units, then 3.
std::wstring Shown(HWND h) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

TEST(WindowUnicode, EveryKindShowsAndGivesBackItsText) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    for (const Case& c : kTexts) {
        SCOPED_TRACE(c.what);
        const std::wstring wide = win::Wide(c.text);
        for (int n : {C::BUTTON, C::CHECK, C::RADIO, C::GROUP, C::LABEL, C::PROMPT, C::ENTRY, C::SPIN,
                      C::TEXT, C::DROPCOMBO}) {
            w->SetText(n, c.text);
            EXPECT_EQ(Shown(w->ControlHandle(n)), wide) << "control " << n;
            EXPECT_EQ(w->Text(n), c.text) << "control " << n;
        }

        w->SetCaption(c.text);
        EXPECT_EQ(Shown(w->Handle()), wide);
        EXPECT_EQ(w->Caption(), c.text);

        // The tab's text is read as an item of the sheet's tab control, where items count from 0.
        w->SetText(C::TAB, c.text);
        wchar_t tab[128] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = tab;
        item.cchTextMax = 128;
        SendMessageW(w->ControlHandle(C::SHEET), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(tab), wide);

        // Zones count from 1 in the window and from 0 in the status bar, so zone 2 is read as part
        // 1.
        w->SetStatus(2, c.text);
        HWND status = FindWindowExW(w->Handle(), nullptr, STATUSCLASSNAMEW, nullptr);
        ASSERT_NE(status, nullptr);
        wchar_t zone[128] = {};
        SendMessageW(status, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(zone));
        EXPECT_EQ(std::wstring(zone), wide);

        // Rows of the lists: chosen, the row's text is what the control holds.
        for (int n : {C::DROPLIST, C::COMBO, C::DROPCOMBO}) {
            // The text under test sits in row 2, behind a plain one, so a selection stuck on the
            // first row shows.
            w->ListSetRows(n, {{"first"}, {c.text}});
            w->ListSelect(n, 2);
            EXPECT_EQ(w->Text(n), c.text) << "control " << n;
            EXPECT_EQ(w->ListSelection(n), 2) << "control " << n;
        }
        w->ListSetRows(C::LIST, {{c.text}});
        EXPECT_EQ(w->ListCell(C::LIST, 1, 1), c.text);

        // What a user typed into a bound entry comes back to the program as it was typed.
        std::string value;
        w->Bind(C::ENTRY, &value, 255);
        // Setting the text through Win32 stands in for typing; Update then has to carry it into
        // the bound string.
        SetWindowTextW(w->ControlHandle(C::ENTRY), wide.c_str());
        w->Update(C::ENTRY);
        EXPECT_EQ(value, c.text);
        // The string ends with this pass, so the window must let go of it first.
        w->Bind(C::ENTRY, nullptr, 0);
    }
}

// The characters are posted, not sent, so they wait in the queue and pass through the window's
// message loop. Five messages make four characters: the halves D83D and DCE6 arrive apart and must
// be joined in the text given back.
TEST(WindowUnicode, TypedCharactersArriveThroughTheLoop) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    Pump(*w);
    HWND entry = w->ControlHandle(C::ENTRY);
    SetFocus(entry);
    // Ж, α, 日 and an emoji (two UTF-16 units), as the keyboard delivers them.
    for (wchar_t ch : {L'\x0416', L'\x03B1', L'\x65E5', L'\xD83D', L'\xDCE6'})
        PostMessageW(entry, WM_CHAR, ch, 1);
    Pump(*w);
    EXPECT_EQ(w->Text(C::ENTRY), "Жα日📦");
}

// Capacity counts characters, neither bytes nor UTF-16 units: two boxes are kept at capacity 2
// although they take 8 bytes in UTF-8 and 4 units in UTF-16. A shorter value is neither cut nor
// padded, as "abc" at capacity 5 shows.
TEST(WindowUnicode, ABoundValueIsCutAtItsCapacityInCharacters) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    struct Cut {
        const char* typed;
        std::size_t capacity;
        const char* kept;
    };
    for (const Cut& c : {Cut{"Резервная", 4, "Резе"}, Cut{"日本語の名前", 3, "日本語"}, Cut{"📦📦📦", 2, "📦📦"},
                         Cut{"abc", 5, "abc"}}) {
        SCOPED_TRACE(c.typed);
        std::string value;
        w->Bind(C::SHORT, &value, c.capacity);
        SetWindowTextW(w->ControlHandle(C::SHORT), win::Wide(c.typed).c_str());
        w->Update(C::SHORT);
        EXPECT_EQ(value, c.kept);
    }
}

// Hands the tooltip window back through the LPARAM, which carries the address of the caller's
// HWND. The search runs on after a match, so the last one found wins; with no match the caller's
// handle stays null.
BOOL CALLBACK FindTip(HWND h, LPARAM p) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0) *reinterpret_cast<HWND*>(p) = h;
    return TRUE;
}

TEST(WindowUnicode, ToolTipsKeepTheirText) {
    const char kTip[] = "Резервная копия — 备份";
    const ControlDef controls[] = {{Kind::Button, "?A", "A", 5, 5, 40, 14, 0, kTip}};
    const WindowDef layout{"Tips", 60, 30, "MS Sans Serif", 8, 0, controls};
    auto w = Window::Open(layout);
    ASSERT_NE(w, nullptr);
    HWND tip = nullptr;
    // The tooltip control is a popup, not a child of the frame, so it is looked for among the
    // thread's windows.
    EnumThreadWindows(GetCurrentThreadId(), &FindTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    wchar_t text[200] = {};
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = w->ClientHandle();
    // The tooltip control finds a tool by the pair hwnd and uId; here that is the client window
    // and the button's own handle.
    ti.uId = reinterpret_cast<UINT_PTR>(w->ControlHandle(1));
    ti.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 200, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(std::wstring(text), win::Wide(kTip));
}

}  // namespace
}  // namespace vk::ui::test
