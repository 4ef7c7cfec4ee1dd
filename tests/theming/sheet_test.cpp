// The themed sheet and the check boxes and radio buttons on it, with the fake visual-styles
// library: where the tabs, arrows and pane are drawn and in which states, what clicks, arrows and
// the Tab key do, what happens when the sheet lets go or a theme class does not open. The pane is
// drawn clipped to what reaches the screen, so the recorded calls differ from a full pane only in
// their clipping rectangles.
#include "theming/sheet.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/fake_theme.h"
#include "support/themed_run.h"
#include "theming/button.h"
#include "theming/hooks.h"
#include "theming/window.h"
#include "tools/testkit/input.h"

namespace vk::theming::test {
namespace {

using ui::ControlDef;
using ui::Kind;
using ui::Prop;
using ui::Window;
using ui::test::Ev;
using ui::test::Pump;
using namespace ui;  // layout flags

namespace C {
enum : int {
    SHEET = 1,
    TAB1,
    TAB2,
    TAB3,
    TAB4,
    TAB5,
    TAB6,
    ON1,
    CHECK,
    RADIO,
    RIGHTCHECK,
    FLATCHECK,
    PROMPT,
    GROUP,
    ON3,
    ENTRY,
    OK,
};
}

// Tabs: "One", an empty caption, "Three", a hidden "Four", a disabled "Five", "Six".
const ControlDef kControls[] = {
    {Kind::Sheet, "?SHEET", "", 5, 5, 250, 100},
    {Kind::Tab, "?TAB1", "One", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB2", "", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB3", "Three", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB4", "Four", 0, 0, 0, 0, F_HIDDEN, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB5", "Five", 0, 0, 0, 0, F_DISABLED, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB6", "Six", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::String, "?ON1", "On one", 15, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB1},
    {Kind::Check, "?CHECK", "Check", 15, 40, 60, 10, F_THREESTATE, nullptr, 0, C::TAB1},
    {Kind::Radio, "?RADIO", "Radio", 15, 55, 60, 10, 0, nullptr, 0, C::TAB1},
    {Kind::Check, "?RIGHTCHECK", "Right", 100, 40, 60, 10, F_RIGHT, nullptr, 0, C::TAB1},
    {Kind::Check, "?FLATCHECK", "Flat", 100, 55, 60, 10, F_FLAT, nullptr, 0, C::TAB1},
    {Kind::Prompt, "?PROMPT", "Prompt:", 15, 70, 0, 0, F_NATURAL, nullptr, 0, C::TAB1},
    {Kind::Group, "?GROUP", "Group", 100, 68, 60, 25, 0, nullptr, 0, C::TAB1},
    {Kind::String, "?ON3", "On three", 15, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB3},
    {Kind::Entry, "?ENTRY", "", 5, 110, 100, 11},
    {Kind::Button, "?OK", "OK", 200, 110, 50, 14},
};
const WindowDef kLayout{"Themed sheet test", 260, 130, "MS Sans Serif", 8, 0, kControls};

// A sheet whose row scrolls, in one of the two arrow modes, with a long caption in the middle.
std::vector<ControlDef> ArrowControls(std::uint32_t flags, int width) {
    std::vector<ControlDef> c = {{Kind::Sheet, "?ARROWS", "", 5, 5, width, 40, flags}};
    static const char* const kCaptions[] = {"Alpha",   "Beta", "Gamma", "Delta",
                                            "Epsilon", "Zeta", "Eta",   "Theta"};
    for (const char* caption : kCaptions)
        c.push_back({Kind::Tab, "?ARROWTAB", caption, 0, 0, 0, 0, 0, nullptr, 0, 1});
    c.push_back({Kind::Button, "?OK", "OK", 5, 50, 50, 14});
    return c;
}

// The engine, the fake library, the window and its theming, in the order they must go.
struct Themed {
    EngineScope engine;
    FakeThemeApi fake;
    WindowTheming theming;
    std::unique_ptr<Window> w;
    WindowDef def;
    std::vector<ControlDef> controls;

    explicit Themed(const WindowDef& d, bool attach = true) : def(d) {
        w = Window::Open(def);
        if (attach && w) {
            EXPECT_TRUE(theming.Opened(*w));
        }
    }
    Themed(std::vector<ControlDef> c, int width = 150) : controls(std::move(c)) {
        def = WindowDef{"Arrows", width + 10, 70, "MS Sans Serif", 8, 0, controls};
        w = Window::Open(def);
        if (w) {
            EXPECT_TRUE(theming.Opened(*w));
        }
    }
    ~Themed() {
        theming.Close();
        w.reset();
    }
    ThemedSheet* Sheet(int control = 1) {
        return dynamic_cast<ThemedSheet*>(theming.Manager().FindControl(control));
    }
    HWND Hwnd(int control) const { return w->ControlHandle(control); }
    // Paints the control now and answers what was drawn through the fake for it.
    std::vector<ThemeCall> Painted(int control, const char* themeClass, int part = -1) {
        fake.ClearCalls();
        RedrawWindow(Hwnd(control), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        std::vector<ThemeCall> got;
        for (const ThemeCall& c : fake.Calls(Fn::DrawThemeBackground))
            if (_stricmp(c.themeClass.c_str(), themeClass) == 0 && (part < 0 || c.part == part))
                got.push_back(c);
        return got;
    }
};

// The width the sheet gives a caption: its text in the tab font, measured here, plus 10.
int TabWidth(const char* caption) {
    if (!*caption) return 40;
    HDC dc = GetDC(nullptr);
    HFONT f = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET,
                          0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, f);
    RECT r{0, 0, 1000, 21};
    DrawTextA(dc, caption, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(r.right - r.left) + 10;
}

bool Same(const RECT& a, const RECT& b) {
    return EqualRect(&a, &b) != FALSE;
}

std::string Str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Runs the window's loop until `done` holds or two seconds have gone; answers the events seen.
std::vector<Ev> PumpUntil(Window& w, const std::function<bool()>& done) {
    std::vector<Ev> all;
    const DWORD start = GetTickCount();
    do {
        for (const Ev& e : Pump(w)) all.push_back(e);
        if (done()) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < 2000);
    return all;
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void Click(HWND h, POINT p) {
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

TEST(ThemedSheetLayout, TabsStatesAndThePane) {
    Themed t(kLayout);
    ThemedSheet* sheet = t.Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->Attached());
    RECT cr;
    GetClientRect(t.Hwnd(C::SHEET), &cr);
    const int w1 = TabWidth("One"), w2 = TabWidth(""), w3 = TabWidth("Three"), w5 = TabWidth("Five"),
              w6 = TabWidth("Six");
    const int x2 = 1 + w1, x3 = x2 + w2, x5 = x3 + w3, x6 = x5 + w5;
    struct Want {
        RECT rect;
        int state;
    };
    const Want tabs[] = {
        {{1, 0, x2, 21}, kTabNormal},    {{x2, 0, x3, 21}, kTabNormal},      {{x3, 0, x5, 21}, kTabNormal},
        {{x5, 0, x6, 21}, kTabDisabled}, {{x6, 0, x6 + w6, 21}, kTabNormal},  // the hidden tab is not drawn
    };
    const std::vector<ThemeCall> items = t.Painted(C::SHEET, "Tab", kTabItemBothEdge);
    ASSERT_EQ(items.size(), std::size(tabs));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(items[i].rect, tabs[i].rect)) << Str(items[i].rect);
        EXPECT_TRUE(Same(items[i].clip, tabs[i].rect));
        EXPECT_EQ(items[i].state, tabs[i].state);
    }
    EXPECT_EQ(sheet->TABQ[3].RMOUSE.left, -1);
    // The selected first tab: drawn last, left-edge part, one pixel in from two left of its place.
    const std::vector<ThemeCall> all = t.Painted(C::SHEET, "Tab");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().part, kTopTabItemLeft);
    EXPECT_EQ(all.back().state, kTabSelected);
    EXPECT_TRUE(Same(all.back().rect, RECT{0, 0, x2 + 1, 23})) << Str(all.back().rect);
    // The pane below the strip, drawn in the strips of its frame that reach the screen.
    int paneCalls = 0;
    for (const ThemeCall& c : all) {
        if (c.part != kTabPane) continue;
        ++paneCalls;
        EXPECT_TRUE(Same(c.rect, RECT{0, 21, cr.right, cr.bottom})) << Str(c.rect);
        RECT in{};
        EXPECT_TRUE(IntersectRect(&in, &c.clip, &c.rect));
        EXPECT_TRUE(c.clip.right - c.clip.left <= 3 || c.clip.bottom - c.clip.top <= 3) << Str(c.clip);
    }
    EXPECT_EQ(paneCalls, 4);

    // A selected tab in the middle: the top-tab part; the last one, one pixel narrower at the right.
    t.w->Select(C::SHEET, 3);
    auto selected = t.Painted(C::SHEET, "Tab");
    EXPECT_EQ(selected.back().part, kTopTabItem);
    EXPECT_TRUE(Same(selected.back().rect, RECT{x3 - 2, 0, x5 + 1, 23})) << Str(selected.back().rect);
    t.w->Select(C::SHEET, 6);
    selected = t.Painted(C::SHEET, "Tab");
    EXPECT_EQ(selected.back().part, kTopTabItem);
    EXPECT_TRUE(Same(selected.back().rect, RECT{x6 - 2, 0, x6 + w6, 23})) << Str(selected.back().rect);

    // Hot: the tab under the mouse.
    SendMessageA(t.Hwnd(C::SHEET), WM_MOUSEMOVE, 0, MAKELPARAM(x3 + 3, 5));
    EXPECT_EQ(sheet->HOVEREDTAB, 3);
    const auto hot = t.Painted(C::SHEET, "Tab", kTabItemBothEdge);
    ASSERT_GE(hot.size(), 3u);
    EXPECT_EQ(hot[2].state, kTabHot);
    // A disabled tab stays disabled under the mouse.
    SendMessageA(t.Hwnd(C::SHEET), WM_MOUSEMOVE, 0, MAKELPARAM(x5 + 3, 5));
    EXPECT_EQ(t.Painted(C::SHEET, "Tab", kTabItemBothEdge)[3].state, kTabDisabled);
    // The strip answers the mouse as client area; the pane below lets it through.
    POINT strip{x3 + 3, 5}, pane{x3 + 3, 40};
    ClientToScreen(t.Hwnd(C::SHEET), &strip);
    ClientToScreen(t.Hwnd(C::SHEET), &pane);
    EXPECT_EQ(SendMessageA(t.Hwnd(C::SHEET), WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y)), HTCLIENT);
    EXPECT_EQ(SendMessageA(t.Hwnd(C::SHEET), WM_NCHITTEST, 0, MAKELPARAM(pane.x, pane.y)), HTTRANSPARENT);
}

TEST(ThemedSheetLayout, ScrollArrowsInBothModes) {
    struct Case {
        std::uint32_t flags;
        int firstLeft, firstRight;  // of the first tab, against its width w
        int limit;                  // the row ends this far from the right edge
        int leftArrowFromRight, rightArrowFromRight;
    };
    const int w = TabWidth("Alpha");
    const Case cases[] = {
        {F_HSCROLL, 19, 19 + w, 21, 0, 18},
        {F_ARROWSRIGHT, 0, w - 1, 35, 32, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Themed t(ArrowControls(c.flags, 150), 150);
        ThemedSheet* sheet = t.Sheet();
        ASSERT_NE(sheet, nullptr);
        RECT cr;
        GetClientRect(t.Hwnd(1), &cr);
        const auto items = t.Painted(1, "Tab", kTabItemBothEdge);
        ASSERT_FALSE(items.empty());
        EXPECT_TRUE(Same(items[0].rect, RECT{c.firstLeft, 0, c.firstRight, 21})) << Str(items[0].rect);
        EXPECT_LE(items.back().rect.right, cr.right - c.limit);
        EXPECT_LT(items.size(), 8u);
        EXPECT_EQ(sheet->SCROLLING, 1);
        const RECT left =
            c.leftArrowFromRight ? RECT{cr.right - 32, 2, cr.right - 18, 19} : RECT{2, 2, 16, 19};
        const RECT right{cr.right - 18, 2, cr.right - 4, 19};
        const auto arrows = t.Painted(1, "Scrollbar", kArrowButton);
        ASSERT_EQ(arrows.size(), 2u);
        EXPECT_TRUE(Same(arrows[0].rect, left)) << Str(arrows[0].rect);
        EXPECT_TRUE(Same(arrows[1].rect, right)) << Str(arrows[1].rect);
        EXPECT_EQ(arrows[0].state, kLeftDisabled);  // the first visible tab is selected
        EXPECT_EQ(arrows[1].state, kRightNormal);
        // Hovering an arrow makes it hot.
        SendMessageA(t.Hwnd(1), WM_MOUSEMOVE, 0, MAKELPARAM(Centre(right).x, Centre(right).y));
        EXPECT_EQ(t.Painted(1, "Scrollbar", kArrowButton)[1].state, kRightHot);
        // The tab strip is kept out of the window's erase: drawn tabs and the arrows.
        HDC dc = GetDC(t.w->ClientHandle());
        sheet->ClipTabStrip(dc);
        RECT first = items[0].rect;
        MapWindowPoints(t.Hwnd(1), t.w->ClientHandle(), reinterpret_cast<POINT*>(&first), 2);
        POINT inFirst = Centre(first);
        RECT arrow = right;
        MapWindowPoints(t.Hwnd(1), t.w->ClientHandle(), reinterpret_cast<POINT*>(&arrow), 2);
        POINT inArrow = Centre(arrow);
        EXPECT_FALSE(PtVisible(dc, inFirst.x, inFirst.y));
        EXPECT_FALSE(PtVisible(dc, inArrow.x, inArrow.y));
        EXPECT_TRUE(PtVisible(dc, inFirst.x, first.bottom + 10));
        ReleaseDC(t.w->ClientHandle(), dc);
    }
}

TEST(ThemedSheetLayout, AWizardSheetDrawsOnlyItsPaneFromTheTop) {
    ControlDef controls[] = {
        {Kind::Sheet, "?WIZARD", "", 5, 5, 150, 40, F_WIZARD},
        {Kind::Tab, "?TAB", "Hidden row", 0, 0, 0, 0, 0, nullptr, 0, 1},
        {Kind::String, "?TEXT", "On the pane", 10, 10, 0, 0, F_NATURAL, nullptr, 0, 2},
    };
    Themed t(std::vector<ControlDef>(std::begin(controls), std::end(controls)), 150);
    const auto calls = t.Painted(1, "Tab");
    ASSERT_FALSE(calls.empty());
    for (const ThemeCall& c : calls) {
        EXPECT_EQ(c.part, kTabPane);
        EXPECT_EQ(c.rect.top, 0);
    }
    // Clicks choose nothing on it.
    Pump(*t.w);
    Click(t.Hwnd(1), {10, 5});
    EXPECT_EQ(Pump(*t.w), std::vector<Ev>{});
}

TEST(ThemedSheetBehaviour, ClicksChooseTabsWithTabChangingThenNewSelection) {
    Themed t(kLayout);
    ThemedSheet* sheet = t.Sheet();
    ASSERT_NE(sheet, nullptr);
    t.Painted(C::SHEET, "Tab");
    Pump(*t.w);
    Click(t.Hwnd(C::SHEET), Centre(sheet->TABQ[2].RMOUSE));
    EXPECT_EQ(Pump(*t.w), (std::vector<Ev>{{EVENT_TabChanging, C::SHEET}, {EVENT_NewSelection, C::SHEET}}));
    EXPECT_EQ(t.w->PropInt(C::SHEET, Prop::Selected), 3);
    EXPECT_TRUE(IsWindowVisible(t.Hwnd(C::ON3)));
    EXPECT_FALSE(IsWindowVisible(t.Hwnd(C::CHECK)));
    // The selected tab again, and the disabled tab: nothing.
    t.Painted(C::SHEET, "Tab");
    Click(t.Hwnd(C::SHEET), Centre(sheet->TABQ[2].RMOUSE));
    Click(t.Hwnd(C::SHEET), Centre(sheet->TABQ[4].RMOUSE));
    EXPECT_EQ(Pump(*t.w), std::vector<Ev>{});
    EXPECT_EQ(t.w->PropInt(C::SHEET, Prop::Selected), 3);
    // The program choosing a tab repaints the themed row.
    ValidateRect(t.Hwnd(C::SHEET), nullptr);
    t.w->Select(C::SHEET, 1);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(t.Hwnd(C::SHEET), &update, FALSE));
    t.Painted(C::SHEET, "Tab");
    EXPECT_EQ(sheet->ACTIVETAB, 1);
}

TEST(ThemedSheetBehaviour, ArrowsMoveTheRowAndTheSelection) {
    Themed t(ArrowControls(F_HSCROLL, 150), 150);
    ThemedSheet* sheet = t.Sheet();
    ASSERT_NE(sheet, nullptr);
    t.Painted(1, "Tab");
    Pump(*t.w);
    const POINT left = Centre(sheet->RSCROLLLEFT), right = Centre(sheet->RSCROLLRIGHT);
    // At the first tab the left arrow only scrolls (there is nowhere to scroll): nothing is posted.
    Click(t.Hwnd(1), left);
    EXPECT_EQ(Pump(*t.w), std::vector<Ev>{});
    EXPECT_EQ(sheet->SCROLLPOS, 1);
    Click(t.Hwnd(1), right);
    EXPECT_EQ(Pump(*t.w), (std::vector<Ev>{{EVENT_TabChanging, 1}, {EVENT_NewSelection, 1}}));
    EXPECT_EQ(t.w->PropInt(1, Prop::Selected), 2);
    EXPECT_EQ(sheet->SCROLLPOS, 2);
    t.Painted(1, "Tab");
    Click(t.Hwnd(1), left);
    EXPECT_EQ(Pump(*t.w), (std::vector<Ev>{{EVENT_NewSelection, 1}}));
    EXPECT_EQ(t.w->PropInt(1, Prop::Selected), 1);
    EXPECT_EQ(sheet->SCROLLPOS, 1);
    // A selected tab beyond the row scrolls the row forward until it shows.
    t.w->Select(1, 8);
    const auto items = t.Painted(1, "Tab");
    EXPECT_GT(sheet->SCROLLPOS, 1);
    EXPECT_NE(sheet->TABQ[7].RMOUSE.left, -1);
    EXPECT_EQ(items.back().part, kTopTabItem);
    EXPECT_EQ(t.Painted(1, "Scrollbar")[1].state, kRightDisabled);
}

TEST(ThemedSheetBehaviour, ASelectedTabWiderThanTheRowIsStillDrawn) {
    std::vector<ControlDef> c = ArrowControls(0, 60);
    c[3].text = "A caption far wider than the whole of this narrow sheet";
    Themed t(c, 60);
    ThemedSheet* sheet = t.Sheet();
    ASSERT_NE(sheet, nullptr);
    t.w->Select(1, 3);
    const auto all = t.Painted(1, "Tab");
    EXPECT_EQ(sheet->SCROLLPOS, 3);
    EXPECT_NE(sheet->TABQ[2].RMOUSE.left, -1);
    int selectedDraws = 0;
    for (const ThemeCall& call : all) selectedDraws += call.state == kTabSelected;
    EXPECT_EQ(selectedDraws, 1);
}

// The Tab key through the window's own loop, as the user presses it.
TEST(ThemedSheetBehaviour, TheTabKeyChangesTabsWithoutTrappingTheFocus) {
    Themed t(kLayout);
    ASSERT_NE(t.Sheet(), nullptr);
    HWND sheet = t.Hwnd(C::SHEET);
    Pump(*t.w);
    struct Step {
        bool shift;
        int wantTab;
        bool focusStays;
    };
    // From tab 1: 2, 3, then 6 (4 is hidden, 5 disabled); at 6 the key moves the focus on; back
    // on the sheet Shift+Tab goes to 3, 2, 1 and then leaves the sheet backwards.
    const Step steps[] = {{false, 2, true}, {false, 3, true}, {false, 6, true}, {false, 6, false},
                          {true, 3, true},  {true, 2, true},  {true, 1, true},  {true, 1, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.shift ? "shift " : "") << "to " << s.wantTab);
        const int before = t.w->PropInt(C::SHEET, Prop::Selected);
        ASSERT_TRUE(testkit::Key(sheet, VK_TAB, s.shift));
        const auto events = PumpUntil(*t.w, [&] {
            return s.focusStays ? t.w->PropInt(C::SHEET, Prop::Selected) == s.wantTab : GetFocus() != sheet;
        });
        EXPECT_EQ(t.w->PropInt(C::SHEET, Prop::Selected), s.wantTab);
        EXPECT_EQ(GetFocus() == sheet, s.focusStays);
        const std::vector<Ev> want =
            before != s.wantTab ? std::vector<Ev>{{EVENT_NewSelection, C::SHEET}} : std::vector<Ev>{};
        std::vector<Ev> tabEvents;
        for (const Ev& e : events)
            if (e.control == C::SHEET) tabEvents.push_back(e);
        EXPECT_EQ(tabEvents, want);
    }
}

