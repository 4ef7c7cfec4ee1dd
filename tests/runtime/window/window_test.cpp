// Windows from layouts: positions, the event loop, bound entries, states, sheets, modality.
#include "runtime/win32/window.h"

#include <windows.h>
#include <gtest/gtest.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>

#include <string>

#include "window_fixture.h"

namespace vk::ui::test {
namespace {

namespace C {
// The numbers follow the order of kControls starting at 1, and the layout test depends on it when
// it looks up kControls[c - 1]. A control inserted in one list alone would break that lookup.
enum : int { OK = 1, NAME, OTHER, SHEET, TAB1, TAB2, ON1, ON2, ON2ENTRY, PROGRESS, IMAGE, GROUP, NOTES, DEF };
}

// Three controls belong to tabs: ON1 to TAB1, ON2 and ON2ENTRY to TAB2. ON1 and ON2 share a
// position because their tabs are not shown together. Their coordinates count from the client area
// and not from the sheet, as the layout test confirms for ON1 and ON2ENTRY.
const ControlDef kControls[] = {
    {Kind::Button, "?OK", "OK", 10, 10, 50, 14},
    {Kind::Entry, "?NAME", "", 10, 30, 100, 11, 0, nullptr, 0, 0, "s20"},
    {Kind::Entry, "?OTHER", "", 10, 45, 100, 11},
    {Kind::Sheet, "?SHEET", "", 120, 5, 150, 90},
    {Kind::Tab, "?TAB1", "One", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB2", "Two", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::String, "?ON1", "On one", 130, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB1},
    {Kind::String, "?ON2", "On two", 130, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB2},
    {Kind::Entry, "?ON2ENTRY", "", 130, 40, 60, 11, 0, nullptr, 0, C::TAB2},
    {Kind::Progress, "?PROGRESS", "", 10, 70, 100, 8},
    {Kind::Image, "?IMAGE", "", 10, 82, 0, 0, F_NATURAL, nullptr, 101},
    {Kind::Group, "?GROUP", "Group", 10, 100, 100, 30},
    {Kind::Text, "?NOTES", "", 120, 100, 150, 30, F_VSCROLL},
    {Kind::Button, "?DEF", "Default", 200, 140, 50, 14, F_DEFAULT},
};
// Two entries make two status zones, so zone 2 can be written in the tests and zone 3 does not
// exist.
const int kZones[] = {60, -1};
const WindowDef kLayout{"Runtime test", 280, 160, "MS Sans Serif", 8, 101, kControls, kZones};

bool Visible(Window& w, int c) {
    // IsWindowVisible also looks at the parents, so this answers true only while the frame and
    // client area are shown too.
    return IsWindowVisible(w.ControlHandle(c)) != FALSE;
}

RECT InClient(Window& w, int c) {
    RECT r;
    GetWindowRect(w.ControlHandle(c), &r);
    // Both corners are mapped from the screen to the client area, the coordinate system in which
    // the layout places its controls.
    MapWindowPoints(HWND_DESKTOP, w.ClientHandle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(WindowLayout, ControlsSitAtTheirDialogUnitPositions) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    // Base units of the window font, worked out here independently of the runtime.
    HDC dc = GetDC(nullptr);
    // A negative height asks for a character height and not a cell height. At 96 dots per inch 8
    // points give -11, from 8 * 96 / 72 = 10.67 rounded.
    HFONT f = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE sz;
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    SIZE on1;
    GetTextExtentPoint32A(dc, "On one", 6, &on1);
    // The old font goes back into the context before the new one is deleted, since a selected font
    // must not be deleted.
    SelectObject(dc, old);
    DeleteObject(f);
    ReleaseDC(nullptr, dc);
    // The horizontal base unit is the mean width of the 52 letters, rounded: cx / 26 is twice the
    // mean, and adding 1 before halving rounds it. A width of 310 gives 11, then 12 / 2 = 6. The
    // vertical one is the height of the font.
    const int bx = (sz.cx / 26 + 1) / 2, by = tm.tmHeight;
    // Four horizontal dialog units make one base width and eight vertical ones a base height.
    // MulDiv rounds to the nearest pixel, so with a base width of 6 an x of 10 becomes 15, and
    // with a height of 13 an h of 14 becomes 23.
    auto px = [&](int du) { return MulDiv(du, bx, 4); };
    auto py = [&](int du) { return MulDiv(du, by, 8); };

    RECT client;
    GetClientRect(w->ClientHandle(), &client);
    EXPECT_EQ(client.right, px(280));
    EXPECT_EQ(client.bottom, py(160));
    // The list leaves out the tabs, which have no window, and the controls of natural size, whose
    // layout width and height are 0 and cannot be compared.
    for (int c : {C::OK, C::NAME, C::OTHER, C::SHEET, C::ON2ENTRY, C::PROGRESS, C::GROUP, C::NOTES, C::DEF}) {
        SCOPED_TRACE(c);
        const ControlDef& d = kControls[c - 1];
        const RECT r = InClient(*w, c);
        EXPECT_EQ(r.left, px(d.x));
        EXPECT_EQ(r.top, py(d.y));
        EXPECT_EQ(r.right - r.left, px(d.w));
        EXPECT_EQ(r.bottom - r.top, py(d.h));
        // The window's identifier is the control number.
        EXPECT_EQ(GetDlgCtrlID(w->ControlHandle(c)), c);
        EXPECT_EQ(GetParent(w->ControlHandle(c)), w->ClientHandle());
    }
    // A label of natural size: placed by its dialog units, as wide as its text.
    const RECT r = InClient(*w, C::ON1);
    EXPECT_EQ(r.left, px(130));
    EXPECT_EQ(r.top, py(25));
    // The runtime may add a few pixels around the text, so the width is checked as a range from
    // the text's own width to 4 more.
    EXPECT_GE(r.right - r.left, on1.cx);
    EXPECT_LE(r.right - r.left, on1.cx + 4);
    // The client area and the status bar share the frame.
    EXPECT_EQ(GetParent(w->ClientHandle()), w->Handle());
    // The count includes the two tabs, although the next check finds no window for them.
    EXPECT_EQ(w->ControlCount(), 14);
    EXPECT_EQ(w->ControlHandle(C::TAB1), nullptr);  // tabs have no window of their own
    EXPECT_EQ(w->ControlHandle(99), nullptr);
}

TEST(WindowLoop, EventsArriveInOrderAndCloseEndsTheLoop) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    // Takes the opening event by hand, so the list from RunScript begins with what the step
    // raises.
    ASSERT_TRUE(w->Accept());
    EXPECT_EQ(w->Event(), EVENT_OpenWindow);
    const auto got = RunScript(*w, {
                                       [](Window& win) {
                                           win.Post(EVENT_User + 1, C::NAME);
                                           // The click is sent between two posts, so its event
                                           // must take its place in the same queue: behind the
                                           // first user event and ahead of the second. When the
                                           // window next goes idle no steps are left, and
                                           // RunScript closes it.
                                           SendMessageA(win.ControlHandle(C::OK), BM_CLICK, 0, 0);
                                           win.Post(EVENT_User + 2);
                                       },
                                   });
    const std::vector<Ev> want{
        {EVENT_User + 1, C::NAME}, {EVENT_Accepted, C::OK}, {EVENT_User + 2, 0}, {EVENT_CloseWindow, 0}};
    EXPECT_EQ(got, want);
    // Asked twice, because the end of the loop has to be a lasting state and not a single answer.
    EXPECT_FALSE(w->Accept());
    EXPECT_FALSE(w->Accept());
    w->Post(EVENT_User + 3);  // after the end nothing more is handed out
    EXPECT_FALSE(w->Accept());
}

TEST(WindowLoop, SystemCloseAndCloseCallsGiveOneCloseEvent) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    const auto got = RunScript(*w, {[](Window& win) {
        // This message is posted and therefore handled after the two direct calls to Close. Three
        // requests by two routes must still come out as a single event.
        PostMessageA(win.Handle(), WM_CLOSE, 0, 0);
        win.Close();
        win.Close();
    }});
    int closes = 0;
    for (const Ev& e : got) closes += e.event == EVENT_CloseWindow;
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(got.front(), (Ev{EVENT_OpenWindow, 0}));
    EXPECT_EQ(got.back(), (Ev{EVENT_CloseWindow, 0}));
    // The window stays until its object goes, so a closing hook can still reach it.
    EXPECT_TRUE(IsWindow(w->Handle()));
    // The handle is kept apart because w can no longer be asked for it after the reset.
    HWND frame = w->Handle();
    w.reset();
    EXPECT_FALSE(IsWindow(frame));
}

TEST(WindowLoop, TimerRaisesTimerEvents) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    w->SetTimer(2);
    EXPECT_EQ(w->Timer(), 2);
    int timers = 0;
    // An idle hook that does nothing keeps the loop waiting for the timer. It is set directly,
    // without the fixture's hook stack, so the test removes it itself afterwards.
    SetIdleHook([](Window&) {});
    while (w->Accept()) {
        // The order of the conditions matters: the counter goes up just for timer events, and the
        // third one closes the window, which ends the loop.
        if (w->Event() == EVENT_Timer && ++timers == 3) w->Close();
    }
    SetIdleHook(nullptr);
    EXPECT_EQ(timers, 3);
}

TEST(WindowBinding, EntriesRoundTrip) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    std::string name = "Smith               ";  // blank-padded, as values are
    std::string other = "first";
    std::string notes = "line one\nline two";
    w->Bind(C::NAME, &name, 20);
    w->Bind(C::OTHER, &other, 5);
    w->Bind(C::NOTES, &notes, 100);
    // The value's trailing blanks do not reach the entry.
    EXPECT_EQ(w->Text(C::NAME), "Smith");
    // The value keeps bare line feeds, while a multi-line edit control breaks lines at a carriage
    // return and line feed, so the text is converted on its way in.
    EXPECT_EQ(w->Text(C::NOTES), "line one\r\nline two");
    Pump(*w);

