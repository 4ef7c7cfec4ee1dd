// The themed drop list with the fake visual-styles library: the button's width and rectangle,
// the white under it, the image of the control beside it, the button's states, the click that
// toggles the list from its real state, the border round the open list, and the ways it stays
// plain or gives everything back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/fake_theme.h"
#include "support/gui_leaks.h"
#include "support/themed_run.h"
#include "test_layout.h"
#include "theming/droplist.h"
#include "theming/edit.h"
#include "theming/engine.h"
#include "theming/window.h"
#include "tools/testkit/input.h"

namespace vk::theming::test {
namespace {

using C = KindsCtl;
using ui::Prop;
using ui::Window;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kOwnFrame = RGB(0, 128, 0);

// What the drop-down list's own procedure was handed with WM_NCPAINT (installed beneath the object).
struct NcPaintSeen {
    static inline WNDPROC next = nullptr;
    static inline RECT box{};
    static inline int calls = 0;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCPAINT) {
            ++calls;
            box = RECT{};
            if (wParam > 1) GetRgnBox(reinterpret_cast<HRGN>(wParam), &box);
        }
        return CallWindowProcW(next, hwnd, message, wParam, lParam);
    }
};

HWND HandleOf(const Window& w, int control) {
    const std::string v = w.Prop(control, Prop::Handle);
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::strtoll(v.c_str(), nullptr, 10)));
}

class DropFixture : public ::testing::Test {
  public:
    void SetUp() override {
        fake = std::make_unique<FakeThemeApi>();
        w = Window::Open(kKindsLayout);
        ASSERT_NE(w, nullptr);
        w->ListSetRows(C::DROPLIST, {{"One"}, {"Two"}, {"Three"}});
        ui::test::Pump(*w);
        w->SetProp(0, Prop::Pixels, "1");
        live = ThemedControl::LiveCount();
    }
    void TearDown() override {
        drop.reset();
        tw.reset();
        w.reset();
        EXPECT_EQ(ThemedControl::LiveCount(), 0);
        EXPECT_EQ(fake->OpenBalance(), 0);
        fake.reset();
    }
    HWND H() const { return w->ControlHandle(C::DROPLIST); }
    HWND List() const { return HandleOf(*w, w->PropInt(C::DROPLIST, Prop::DropListControl)); }
    void Attach(ThemedWindow* manager = nullptr) {
        drop = std::make_unique<ThemedDropList>();
        drop->UIWINDOW = w.get();
        drop->PWINDOW = manager;
        ASSERT_EQ(drop->Init(C::DROPLIST), 1);
    }
    std::vector<ThemeCall> Draws(const char* lowerClass) const {
        std::vector<ThemeCall> out;
        for (const ThemeCall& c : fake->Calls(Fn::DrawThemeBackground))
            if (c.themeClass == lowerClass) out.push_back(c);
        return out;
    }
    void PaintNow() {
        fake->ClearCalls();
        InvalidateRect(H(), nullptr, TRUE);
        UpdateWindow(H());
    }
    // A pixel of the client area at a point of the themed picture (buffer coordinates: the
    // control's client area starts at (1, 1)).
    COLORREF ParentPixel(int x, int y) const {
        POINT p{x - 1, y - 1};
        MapWindowPoints(H(), w->ClientHandle(), &p, 1);
        HDC dc = GetDC(w->ClientHandle());
        const COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(w->ClientHandle(), dc);
        return c;
    }
    void Click() { SendMessageA(H(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); }
    bool Open() const { return SendMessageA(H(), CB_GETDROPPEDSTATE, 0, 0) != 0; }

    EngineScope engine;
    std::unique_ptr<FakeThemeApi> fake;
    std::unique_ptr<Window> w;
    std::unique_ptr<ThemedWindow> tw;
    std::unique_ptr<ThemedDropList> drop;
    int live = 0;
};

TEST_F(DropFixture, InitMeasuresTheButtonAndSubclassesTheControlAndItsList) {
    const auto listProc = GetWindowLongPtrW(List(), GWLP_WNDPROC);
    Attach();
    RECT r{};
    GetWindowRect(H(), &r);
    EXPECT_EQ(drop->BTNWIDTH, r.bottom - r.top);  // as wide as the control is high
    EXPECT_EQ(drop->BTNSTATE, 1);
    EXPECT_EQ(drop->ISCOMBO, 0);
    EXPECT_EQ(drop->HBUTTONWND, nullptr);
    EXPECT_EQ(drop->NLISTFEQ, -2 * C::DROPLIST);
    EXPECT_EQ(drop->HLISTWND, List());
    EXPECT_EQ(GetPropA(H(), kControlProp), drop.get());
    EXPECT_EQ(GetPropA(List(), kChildProp), drop.get());
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(drop->OLDLISTWNDPROCADDR), listProc);
    EXPECT_EQ(w->Prop(0, Prop::Pixels), "1");  // the window's unit switch as it was
    drop->Kill();
    EXPECT_EQ(GetWindowLongPtrW(List(), GWLP_WNDPROC), listProc);
    EXPECT_EQ(GetPropA(List(), kChildProp), nullptr);
    EXPECT_EQ(GetPropA(H(), kControlProp), nullptr);
    EXPECT_EQ(fake->OpenBalance(), 0);  // both theme handles closed
}