TEST(ThemedSheetBehaviour, ASheetWithOneSelectableTabLetsTheTabKeyGoOn) {
    Themed t(kLayout);
    for (int tab : {C::TAB2, C::TAB3, C::TAB6}) t.w->SetProp(tab, Prop::TabDisabled, "1");
    HWND sheet = t.Hwnd(C::SHEET);
    Pump(*t.w);
    ASSERT_TRUE(testkit::Key(sheet, VK_TAB));
    const auto events = PumpUntil(*t.w, [&] { return GetFocus() != sheet; });
    EXPECT_NE(GetFocus(), sheet);
    for (const Ev& e : events) EXPECT_NE(e.event, EVENT_NewSelection);
    EXPECT_EQ(t.w->PropInt(C::SHEET, Prop::Selected), 1);
}

TEST(ThemedSheetBehaviour, ADisabledSelectedTabIsReplaced) {
    struct Case {
        int start;
        std::vector<int> disable, hide;
        int want;
        bool posted;
    };
    const Case cases[] = {
        {3, {C::TAB3}, {}, 6, true},                              // the last selectable after it
        {6, {C::TAB6}, {}, 3, true},                              // none after: the last before it
        {3, {C::TAB3}, {C::TAB6}, 2, true},                       // hidden tabs are not chosen
        {1, {C::TAB1, C::TAB2, C::TAB3, C::TAB6}, {}, 1, false},  // none selectable: it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Themed t(kLayout);
        t.w->Select(C::SHEET, c.start);
        Pump(*t.w);
        for (int tab : c.disable) t.w->SetProp(tab, Prop::TabDisabled, "1");
        for (int tab : c.hide) t.w->SetProp(tab, Prop::TabHidden, "1");
        t.Painted(C::SHEET, "Tab");
        EXPECT_EQ(t.w->PropInt(C::SHEET, Prop::Selected), c.want);
        const std::vector<Ev> events = Pump(*t.w);
        EXPECT_EQ(events.size() == 1 && events[0] == (Ev{EVENT_NewSelection, C::SHEET}), c.posted);
    }
}