    // Typing and leaving the entry: the value follows and the entry is accepted.
    SetFocus(w->ControlHandle(C::NAME));
    SetWindowTextA(w->ControlHandle(C::NAME), "Jones");
    // Text set by a program does not count as typing, so the modify flag is raised by hand. That
    // flag decides whether leaving the entry accepts it, as the unchanged entry further down
    // shows.
    SendMessageA(w->ControlHandle(C::NAME), EM_SETMODIFY, TRUE, 0);
    SetFocus(w->ControlHandle(C::OTHER));
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_Accepted, C::NAME}}));
    EXPECT_EQ(name, "Jones");

    // Enter accepts the entry that has the focus; the value is cut at its capacity.
    SetWindowTextA(w->ControlHandle(C::OTHER), "abcdefghij");
    SendMessageA(w->ControlHandle(C::OTHER), EM_SETMODIFY, TRUE, 0);
    // Posted and not sent, so that the key passes through the message loop that Pump runs, as a
    // real key press does.
    PostMessageA(w->ControlHandle(C::OTHER), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_Accepted, C::OTHER}}));
    // The value was bound with a capacity of 5, so ten typed characters leave the first five.
    EXPECT_EQ(other, "abcde");

    // Leaving an entry that was not changed accepts nothing.
    SetFocus(w->ControlHandle(C::NAME));
    EXPECT_TRUE(Pump(*w).empty());

    // Display shows the program's values again.
    name = "Brown";
    // Without an argument Display refreshes the bound controls together; with a control number, as
    // below, it is asked for that one.
    w->Display();
    EXPECT_EQ(w->Text(C::NAME), "Brown");
    other = "xy";
    w->Display(C::OTHER);
    EXPECT_EQ(w->Text(C::OTHER), "xy");

    // A label of natural size grows with the value it shows.
    std::string label = "On one";
    w->Bind(C::ON1, &label, 50);
    const RECT before = InClient(*w, C::ON1);
    label = "On one, and a good deal longer";
    w->Display(C::ON1);
    const RECT after = InClient(*w, C::ON1);
    // The text grows from 6 to 30 characters, so more than double the width is a loose bound that
    // holds whatever the exact letter widths are. The left edge must stay where it was.
    EXPECT_GT(after.right - after.left, 2 * (before.right - before.left));
    EXPECT_EQ(after.left, before.left);
}