TEST_F(DropFixture, TheButtonWidthIsReadInPixelsWhateverTheWindowsUnits) {
    w->SetProp(0, Prop::Pixels, "0");
    Attach();
    RECT r{};
    GetWindowRect(H(), &r);
    EXPECT_EQ(drop->BTNWIDTH, r.bottom - r.top);
    EXPECT_EQ(w->Prop(0, Prop::Pixels), "0");
}

TEST_F(DropFixture, TheWindowsDropLineHeightIsAppliedAtInit) {
    const int before = w->PropInt(C::DROPLIST, Prop::LineHeight);
    struct Case {
        int dropLineHeight, want;
    };
    for (const Case& c : {Case{0, before}, Case{-3, before}, Case{23, 23}}) {
        SCOPED_TRACE(c.dropLineHeight);
        ThemedWindow manager;
        manager.NDEFAULTDROPLINEHEIGHT = c.dropLineHeight;
        Attach(&manager);
        EXPECT_EQ(w->PropInt(C::DROPLIST, Prop::LineHeight), c.want);
        drop.reset();
    }
}

// The button rectangle D, the white pre-fill one pixel inside it, and the control's own image
// A.width - 2 - BTNWIDTH wide (up to D's left edge): pixel columns of the picture left in the
// client area.
TEST_F(DropFixture, PaintDrawsTheFrameTheImageTheWhiteAndTheButton) {
    Attach();
    PaintNow();  // first paint: classes and caches
    RECT c{};
    GetClientRect(H(), &c);
    const RECT a{0, 0, c.right + 2, c.bottom + 2};
    // The control's own picture, as a colour the fake never draws.
    {
        HDC dc = GetDC(H());
        HBRUSH brush = CreateSolidBrush(kMagenta), edge = CreateSolidBrush(kOwnFrame);
        FillRect(dc, &c, brush);
        FrameRect(dc, &c, edge);  // the native control's own frame, inside its client area
        DeleteObject(brush);
        DeleteObject(edge);
        ReleaseDC(H(), dc);
    }
    fake->ClearCalls();
    drop->Paint();

    const auto edit = Draws("edit");
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(edit[0].part, kEditPart);
    EXPECT_EQ(edit[0].state, kEditStateEditable);
    EXPECT_TRUE(EqualRect(&edit[0].rect, &a));
    const auto button = Draws("combobox");
    ASSERT_EQ(button.size(), 1u);
    const int dLeft = a.right - 2 - drop->BTNWIDTH;
    const RECT d{dLeft + 2, 1, a.right - 1, a.bottom - 1};
    EXPECT_EQ(button[0].part, kDropButtonPart);
    EXPECT_EQ(button[0].state, 1);
    EXPECT_TRUE(EqualRect(&button[0].rect, &d)) << button[0].rect.left << "," << button[0].rect.top << ","
                                                << button[0].rect.right << "," << button[0].rect.bottom;
    EXPECT_TRUE(EqualRect(&button[0].clip, &d));

    const int y = a.bottom / 2;
    const COLORREF frame = FakeThemeApi::ColorOf("edit", kEditPart, kEditStateEditable);
    struct Column {
        int x;
        COLORREF want;
        const char* what;
    } const columns[] = {
        {0, frame, "the frame left of the image"},
        {1, kMagenta, "the image's first column, over the control's own frame"},
        {dLeft, kMagenta, "the image's last column, D's left edge"},
        {dLeft + 1, RGB(255, 255, 255), "the white pre-fill"},
        {dLeft + 2, FakeThemeApi::ColorOf("combobox", kDropButtonPart, 1), "the button's first column"},
        {a.right - 2, FakeThemeApi::ColorOf("combobox", kDropButtonPart, 1), "the button's last column"},
        {a.right - 1, frame, "the frame right of the button"},
    };
    for (const Column& col : columns)
        EXPECT_EQ(ParentPixel(col.x, y), col.want) << col.what << " x=" << col.x;
    // The control's own frame is covered by its field: only the edit frame rings it.
    EXPECT_EQ(ParentPixel(dLeft / 2, 1), kMagenta);
    EXPECT_EQ(ParentPixel(dLeft / 2, a.bottom - 2), kMagenta);
    EXPECT_EQ(ParentPixel(dLeft / 2, 0), frame);
}