TEST(ThemedSheetAttach, WhatTheSheetTakesOverAndGivesBack) {
    Themed t(kLayout);
    ThemedSheet* sheet = t.Sheet();
    ASSERT_NE(sheet, nullptr);
    HWND h = t.Hwnd(C::SHEET);
    EXPECT_EQ(t.w->Prop(C::SHEET, Prop::Sheet1), "1");
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(GetPropA(h, kSheetProp), sheet);
    // On its tabs: plain check boxes and radio buttons get an object, a flat one does not; the
    // prompt and the group box turn transparent; the entry outside keeps its own.
    auto* check = dynamic_cast<ThemedButton*>(t.theming.Manager().FindControl(C::CHECK));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->PSHEET, sheet);
    EXPECT_EQ(check->AUTOCLEANUP, 0);
    EXPECT_EQ(check->BUTTONTYPE, kCheckBoxPart);
    EXPECT_EQ(dynamic_cast<ThemedButton*>(t.theming.Manager().FindControl(C::RADIO))->BUTTONTYPE, kRadioPart);
    EXPECT_EQ(t.theming.Manager().FindControl(C::FLATCHECK), nullptr);
    for (int c : {C::PROMPT, C::GROUP, C::ON1}) EXPECT_EQ(t.w->Prop(c, Prop::Transparent), "1") << c;

    // The hover timer runs while the mouse is over the tab row.
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_NE(sheet->LTIMER, 0u);
    const UINT_PTR timer = reinterpret_cast<UINT_PTR>(static_cast<ThemedControl*>(sheet));
    // Visual styles go off while the window is open: the sheet lets go of everything it took.
    t.fake.SetStylesOff(true);
    SendMessageA(t.w->ClientHandle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(t.Sheet(), nullptr);
    EXPECT_FALSE(KillTimer(h, timer));
    EXPECT_EQ(GetPropA(h, kSheetProp), nullptr);
    EXPECT_EQ(GetPropA(h, kControlProp), nullptr);
    EXPECT_EQ(GetPropA(t.Hwnd(C::CHECK), kControlProp), nullptr);
    EXPECT_EQ(t.w->Prop(C::SHEET, Prop::Sheet1), "");
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & WS_CLIPCHILDREN);
    for (int c : {C::PROMPT, C::GROUP}) EXPECT_EQ(t.w->Prop(c, Prop::Transparent), "") << c;
    // And back on: themed again.
    t.fake.SetStylesOff(false);
    SendMessageA(t.w->ClientHandle(), WM_THEMECHANGED, 0, 0);
    ASSERT_NE(t.Sheet(), nullptr);
    EXPECT_EQ(t.w->Prop(C::SHEET, Prop::Sheet1), "1");
    EXPECT_NE(t.theming.Manager().FindControl(C::CHECK), nullptr);
}