TEST(WindowBinding, ClosingTheWindowLeavesBoundValuesAlone) {
    // The program may have let its values go before the window: an entry still holding the focus
    // and typed text must not write into them while it is destroyed.
    auto name = std::make_unique<std::string>("Smith");
    // The string stays alive past the window on purpose of the check: a write during destruction
    // would change it and be seen.
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    w->Bind(C::NAME, name.get(), 20);
    Pump(*w);
    SetFocus(w->ControlHandle(C::NAME));
    SetWindowTextA(w->ControlHandle(C::NAME), "Jones");
    SendMessageA(w->ControlHandle(C::NAME), EM_SETMODIFY, TRUE, 0);
    // If the entry did not have the focus, destroying the window would not take it away and the
    // test would prove nothing.
    ASSERT_EQ(GetFocus(), w->ControlHandle(C::NAME));
    w.reset();
    EXPECT_EQ(*name, "Smith");
}

TEST(WindowKeys, EnterPressesTheDefaultButtonAndEscapePressesNothing) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    Pump(*w);
    // The sheet is not a button and has no use for Enter, so the key falls to the control marked
    // F_DEFAULT.
    SetFocus(w->ControlHandle(C::SHEET));
    PostMessageA(w->ControlHandle(C::SHEET), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_Accepted, C::DEF}}));
    // A dialog manager would turn these into commands 1 and 2, i.e. presses of controls 1 and 2.
    PostMessageA(w->ControlHandle(C::SHEET), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(Pump(*w).empty());
    SetFocus(w->ControlHandle(C::OK));
    PostMessageA(w->ControlHandle(C::OK), WM_KEYDOWN, VK_RETURN, 0);
    // A button with the focus takes Enter for itself, ahead of the default button.
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_Accepted, C::OK}}));
}