TEST_F(DropFixture, TheFrameStateFollowsEnabled) {
    struct Case {
        bool enabled;
        int state;
    };
    for (const Case& k : {Case{true, kEditStateEditable}, Case{false, kEditStateDisabled}}) {
        SCOPED_TRACE(k.enabled);
        k.enabled ? w->Enable(C::DROPLIST) : w->Disable(C::DROPLIST);
        Attach();
        PaintNow();
        const auto edit = Draws("edit");
        ASSERT_FALSE(edit.empty());
        EXPECT_EQ(edit.back().state, k.state);
        drop.reset();
    }
}

// 1 after Init, 2 on a mouse move, kept while the pointer stays, 0 once it has gone (timer
// stopped); a disabled control goes to 4 at the first tick with the pointer outside (timer kept).
TEST_F(DropFixture, TheButtonStateFollowsThePointerAndTheTimer) {
    Attach();
    EXPECT_EQ(drop->BTNSTATE, 1);
    PaintNow();
    ASSERT_NE(drop->HTIMER, 0u);
    SendMessageA(H(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(drop->BTNSTATE, 2);
    ASSERT_TRUE(testkit::Hover(H()));
    drop->OnTimer();
    EXPECT_EQ(drop->BTNSTATE, 2);
    EXPECT_NE(drop->HTIMER, 0u);
    testkit::Leave();
    ValidateRect(H(), nullptr);
    drop->OnTimer();
    EXPECT_EQ(drop->BTNSTATE, 0);
    EXPECT_EQ(drop->HTIMER, 0u);
    EXPECT_FALSE(KillTimer(H(), reinterpret_cast<UINT_PTR>(drop.get())));  // really stopped
    EXPECT_TRUE(GetUpdateRect(H(), nullptr, FALSE));                       // and the new look asked for

    w->Disable(C::DROPLIST);
    PaintNow();  // the paint starts the timer again
    ASSERT_NE(drop->HTIMER, 0u);
    drop->OnTimer();
    EXPECT_EQ(drop->BTNSTATE, 4);
    EXPECT_NE(drop->HTIMER, 0u);
    PaintNow();
    const auto button = Draws("combobox");
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0].state, 4);
}