TEST(ThemedSheetAttach, ADisabledSheetStaysDisabled) {
    ControlDef controls[] = {
        {Kind::Sheet, "?SHEET", "", 5, 5, 150, 40, F_DISABLED},
        {Kind::Tab, "?TAB", "One", 0, 0, 0, 0, 0, nullptr, 0, 1},
    };
    Themed t(std::vector<ControlDef>(std::begin(controls), std::end(controls)), 150);
    ASSERT_NE(t.Sheet(), nullptr);
    EXPECT_TRUE(t.Sheet()->Attached());
    EXPECT_FALSE(IsWindowEnabled(t.Hwnd(1)));
    EXPECT_EQ(t.w->Prop(1, Prop::Enabled), "");
    t.w->Enable(1);
    EXPECT_EQ(t.Sheet()->ISENABLED, 1);
}

TEST(ThemedSheetAttach, AClassThatDoesNotOpenLeavesTheSheetPlain) {
    for (const char* failing : {"Scrollbar", "Tab"}) {
        SCOPED_TRACE(failing);
        Themed t(kLayout, false);
        if (std::string(failing) == "Tab")
            t.fake.FailClassFor(t.Hwnd(C::SHEET), failing);
        else
            t.fake.FailClass(failing);
        t.theming.Opened(*t.w);
        ThemedSheet* sheet = t.Sheet();
        ASSERT_NE(sheet, nullptr);  // kept in the list, unsubclassed
        EXPECT_FALSE(sheet->Attached());
        EXPECT_EQ(t.w->Prop(C::SHEET, Prop::Sheet1), "");
        EXPECT_EQ(t.theming.Manager().FindControl(C::CHECK), nullptr);
        EXPECT_EQ(t.w->Prop(C::PROMPT, Prop::Transparent), "");
        EXPECT_EQ(t.Painted(C::SHEET, "Tab").size(), 0u);
    }
}