TEST(WindowStates, EnableDisableHideUnhideReachTheWin32Windows) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    for (int c : {C::OK, C::NAME, C::PROGRESS, C::NOTES, C::GROUP}) {
        SCOPED_TRACE(c);
        HWND h = w->ControlHandle(c);
        w->Disable(c);
        EXPECT_FALSE(IsWindowEnabled(h));
        // A state that is off reads as an empty string and one that is on as 1, for Enabled and
        // Visible alike.
        EXPECT_EQ(w->Prop(c, Prop::Enabled), "");
        w->Enable(c);
        EXPECT_TRUE(IsWindowEnabled(h));
        EXPECT_EQ(w->PropInt(c, Prop::Enabled), 1);
        w->Hide(c);
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_EQ(w->Prop(c, Prop::Visible), "");
        w->Unhide(c);
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(w->PropInt(c, Prop::Visible), 1);
    }
    // A disabled button raises nothing when clicked.
    Pump(*w);
    w->Disable(C::OK);
    SendMessageA(w->ControlHandle(C::OK), BM_CLICK, 0, 0);
    // Whatever event arrives here is a failure, and the message names the event and its control.
    for (const Ev& e : Pump(*w)) ADD_FAILURE() << "event " << e.event << " from " << e.control;
}

TEST(WindowStates, WaitCursorShowsOverTheClientAreaAndControlsButNotTheBorders) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    struct Case {
        const char* what;
        // Becomes both the receiver of WM_SETCURSOR and its wParam; the hit code travels in the
        // low word of lParam.
        HWND under;  // the window the mouse is over
        WORD hit;
        bool waiting, expectWait;
    } cases[] = {
        {"button", w->ControlHandle(C::OK), HTCLIENT, true, true},
        {"scroll bar of a text", w->ControlHandle(C::NOTES), HTVSCROLL, true, true},
        {"client area", w->ClientHandle(), HTCLIENT, true, true},
        {"frame's client part", w->Handle(), HTCLIENT, true, true},
        {"frame's left border", w->Handle(), HTLEFT, true, false},
        {"caption", w->Handle(), HTCAPTION, true, false},
        {"button, not waiting", w->ControlHandle(C::OK), HTCLIENT, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->WaitCursor(c.waiting);
        // Clears the cursor before the message, so a wait cursor left by the previous case cannot
        // pass for a new one.
        SetCursor(nullptr);
        SendMessageA(c.under, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.under),
                     MAKELPARAM(c.hit, WM_MOUSEMOVE));
        // Compares two truth values, so the border cases fail if the wait cursor does appear
        // there. LoadCursor gives a shared handle for a system cursor, which makes comparing
        // handles enough.
        EXPECT_EQ(GetCursor() == wait, c.expectWait);
    }
    w->WaitCursor(false);
}