TEST_F(DropFixture, InvalidateLeavesTheButtonStripToThePaint) {
    Attach();
    PaintNow();
    ValidateRect(H(), nullptr);
    drop->Invalidate();
    RECT c{}, update{};
    GetClientRect(H(), &c);
    ASSERT_TRUE(GetUpdateRect(H(), &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, c.right - drop->BTNWIDTH);
}

// A click opens a closed list and closes an open one without the control seeing it; after the list
// closed by itself (no CB_SHOWDROPDOWN passed through the control), the next click opens it at once.
TEST_F(DropFixture, AClickTogglesTheListFromItsRealState) {
    Attach();
    struct Case {
        const char* how;
        void (*close)(DropFixture&);
    } const cases[] = {
        {"a second click", [](DropFixture& f) { f.Click(); }},
        {"Escape", [](DropFixture& f) { SendMessageA(f.H(), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"the focus moved", [](DropFixture& f) { SetFocus(f.w->ControlHandle(C::BUTTON)); }},
        {"hidden by its own message", [](DropFixture& f) { SendMessageA(f.H(), CB_SHOWDROPDOWN, FALSE, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Click();
        EXPECT_TRUE(Open());
        EXPECT_EQ(drop->DROPSTATE, 1);
        EXPECT_EQ(GetFocus(), H());
        c.close(*this);
        ASSERT_FALSE(Open());
        Click();  // opens again at once
        EXPECT_TRUE(Open());
        EXPECT_EQ(drop->DROPSTATE, 1);
        SendMessageA(H(), CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_EQ(drop->DROPSTATE, 0);
        if (GetCapture()) ReleaseCapture();
    }
}

// A second click soon after the first at the same place arrives as a double click: it toggles the
// list all the same, and the control's own procedure sees neither.
TEST_F(DropFixture, ADoubleClickIsAClickToo) {
    Attach();
    static WNDPROC below = nullptr;
    static int seen = 0;
    seen = 0;
    below = drop->OLDWNDPROCADDR;
    drop->OLDWNDPROCADDR = [](HWND hwnd, UINT m, WPARAM wp, LPARAM lp) CALLBACK -> LRESULT {
        seen += m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK;
        return CallWindowProcW(below, hwnd, m, wp, lp);
    };
    Click();
    ASSERT_TRUE(Open());
    SendMessageA(H(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_FALSE(Open());
    SendMessageA(H(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_TRUE(Open());
    SendMessageA(H(), CB_SHOWDROPDOWN, FALSE, 0);
    drop->OLDWNDPROCADDR = below;
    EXPECT_EQ(seen, 0);
}

// Four one-pixel strips of the edit frame, in state 1, in the list's window DC: top, left, bottom,
// right; the list's own procedure then paints inside a region one pixel smaller, which is deleted.
TEST_F(DropFixture, TheListGetsAOnePixelBorderAndPaintsItsOwnFrameInside) {
    NcPaintSeen::next = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(List(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NcPaintSeen::Proc)));
    NcPaintSeen::calls = 0;
    Attach();
    Click();
    ASSERT_TRUE(Open());
    fake->ClearCalls();
    NcPaintSeen::calls = 0;
    SendMessageA(List(), WM_NCPAINT, 1, 0);
    RECT win{};
    GetWindowRect(List(), &win);
    const int lw = win.right - win.left, lh = win.bottom - win.top;
    const RECT want[4] = {{0, 0, lw, 1}, {0, 0, 1, lh}, {0, lh - 1, lw, lh}, {lw - 1, 0, lw, lh}};
    const auto strips = Draws("edit");
    ASSERT_EQ(strips.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strips[i].part, kEditPart);
        EXPECT_EQ(strips[i].state, 1);
        EXPECT_TRUE(EqualRect(&strips[i].rect, &want[i]));
        EXPECT_TRUE(strips[i].hasClip);
        EXPECT_TRUE(EqualRect(&strips[i].clip, &want[i]));
    }
    ASSERT_EQ(NcPaintSeen::calls, 1);
    RECT inside = win;
    InflateRect(&inside, -1, -1);
    EXPECT_TRUE(EqualRect(&NcPaintSeen::box, &inside));

    const int gdi = vk::test::LiveGdiObjects();
    for (int i = 0; i < 300; ++i) SendMessageA(List(), WM_NCPAINT, 1, 0);
    EXPECT_EQ(vk::test::LiveGdiObjects(), gdi);  // no region left per non-client paint
    SendMessageA(H(), CB_SHOWDROPDOWN, FALSE, 0);
    drop.reset();
    SetWindowLongPtrW(List(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NcPaintSeen::next));
}

TEST_F(DropFixture, AMessageForAWindowWithoutTheObjectAnswersOne) {
    EXPECT_EQ(ThemedDropList::ChildSubclassProc(List(), WM_USER + 7, 0, 0), 1);
}

TEST_F(DropFixture, WithoutTheComboboxClassNoWindowIsTouched) {
    fake->FailClass("Combobox");
    const auto proc = GetWindowLongPtrW(H(), GWLP_WNDPROC),
               listProc = GetWindowLongPtrW(List(), GWLP_WNDPROC);
    auto p = std::make_unique<ThemedDropList>();
    p->UIWINDOW = w.get();
    EXPECT_EQ(p->Init(C::DROPLIST), 0);
    EXPECT_EQ(GetWindowLongPtrW(H(), GWLP_WNDPROC), proc);
    EXPECT_EQ(GetWindowLongPtrW(List(), GWLP_WNDPROC), listProc);
    EXPECT_TRUE(vk::test::PropertiesWithPrefix(w->Handle()).empty());
    EXPECT_EQ(w->Prop(C::DROPLIST, Prop::Flat), "");
}

// "Edit" not opening for the control: the control stays as it is, its list is subclassed all the
// same, and everything goes back when the window's theming closes.
TEST_F(DropFixture, WithoutTheEditClassTheListIsSubclassedAndGivenBackAtClose) {
    fake->FailClassFor(H(), "Edit");
    const auto proc = GetWindowLongPtrW(H(), GWLP_WNDPROC),
               listProc = GetWindowLongPtrW(List(), GWLP_WNDPROC);
    tw = std::make_unique<ThemedWindow>();
    tw->OpenThemedWindow();
    tw->AttachWindow(*w, &Engine(), 0);
    auto* p = dynamic_cast<ThemedDropList*>(tw->FindControl(C::DROPLIST));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Attached());
    EXPECT_EQ(GetWindowLongPtrW(H(), GWLP_WNDPROC), proc);
    EXPECT_NE(GetWindowLongPtrW(List(), GWLP_WNDPROC), listProc);
    EXPECT_EQ(GetPropA(List(), kChildProp), p);
    tw->CloseThemedWindow();
    EXPECT_EQ(GetWindowLongPtrW(List(), GWLP_WNDPROC), listProc);
    EXPECT_EQ(GetPropA(List(), kChildProp), nullptr);
}

TEST_F(DropFixture, TheFactoryThemesDropListsAndLeavesSimpleComboBoxesAlone) {
    tw = std::make_unique<ThemedWindow>();
    tw->OpenThemedWindow();
    tw->AttachWindow(*w, &Engine(), 0);
    EXPECT_NE(dynamic_cast<ThemedDropList*>(tw->FindControl(C::DROPLIST)), nullptr);
    for (const ControlRecord& r : tw->CONTROLSQ) {
        if (r.NFEQ == C::DROPLIST) {
            EXPECT_EQ(r.BTYPE, 33);
        }
    }
    EXPECT_EQ(tw->FindControl(C::COMBO), nullptr);  // no drop-down part
    tw->CloseThemedWindow();
}

// Rows of any number and length, and a drop list hidden or disabled when the look attaches and
// changed later: the paint follows, and the list still opens and closes.
TEST_F(DropFixture, RowsVisibilityAndStateChangedAfterAttach) {
    struct Case {
        const char* name;
        int rows;
        std::size_t length;
        bool hidden, disabled;
    } const cases[] = {
        {"no rows", 0, 0, false, false},           {"a thousand rows", 1000, 8, false, false},
        {"very long rows", 5, 2000, false, false}, {"hidden at attach", 3, 8, true, false},
        {"disabled at attach", 3, 8, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({std::string(c.length, static_cast<char>('a' + i % 26))});
        w->ListSetRows(C::DROPLIST, rows);
        if (c.hidden) w->Hide(C::DROPLIST);
        if (c.disabled) w->Disable(C::DROPLIST);
        Attach();
        const int width = drop->BTNWIDTH;
        // Painted from the window's own loop, where the object reads the control's state again.
        auto paint = [&] {
            fake->ClearCalls();
            InvalidateRect(H(), nullptr, TRUE);
            ui::test::Pump(*w);
        };
        paint();
        if (c.hidden) {
            EXPECT_TRUE(Draws("edit").empty());
            w->Unhide(C::DROPLIST);
            paint();
        }
        ASSERT_FALSE(Draws("edit").empty());
        EXPECT_EQ(Draws("edit").back().state, c.disabled ? kEditStateDisabled : kEditStateEditable);
        if (c.disabled) {
            w->Enable(C::DROPLIST);
            paint();
            ASSERT_FALSE(Draws("edit").empty());
            EXPECT_EQ(Draws("edit").back().state, kEditStateEditable);
        }
        EXPECT_EQ(drop->BTNWIDTH, width);
        Click();
        EXPECT_TRUE(Open());
        Click();
        EXPECT_FALSE(Open());
        if (GetCapture()) ReleaseCapture();
        drop.reset();
    }
}

// ---- the drop combo: an entry, a drop-button window over its right end, a drop-down list ----

class ComboFixture : public DropFixture {
  public:
    HWND E() const { return w->ControlHandle(C::DROPCOMBO); }
    HWND Button() const { return HandleOf(*w, w->PropInt(C::DROPCOMBO, Prop::DropButtonControl)); }
    HWND ComboList() const { return HandleOf(*w, w->PropInt(C::DROPCOMBO, Prop::DropListControl)); }
    void AttachCombo() {
        w->ListSetRows(C::DROPCOMBO, {{"One"}, {"Two"}});
        drop = std::make_unique<ThemedDropList>();
        drop->UIWINDOW = w.get();
        ASSERT_EQ(drop->Init(C::DROPCOMBO), 1);
    }
    bool ComboOpen() const { return SendMessageA(Button(), CB_GETDROPPEDSTATE, 0, 0) != 0; }
};

TEST_F(ComboFixture, InitMeasuresTheButtonWindowAndSubclassesAllThree) {
    ASSERT_NE(Button(), nullptr);
    const auto buttonProc = GetWindowLongPtrW(Button(), GWLP_WNDPROC),
               listProc = GetWindowLongPtrW(ComboList(), GWLP_WNDPROC);
    AttachCombo();
    RECT b{};
    GetWindowRect(Button(), &b);
    EXPECT_EQ(drop->ISCOMBO, 1);
    EXPECT_EQ(drop->NBUTTONFEQ, -2 * C::DROPCOMBO - 1);
    EXPECT_EQ(drop->HBUTTONWND, Button());
    EXPECT_EQ(drop->BTNWIDTH, b.right - b.left - 2);
    EXPECT_EQ(drop->HLISTWND, ComboList());
    EXPECT_EQ(GetPropA(E(), kControlProp), drop.get());
    EXPECT_EQ(GetPropA(Button(), kChildProp), drop.get());
    EXPECT_EQ(GetPropA(ComboList(), kChildProp), drop.get());
    EXPECT_EQ(w->PropInt(drop->NBUTTONFEQ, Prop::Flat), 0);
    EXPECT_EQ(w->Prop(drop->NBUTTONFEQ, Prop::Appearance), "0");
    drop->Kill();
    EXPECT_EQ(GetWindowLongPtrW(Button(), GWLP_WNDPROC), buttonProc);
    EXPECT_EQ(GetWindowLongPtrW(ComboList(), GWLP_WNDPROC), listProc);
    EXPECT_EQ(GetPropA(Button(), kChildProp), nullptr);
    EXPECT_EQ(GetPropA(ComboList(), kChildProp), nullptr);
}

// No white pre-fill for a combo: the button part is drawn over the whole of D.
TEST_F(ComboFixture, PaintDrawsTheButtonOverDWithoutWhite) {
    AttachCombo();
    fake->ClearCalls();
    InvalidateRect(E(), nullptr, TRUE);
    UpdateWindow(E());
    RECT c{};
    GetClientRect(E(), &c);
    const RECT a{0, 0, c.right + 2, c.bottom + 2};
    const RECT d{a.right - 2 - drop->BTNWIDTH, 1, a.right - 1, a.bottom - 1};
    const auto button = Draws("combobox");
    ASSERT_EQ(button.size(), 1u);
    EXPECT_TRUE(EqualRect(&button[0].rect, &d)) << button[0].rect.left << "," << button[0].rect.top << ","
                                                << button[0].rect.right << "," << button[0].rect.bottom;
    EXPECT_EQ(button[0].state, 1);
}

// The button window never paints itself (the entry's paint draws it), and its own procedure never
// sees the paint.
TEST_F(ComboFixture, TheButtonsOwnPaintIsValidatedAndNeverPainted) {
    AttachCombo();
    static WNDPROC below = nullptr;
    static int paints = 0;
    paints = 0;
    below = drop->OLDBTNWNDPROCADDR;
    drop->OLDBTNWNDPROCADDR = [](HWND hwnd, UINT m, WPARAM wp, LPARAM lp) CALLBACK -> LRESULT {
        paints += m == WM_PAINT;
        return CallWindowProcW(below, hwnd, m, wp, lp);
    };
    InvalidateRect(Button(), nullptr, TRUE);
    UpdateWindow(Button());
    EXPECT_FALSE(GetUpdateRect(Button(), nullptr, FALSE));
    drop->OLDBTNWNDPROCADDR = below;
    EXPECT_EQ(paints, 0);
}

// A click on the button toggles the list from its real state and gives the entry the focus; a click
// on the entry part is the entry's own (the list stays as it is).
TEST_F(ComboFixture, AClickOnTheButtonTogglesAndOneOnTheEntryIsTheEntrys) {
    AttachCombo();
    auto press = [](HWND h) { SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); };
    press(Button());
    EXPECT_TRUE(ComboOpen());
    EXPECT_EQ(drop->DROPSTATE, 1);
    EXPECT_EQ(GetFocus(), E());
    press(Button());
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(drop->DROPSTATE, 0);
    press(Button());
    ASSERT_TRUE(ComboOpen());
    SendMessageA(E(), WM_KEYDOWN, VK_ESCAPE, 0);  // closes by itself: no CB_SHOWDROPDOWN through the button
    ASSERT_FALSE(ComboOpen());
    EXPECT_EQ(drop->DROPSTATE, 1);
    press(Button());  // opens at once
    EXPECT_TRUE(ComboOpen());
    SendMessageA(Button(), CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageA(E(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    press(E());
    SendMessageA(E(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(ComboOpen());
    EXPECT_EQ(GetFocus(), E());
    if (GetCapture()) ReleaseCapture();
}

// A mouse move over the button makes it hot, and the timer keeps it hot while the pointer stays on
// the button (which is not the entry's window).
TEST_F(ComboFixture, TheButtonIsHotWhileThePointerIsOnIt) {
    AttachCombo();
    InvalidateRect(E(), nullptr, TRUE);
    UpdateWindow(E());
    SendMessageA(Button(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(drop->BTNSTATE, 2);
    ASSERT_TRUE(testkit::Hover(Button()));
    drop->OnTimer();
    EXPECT_EQ(drop->BTNSTATE, 2);
    testkit::Leave();
    drop->OnTimer();
    EXPECT_EQ(drop->BTNSTATE, 0);
}

TEST_F(ComboFixture, WithoutTheEditClassTheButtonAndListAreSubclassedAndGivenBackAtClose) {
    fake->FailClassFor(E(), "Edit");
    const auto proc = GetWindowLongPtrW(E(), GWLP_WNDPROC),
               buttonProc = GetWindowLongPtrW(Button(), GWLP_WNDPROC),
               listProc = GetWindowLongPtrW(ComboList(), GWLP_WNDPROC);
    tw = std::make_unique<ThemedWindow>();
    tw->OpenThemedWindow();
    tw->AttachWindow(*w, &Engine(), 0);
    auto* p = dynamic_cast<ThemedDropList*>(tw->FindControl(C::DROPCOMBO));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->Attached());
    EXPECT_EQ(GetWindowLongPtrW(E(), GWLP_WNDPROC), proc);
    EXPECT_EQ(GetPropA(Button(), kChildProp), p);
    EXPECT_EQ(GetPropA(ComboList(), kChildProp), p);
    for (const ControlRecord& r : tw->CONTROLSQ) {
        if (r.NFEQ == C::DROPCOMBO) {
            EXPECT_EQ(r.BTYPE, 34);
        }
    }
    tw->CloseThemedWindow();
    EXPECT_EQ(GetWindowLongPtrW(Button(), GWLP_WNDPROC), buttonProc);
    EXPECT_EQ(GetWindowLongPtrW(ComboList(), GWLP_WNDPROC), listProc);
    EXPECT_EQ(GetPropA(Button(), kChildProp), nullptr);
    EXPECT_EQ(GetPropA(ComboList(), kChildProp), nullptr);
}

// The window closing with the list open: the list closes, every subclass and property goes.
TEST_F(DropFixture, ClosingTheWindowWithTheListOpenLeavesNothing) {
    tw = std::make_unique<ThemedWindow>();
    tw->OpenThemedWindow();
    tw->AttachWindow(*w, &Engine(), 0);
    auto* p = dynamic_cast<ThemedDropList*>(tw->FindControl(C::DROPLIST));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Attached());
    Click();
    ASSERT_TRUE(Open());
    const HWND list = List();
    tw->CloseThemedWindow();
    w.reset();
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(ThemedControl::LiveCount(), live);
}

}  // namespace
}  // namespace vk::theming::test