TEST(ThemedSheetAttach, SheetsWithoutTabsOrWithTooManyDrawWithoutFault) {
    struct Case {
        int tabs;
        const char* caption;
    };
    const std::string longCaption(300, 'W');
    const Case cases[] = {{0, "x"}, {50, "Tab"}, {3, "          "}, {3, longCaption.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs);
        std::vector<ControlDef> controls = {{Kind::Sheet, "?SHEET", "", 5, 5, 150, 40}};
        for (int i = 0; i < c.tabs; ++i)
            controls.push_back({Kind::Tab, "?TAB", c.caption, 0, 0, 0, 0, 0, nullptr, 0, 1});
        Themed t(controls, 150);
        ThemedSheet* sheet = t.Sheet();
        ASSERT_NE(sheet, nullptr);
        t.w->SetProp(1, Prop::Selected, "99");  // beyond the tabs: ignored by the runtime
        for (TabRecord& r : sheet->TABQ) EXPECT_LE(r.STEXT.size(), 255u);
        const auto calls = t.Painted(1, "Tab");
        EXPECT_FALSE(calls.empty());  // the pane at least
        if (c.tabs == 0) {
            EXPECT_EQ(sheet->SCROLLING, 0);
        }
    }
}

TEST(ThemedSheetAttach, ALeadingBlankIsKeptAsATrailingOne) {
    ControlDef controls[] = {
        {Kind::Sheet, "?SHEET", "", 5, 5, 150, 40},
        {Kind::Tab, "?TAB", " Blank", 0, 0, 0, 0, 0, nullptr, 0, 1},
        {Kind::Tab, "?TAB", "   ", 0, 0, 0, 0, 0, nullptr, 0, 1},
    };
    EngineScope engine;
    FakeThemeApi fake;
    WindowDef def{"Blanks", 160, 50, "MS Sans Serif", 8, 0, controls};
    auto w = Window::Open(def);
    ASSERT_NE(w, nullptr);
    ThemedSheet sheet;
    sheet.UIWINDOW = w.get();
    sheet.AddTab(2);
    sheet.AddTab(3);
    ASSERT_EQ(sheet.TABQ.size(), 2u);
    EXPECT_EQ(sheet.TABQ[0].STEXT, " Blank ");
    EXPECT_EQ(sheet.TABQ[1].STEXT, std::string(255, ' '));
}