// Sits in front of the sheet's own window procedure, counts the one message through the pointer in
// the reference data, and passes everything on so that the sheet works as usual.
LRESULT CALLBACK CountTabShown(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR count) {
    if (m == kSheetTabShownMessage) ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(h, m, w, l);
}

TEST(WindowSheet, TellsTheSheetWindowWhenItsTabChanges) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    int told = 0;
    HWND sheet = w->ControlHandle(C::SHEET);
    SetWindowSubclass(sheet, &CountTabShown, 1, reinterpret_cast<DWORD_PTR>(&told));
    // The tab is changed by the method and then by the property; both routes must tell the sheet
    // once, and by the time the call returns.
    w->Select(C::SHEET, 2);
    EXPECT_EQ(told, 1);
    w->SetProp(C::SHEET, Prop::Selected, "1");
    EXPECT_EQ(told, 2);
    // The counter is a local that goes out of scope before the window does, so the subclass has to
    // be removed while both still exist.
    RemoveWindowSubclass(sheet, &CountTabShown, 1);
}

TEST(WindowSheet, OnlyTheSelectedTabsControlsShow) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Visible(*w, C::ON1));
    EXPECT_FALSE(Visible(*w, C::ON2));
    EXPECT_FALSE(Visible(*w, C::ON2ENTRY));
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 1);

    w->Select(C::SHEET, 2);
    EXPECT_FALSE(Visible(*w, C::ON1));
    EXPECT_TRUE(Visible(*w, C::ON2));
    EXPECT_TRUE(Visible(*w, C::ON2ENTRY));
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 2);
    EXPECT_EQ(SendMessageA(w->ControlHandle(C::SHEET), TCM_GETCURSEL, 0, 0), 1);

    // A control hidden by the program stays hidden across tab changes; hiding the sheet hides all.
    w->Hide(C::ON2);
    // Select takes a tab's own number here, in place of the sheet with an index as above.
    w->Select(C::TAB1);
    w->Select(C::TAB2);
    EXPECT_FALSE(Visible(*w, C::ON2));
    EXPECT_TRUE(Visible(*w, C::ON2ENTRY));
    w->Hide(C::SHEET);
    EXPECT_FALSE(Visible(*w, C::ON2ENTRY));
    // Unhiding the sheet brings back the controls of the selected tab, not those of the other:
    // ON2ENTRY returns and ON1 stays hidden.
    w->Unhide(C::SHEET);
    EXPECT_TRUE(Visible(*w, C::ON2ENTRY));
    EXPECT_FALSE(Visible(*w, C::ON1));

    // Selecting a control on a tab not shown brings that tab forward.
    w->Select(C::TAB1);
    w->Select(C::ON2ENTRY);
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 2);
    EXPECT_TRUE(Visible(*w, C::ON2ENTRY));
    EXPECT_EQ(GetFocus(), w->ControlHandle(C::ON2ENTRY));

    // The user choosing a tab: tab changing, then new selection, from the sheet.
    Pump(*w);
    HWND sheet = w->ControlHandle(C::SHEET);
    // TCM_SETCURSEL sends no notifications, so the test plays the user's click in its three parts:
    // the notice before the change, the change itself, and the notice after it. They go to the
    // client area because it is the sheet's parent.
    NMHDR nm{sheet, static_cast<UINT_PTR>(C::SHEET), static_cast<UINT>(TCN_SELCHANGING)};
    SendMessageA(w->ClientHandle(), WM_NOTIFY, C::SHEET, reinterpret_cast<LPARAM>(&nm));
    // The native selection has to move before TCN_SELCHANGE is sent, because that notification
    // carries no index and tells of a change already made.
    SendMessageA(sheet, TCM_SETCURSEL, 0, 0);
    nm.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(w->ClientHandle(), WM_NOTIFY, C::SHEET, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_TabChanging, C::SHEET}, {EVENT_NewSelection, C::SHEET}}));
    EXPECT_TRUE(Visible(*w, C::ON1));
    EXPECT_FALSE(Visible(*w, C::ON2ENTRY));
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 1);
}

TEST(WindowSetters, TextCaptionStatusProgress) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    w->SetCaption("Backup/Restore Data Files");
    char buf[64];
    GetWindowTextA(w->Handle(), buf, sizeof buf);
    EXPECT_STREQ(buf, "Backup/Restore Data Files");
    EXPECT_EQ(w->Caption(), "Backup/Restore Data Files");

    w->SetText(C::OK, "View Backup Set");
    GetWindowTextA(w->ControlHandle(C::OK), buf, sizeof buf);
    EXPECT_STREQ(buf, "View Backup Set");
    w->SetText(C::TAB2, "Second");
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(w->ControlHandle(C::SHEET), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(buf, "Second");
    EXPECT_EQ(w->Text(C::TAB2), "Second");

    w->SetStatus(2, "Tuesday, October 25, 2022");
    // Writing to a zone that does not exist is ignored, and reading it gives an empty string.
    w->SetStatus(3, "no such zone");
    EXPECT_EQ(w->Status(2), "Tuesday, October 25, 2022");
    EXPECT_EQ(w->Status(3), "");
    // Control 0 stands for the window itself, and the last argument picks the zone, counted from
    // 1.
    EXPECT_EQ(w->Prop(0, Prop::StatusText, 2), "Tuesday, October 25, 2022");
    HWND status = FindWindowExA(w->Handle(), nullptr, STATUSCLASSNAMEA, nullptr);
    ASSERT_NE(status, nullptr);
    // SB_GETTEXTA is told no buffer size, so buf must be large enough for the text: 25 characters
    // and the closing zero fit in 64. Zone 2 is part 1 for the native bar.
    SendMessageA(status, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "Tuesday, October 25, 2022");

    // Values are held within 0 and 100: 150 ends at 100 and -5 at 0. The control's text is the
    // position it ended at, not the number passed in.
    for (auto [set, want] : {std::pair{40, 40}, {150, 100}, {-5, 0}}) {
        w->SetProgress(C::PROGRESS, set);
        EXPECT_EQ(SendMessageA(w->ControlHandle(C::PROGRESS), PBM_GETPOS, 0, 0), want);
        EXPECT_EQ(w->Text(C::PROGRESS), std::to_string(want));
    }
    w->SetText(C::PROGRESS, "75");
    EXPECT_EQ(SendMessageA(w->ControlHandle(C::PROGRESS), PBM_GETPOS, 0, 0), 75);
}

BOOL CALLBACK FindTip(HWND h, LPARAM p) {
    char cls[64];
    GetClassNameA(h, cls, sizeof cls);
    // Keeps the handle and lets the enumeration run on, so with several tip windows the last one
    // found would win. The output stays null when there is none.
    if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0) *reinterpret_cast<HWND*>(p) = h;
    return TRUE;
}

TEST(WindowTips, ToolTipsKeepTheirLines) {
    const ControlDef controls[] = {
        {Kind::Button, "?A", "A", 5, 5, 40, 14, 0,
         "Backup Data only\n(click drop option to backup Program + Data)"},
        {Kind::Button, "?B", "B", 50, 5, 40, 14},
    };
    const WindowDef layout{"Tips", 100, 30, "MS Sans Serif", 8, 0, controls};
    auto w = Window::Open(layout);
    ASSERT_NE(w, nullptr);
    HWND tip = nullptr;
    // A tip window is not a child of the frame, so it is looked for among the thread's top-level
    // windows.
    EnumThreadWindows(GetCurrentThreadId(), &FindTip, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip, nullptr);
    // Just the first button has a tip text in the layout, so one tool is registered.
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_GT(SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 0);  // without it the tip is one line
    char text[200] = "";
    TOOLINFOA ti{};
    ti.cbSize = sizeof(ti);
    // A tool is found by the pair of its owner window and its id, and here the id is the button's
    // window handle. The text comes back with the line feed turned into a carriage return and line
    // feed.
    ti.hwnd = w->ClientHandle();
    ti.uId = reinterpret_cast<UINT_PTR>(w->ControlHandle(1));
    ti.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "Backup Data only\r\n(click drop option to backup Program + Data)");
}