TEST(ThemedButtonState, TheEightStates) {
    struct Case {
        bool checked, disabled, pressed, hot;
        int want;
    };
    const Case cases[] = {
        {true, true, true, true, 8},    {true, false, true, true, 7},    {true, false, false, true, 6},
        {true, false, false, false, 5}, {false, true, true, true, 4},    {false, false, true, true, 3},
        {false, false, false, true, 2}, {false, false, false, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemedButton::StateFor(c.checked, c.disabled, c.pressed, c.hot), c.want);
}

TEST(ThemedButtonPaint, BoxStatePaneAndCaption) {
    Themed t(kLayout);
    auto* check = dynamic_cast<ThemedButton*>(t.theming.Manager().FindControl(C::CHECK));
    ASSERT_NE(check, nullptr);
    HWND h = t.Hwnd(C::CHECK);
    RECT cr;
    GetClientRect(h, &cr);
    struct Case {
        int check;
        bool disabled;
        int want;
    };
    const Case cases[] = {
        {BST_UNCHECKED, false, 1},     {BST_CHECKED, false, 5},
        {BST_INDETERMINATE, false, 1},  // drawn as not checked
        {BST_CHECKED, true, 8},        {BST_UNCHECKED, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(c.check), 0);
        EnableWindow(h, c.disabled ? FALSE : TRUE);
        const auto box = t.Painted(C::CHECK, "Button");
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].part, kCheckBoxPart);
        EXPECT_EQ(box[0].state, c.want);
        EXPECT_TRUE(Same(box[0].rect, RECT{0, 0, 14, cr.bottom + 2})) << Str(box[0].rect);
    }
    EnableWindow(h, TRUE);
    // Pressed, then hot.
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(t.Painted(C::CHECK, "Button")[0].state, 3);
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(t.Painted(C::CHECK, "Button")[0].state, 2);
    // The pane of the sheet behind, in the button's own coordinates, clipped to the button.
    const auto pane = t.Painted(C::CHECK, "Tab", kTabPane);
    ASSERT_EQ(pane.size(), 1u);
    RECT sheetInButton;
    GetClientRect(t.Hwnd(C::SHEET), &sheetInButton);
    MapWindowPoints(t.Hwnd(C::SHEET), h, reinterpret_cast<POINT*>(&sheetInButton), 2);
    sheetInButton.top += 21;
    EXPECT_TRUE(Same(pane[0].rect, sheetInButton)) << Str(pane[0].rect);
    EXPECT_TRUE(Same(pane[0].clip, RECT{0, 0, cr.right + 2, cr.bottom + 2})) << Str(pane[0].clip);
    // The box on the right, and a radio button's circle.
    RECT rr;
    GetClientRect(t.Hwnd(C::RIGHTCHECK), &rr);
    const auto right = t.Painted(C::RIGHTCHECK, "Button");
    ASSERT_EQ(right.size(), 1u);
    EXPECT_TRUE(Same(right[0].rect, RECT{rr.right + 2 - 16, 0, rr.right + 2, rr.bottom + 2}))
        << Str(right[0].rect);
    EXPECT_EQ(t.Painted(C::RADIO, "Button")[0].part, kRadioPart);
}

}  // namespace
}  // namespace vk::theming::test