TEST(WindowModal, AWindowOpenedInsideAnotherIsModalOverIt) {
    auto outer = Window::Open(kLayout);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(CurrentWindow(), outer.get());
    bool checked = false;
    // The step runs from the outer window's idle hook, so the inner loop is nested in the outer
    // one. The fixture's hook stack puts the outer hook back when the inner script ends.
    RunScript(*outer, {[&](Window& win) {
        auto inner = Window::Open(kLayout);
        // A failed assertion leaves the lambda alone and not the test, which is why checked is set
        // at the end and tested afterwards.
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(CurrentWindow(), inner.get());
        EXPECT_EQ(GetWindow(inner->Handle(), GW_OWNER), win.Handle());
        EXPECT_FALSE(IsWindowEnabled(win.Handle()));
        const auto innerEvents = RunScript(*inner, {[](Window& w2) { w2.Post(EVENT_User + 5); }});
        EXPECT_EQ(innerEvents.back(), (Ev{EVENT_CloseWindow, 0}));
        // The owner is enabled again when the inner object is destroyed; its loop had already
        // ended by then.
        inner.reset();
        EXPECT_TRUE(IsWindowEnabled(win.Handle()));
        EXPECT_EQ(CurrentWindow(), &win);
        checked = true;
    }});
    EXPECT_TRUE(checked);
    outer.reset();
    EXPECT_EQ(CurrentWindow(), nullptr);
}

BOOL CALLBACK CountChild(HWND, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    return TRUE;
}

BOOL CALLBACK CountTop(HWND h, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    // EnumChildWindows also visits the children of children, so CountChild does not go deeper
    // itself. The same counter is passed on, which adds up the whole tree.
    EnumChildWindows(h, &CountChild, p);
    return TRUE;
}

int CountThreadWindows() {
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountTop, reinterpret_cast<LPARAM>(&n));
    return n;
}

// GDI objects in use by this process. Windows counts them for GetGuiResources; Wine answers 0
// there but accepts a handle by its table index alone (the upper half blank), so the slots in use
// can be counted. -1 when neither works.
int CountGdiObjects() {
    if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(n);
    if (!GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) return -1;
    int count = 0;
    // GetObjectType answers 0 for a value that is no GDI object, so each table index in use adds
    // 1.
    for (UINT_PTR i = 1; i < 0x4000; ++i) count += GetObjectType(reinterpret_cast<HGDIOBJ>(i)) != 0;
    return count;
}

TEST(WindowResources, OpeningAndClosingLeaksNoObjectsOrWindows) {
    // The counter must see an object come and go, or the test proves nothing.
    const int base = CountGdiObjects();
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    const int withProbe = CountGdiObjects();
    DeleteObject(probe);
    // Creating one brush must raise the count by exactly 1 and deleting it must bring the count
    // back. A counter that answers -1 fails the first condition.
    const bool counting = base >= 0 && withProbe == base + 1 && CountGdiObjects() == base;
    EXPECT_TRUE(counting) << base << " " << withProbe;

    // One full life of a window: a timer, a brush, a changed text and a forced repaint, then
    // RunScript closes it and w is destroyed at the end of the lambda.
    auto cycle = [] {
        auto w = Window::Open(kLayout);
        ASSERT_NE(w, nullptr);
        w->SetTimer(1);
        w->SetProp(C::OK, Prop::Background, "255");  // a brush made on demand
        RunScript(*w, {[](Window& win) {
            win.SetText(C::OK, "again");
            RedrawWindow(win.Handle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }});
    };
    cycle();  // classes, common controls and caches come into being once
    const int gdi = CountGdiObjects();
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const int windows = CountThreadWindows();
    // A single object lost per cycle would add 100, far beyond the slack of 5 allowed below for
    // caches that still grow. Windows get no slack, since their number must not rise.
    for (int i = 0; i < 100; ++i) cycle();
    EXPECT_LE(CountGdiObjects(), gdi + 5);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 5);
    EXPECT_LE(CountThreadWindows(), windows);
}

}  // namespace
}  // namespace vk::ui::test
