// The page-loaded list: its format, what it shows, the events at its edges, armed keys, resizing.
#include <windows.h>
#include <gtest/gtest.h>

#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/ui_listformat.h"
#include "runtime/win32/ui_listlayout.h"
#include "runtime/win32/window.h"
#include "window_fixture.h"

namespace vk::ui::test {
namespace {

// Checks the list control from its format string up to its pixels. The ListFormat tests call
// ParseListFormat without a window, then open windows on faulty strings. ListTest opens a window
// with a five-row page, sends Win32 messages straight to the list's handle and compares the events
// Pump returns, and the state read back through Window, with what is expected. The side-scroll
// tests open windows of their own, and one compares the grid lines in a screenshot with what
// LayColumns computes from the same format. Events collect until Pump takes them, so a check must
// first drain what came before it.
TEST(ListFormat, ParsesColumnsGroupsAndTitles) {
    ListFormat f;
    // In the first column 47 is the width, R the alignment, (2) the indent, | the right border, M
    // makes it resizable, ~Date~ is the title, C(0) the title's alignment and offset, and @d06@
    // the picture, which is stored without its @ signs.
    ASSERT_TRUE(
        ParseListFormat("47R(2)|M~Date~C(0)@d06@35R(2)|M~Time~C(0)@T04@1020L(2)|M~File Name~@s255@", f));
    ASSERT_EQ(f.columns.size(), 3u);
    const ListColumn& d = f.columns[0];
    EXPECT_EQ(d.width, 47);
    EXPECT_EQ(d.align, 'R');
    EXPECT_EQ(d.indent, 2);
    EXPECT_TRUE(d.rightBorder);
    EXPECT_TRUE(d.resizable);
    EXPECT_EQ(d.title, "Date");
    EXPECT_EQ(d.titleAlign, 'C');
    EXPECT_EQ(d.picture, "d06");
    EXPECT_EQ(f.columns[2].width, 1020);
    // No alignment letter follows the third title, and the title then comes out as L.
    EXPECT_EQ(f.columns[2].titleAlign, 'L');
    EXPECT_EQ(f.columns[2].picture, "s255");
    EXPECT_TRUE(f.groups.empty());

    // The same f is parsed into again, so the parser has to replace the earlier three columns and
    // not add to them: the count must be 5, not 8.
    ASSERT_TRUE(ParseListFormat("30R|F~No~[20L~A~/20L~B~@n3@10Cf]~Group~40L(1)~<+Z>~R(3)", f));
    ASSERT_EQ(f.columns.size(), 5u);
    ASSERT_EQ(f.groups.size(), 1u);
    EXPECT_TRUE(f.columns[0].fixed);
    // A column's group is a number counted from 1, with 0 for no group, while a group's first is
    // an index counted from 0. Here the group starts at columns[1] and holds 3 columns, so
    // columns[3] is its last one.
    EXPECT_EQ(f.columns[0].group, 0);
    EXPECT_EQ(f.groups[0].title, "Group");
    EXPECT_EQ(f.groups[0].first, 1);
    EXPECT_EQ(f.groups[0].count, 3);
    // The / after ~A~ ends a line inside the group. Case matters in the flags: F on the first
    // column sets fixed, the small f on the fourth sets fixed2.
    EXPECT_TRUE(f.columns[1].lastOnLine);
    EXPECT_EQ(f.columns[2].picture, "n3");
    EXPECT_TRUE(f.columns[3].fixed2);
    EXPECT_EQ(f.columns[3].group, 1);
    EXPECT_EQ(f.columns[4].title, "<+Z>");
    EXPECT_EQ(f.columns[4].titleAlign, 'R');
    EXPECT_EQ(f.columns[4].titleOffset, 3);
}

TEST(ListFormat, FaultsKeepWhatWasRead) {
    struct Case {
        const char* text;
        std::size_t columns;
    };
    // A column counts once it is complete. In "40L20X" the 40L stays and the 20X is dropped,
    // whereas in "40L~Open" the fault lies inside the only column, so none is left. In
    // "30L[40L]~Open" just the group's title is broken, and both columns stay.
    for (const Case& c :
         {Case{"40L~Open", 0}, Case{"40L20X", 1}, Case{"[]", 0}, Case{"[40L", 1}, Case{"L", 0},
          Case{"40L(2", 0}, Case{"40L@s20", 0}, Case{"[40L20R~A", 1}, Case{"30L[40L]~Open", 2}}) {
        SCOPED_TRACE(c.text);
        ListFormat f;
        std::size_t at = 0;
        EXPECT_FALSE(ParseListFormat(c.text, f, &at));
        EXPECT_EQ(f.columns.size(), c.columns);
        // The list paints and answers from what was read: each column's group must be there.
        for (const ListColumn& col : f.columns) {
            EXPECT_GE(col.group, 0);
            // Group numbers start at 1, so the highest one allowed equals the number of groups.
            // For "[40L" a column left with group 1 while groups is empty would fail here, as 1 is
            // greater than 0.
            EXPECT_LE(col.group, static_cast<int>(f.groups.size()));
        }
    }
    // An empty format is no fault: it succeeds and gives a list without columns.
    ListFormat empty;
    EXPECT_TRUE(ParseListFormat("", empty));
    EXPECT_TRUE(empty.columns.empty());
}

TEST(ListFormat, AListWithAFaultyFormatStillOpens) {
    // The faults are an unknown letter in a second column, a group that is not closed and a group
    // title that is not closed. Each leaves exactly one usable column, which is why the same
    // checks fit all three.
    for (const char* format : {"40L|~A~30X", "[40L~A~", "[40L~A~]~Open"}) {
        SCOPED_TRACE(format);
        const ControlDef controls[] = {
            {Kind::List, "?LIST", "", 5, 5, 100, 60, 0, nullptr, 0, 0, nullptr, format}};
        const WindowDef layout{"Faulty format", 120, 80, "MS Sans Serif", 8, 0, controls};
        auto w = Window::Open(layout);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->PropInt(1, Prop::ColCount), 1);
        // The row has one cell more than the list has columns; the extra cell must do no harm.
        w->ListSetRows(1, {{"a", "b"}});
        EXPECT_EQ(w->ListCell(1, 1, 1), "a");
        EXPECT_EQ(w->Prop(1, Prop::ColGroupTitle, 1), "");
        // RDW_UPDATENOW makes the list paint before the call returns, so a crash while painting a
        // partly read format shows up in this case and not after the window is gone.
        RedrawWindow(w->ControlHandle(1), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

// Controls are numbered from 1 in the order of kControls, and 0 means the window itself. Moving
// the list within the array means changing this number.
constexpr int kList = 1;
const ControlDef kControls[] = {
    {Kind::List, "?LIST", "", 5, 5, 240, 120, 0, nullptr, 0, 0, nullptr,
     "47R(2)|M~Date~C(0)@d06@35R(2)|M~Time~C(0)@T04@100L(2)~File Name~@s255@"},
    {Kind::Button, "?CLOSE", "Close", 5, 130, 50, 14},
};
const WindowDef kLayout{"List test", 250, 150, "MS Sans Serif", 8, 0, kControls};

// Opens kLayout afresh for each test with five rows loaded, row 1 highlighted and no events
// waiting. The list handle and the two heights are kept because the tests aim mouse messages at
// pixel positions.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = Window::Open(kLayout);
        ASSERT_NE(w, nullptr);
        list = w->ControlHandle(kList);
        std::vector<std::vector<std::string>> rows;
        // Cells hold raw numbers for date and time, which the pictures turn into text. For i = 3
        // the row holds the values of 3 March 2024 and 09:05:33.
        for (int i = 1; i <= 5; ++i)
            rows.push_back({std::to_string(DateFromYmd(2024, 3, i)),
                            std::to_string(TimeFromHms(9, 5, 30 + i)),
                            "Wayledger Backup_" + std::to_string(i) + ".zip"});
        w->ListSetRows(kList, rows);
        w->ListSelect(kList, 1);
        // Pixels has to be on before the two heights are read, because RowPoint adds them up as
        // client coordinates. Layout units would put the clicks on the wrong rows.
        w->SetProp(0, Prop::Pixels, "1");
        header = w->PropInt(kList, Prop::HeaderHeight);
        line = w->PropInt(kList, Prop::LineHeight);
        // Drops whatever opening and filling the window raised, so that the first Pump in a test
        // returns just that test's events.
        Pump(*w);
    }
    // The middle of a row, counted from 1: row 3 lies at header + 2.5 lines. Rows that don't exist
    // are allowed, and the tests use row 9 to hit the empty space below the five rows.
    LPARAM RowPoint(int row) const { return MAKELPARAM(20, header + line * (row - 1) + line / 2); }

    std::unique_ptr<Window> w;
    HWND list = nullptr;
    int header = 0, line = 0;
};

TEST_F(ListTest, ShowsRowsThroughTheirPictures) {
    EXPECT_EQ(w->ListCell(kList, 3, 1), "03/03/2024");
    EXPECT_EQ(w->ListCell(kList, 3, 2), "09:05:33");
    EXPECT_EQ(w->ListCell(kList, 3, 3), "Wayledger Backup_3.zip");
    // A row past the end answers blank and is no error.
    EXPECT_EQ(w->ListCell(kList, 6, 1), "");
    w->ListSetRows(kList, {{"0", "", "x"}, {"not a date", "1", ""}});
    EXPECT_EQ(w->ListCell(kList, 1, 1), "");  // no date
    // Text that is not a number passes through the date picture unchanged, and the time value 1
    // shows as midnight.
    EXPECT_EQ(w->ListCell(kList, 2, 1), "not a date");
    EXPECT_EQ(w->ListCell(kList, 2, 2), "00:00:00");
    // Replacing five rows by two keeps the highlight, since row 1 still exists.
    EXPECT_EQ(w->ListSelection(kList), 1);
    w->ListSetRows(kList, {});
    EXPECT_EQ(w->ListSelection(kList), 0);  // no row left to highlight
}

TEST_F(ListTest, VisibleRowsFollowTheHeightAndLineHeight) {
    RECT r;
    GetClientRect(list, &r);
    // The division drops the remainder, so a row cut off at the bottom is not counted. With 180
    // pixels below the header, lines of 13 give 13 rows and lines of 26 give 6.
    EXPECT_EQ(w->ListVisibleRows(kList), (r.bottom - header) / line);
    w->SetProp(kList, Prop::LineHeight, std::to_string(line * 2));
    EXPECT_EQ(w->ListVisibleRows(kList), (r.bottom - header) / (line * 2));
}

TEST_F(ListTest, RaisesItsEventsAtTheEdges) {
    struct Case {
        const char* what;
        int selected;  // highlighted row before
        UINT msg;
        WPARAM wp;
        int event;
        int selectedAfter;
    };
    // The highlight moves only for an arrow key with a row left in that direction; the other cases
    // leave it and just tell the program to load rows. The wheel delta sits in a 16-bit half of
    // wParam, so -120 is passed as 0xFF88 and is read back as a signed number.
    const Case cases[] = {
        {"up on row 1", 1, WM_KEYDOWN, VK_UP, EVENT_ScrollUp, 1},
        {"up within", 3, WM_KEYDOWN, VK_UP, EVENT_NewSelection, 2},
        {"down on the last row", 5, WM_KEYDOWN, VK_DOWN, EVENT_ScrollDown, 5},
        {"down within", 2, WM_KEYDOWN, VK_DOWN, EVENT_NewSelection, 3},
        {"page up", 3, WM_KEYDOWN, VK_PRIOR, EVENT_PageUp, 3},
        {"page down", 3, WM_KEYDOWN, VK_NEXT, EVENT_PageDown, 3},
        {"home", 3, WM_KEYDOWN, VK_HOME, EVENT_ScrollTop, 3},
        {"end", 3, WM_KEYDOWN, VK_END, EVENT_ScrollBottom, 3},
        {"wheel up", 3, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), EVENT_ScrollUp, 3},
        {"wheel down", 3, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), EVENT_ScrollDown, 3},
        {"arrow up", 3, WM_VSCROLL, SB_LINEUP, EVENT_ScrollUp, 3},
        {"arrow down", 3, WM_VSCROLL, SB_LINEDOWN, EVENT_ScrollDown, 3},
        {"bar above the thumb", 3, WM_VSCROLL, SB_PAGEUP, EVENT_PageUp, 3},
        {"bar below the thumb", 3, WM_VSCROLL, SB_PAGEDOWN, EVENT_PageDown, 3},
        {"bar top", 3, WM_VSCROLL, SB_TOP, EVENT_ScrollTop, 3},
        {"bar bottom", 3, WM_VSCROLL, SB_BOTTOM, EVENT_ScrollBottom, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the starting row for each case. It must raise no event itself, because the
        // comparison below accepts exactly one.
        w->ListSelect(kList, c.selected);
        SendMessageA(list, c.msg, c.wp, 0);
        EXPECT_EQ(Pump(*w), (std::vector<Ev>{{c.event, kList}}));
        EXPECT_EQ(w->ListSelection(kList), c.selectedAfter);
    }
}

TEST_F(ListTest, ThumbDragReportsItsPosition) {
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), 0);
    EXPECT_TRUE(Pump(*w).empty());  // nothing while the thumb is moving
    // The thumb's position travels in the high word of wParam. The 40 differs from the 30 tracked
    // before, so a stale position would be noticed.
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_ScrollDrag, kList}}));
    EXPECT_EQ(w->ThumbDragPosition(), 40);
    w->ListSetThumb(kList, 70);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 70);
    EXPECT_EQ(w->PropInt(kList, Prop::VScrollPos), 70);
    // The bar ends at 100, so 130 is cut back to 100.
    w->ListSetThumb(kList, 130);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 100);
}

TEST_F(ListTest, VerticalScrollBarShowsAndHides) {
    w->ListShowVScroll(kList, false);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    // A switched-off flag reads as blank and not as "0"; switched on, it reads as 1.
    EXPECT_EQ(w->Prop(kList, Prop::VScroll), "");
    w->ListShowVScroll(kList, true);
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(w->PropInt(kList, Prop::VScroll), 1);
}

TEST_F(ListTest, ClickingAnotherRowSelectsIt) {
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(4));
    SendMessageA(list, WM_LBUTTONUP, 0, RowPoint(4));
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_NewSelection, kList}}));
    EXPECT_EQ(w->ListSelection(kList), 4);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(4));  // the same row again
    SendMessageA(list, WM_LBUTTONUP, 0, RowPoint(4));
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(9));  // below the rows
    SendMessageA(list, WM_LBUTTONUP, 0, RowPoint(9));
    // One Pump covers both clicks: neither the row already highlighted nor the space below the
    // rows may raise anything.
    EXPECT_TRUE(Pump(*w).empty());
    EXPECT_EQ(w->ListSelection(kList), 4);
}

TEST_F(ListTest, ArmedKeysArriveAsAlertKeys) {
    // Not armed: nothing.
    SendMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, RowPoint(3));
    SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, RowPoint(3));
    EXPECT_TRUE(Pump(*w).empty());

    w->ListArmKeys(kList, {KEY_MouseLeft2, KEY_MouseRight, KEY_AppsKey});
    struct Case {
        UINT msg;
        LPARAM lp;
        int key;
        int row;
    };
    // Row 2 is none of the rows clicked below, so the keyboard case can prove that its row comes
    // from the highlight.
    w->ListSelect(kList, 2);
    // Mouse keys report the row under the pointer, or 0 below the last row. An lParam of -1 is how
    // Windows marks a context menu asked for by keyboard; there is no pointer position then, and
    // the highlighted row 2 is reported.
    for (const Case& c :
         {Case{WM_RBUTTONDOWN, RowPoint(3), KEY_MouseRight, 3},
          Case{WM_LBUTTONDBLCLK, RowPoint(5), KEY_MouseLeft2, 5},
          Case{WM_RBUTTONDOWN, RowPoint(9), KEY_MouseRight, 0}, Case{WM_CONTEXTMENU, -1, KEY_AppsKey, 2}}) {
        SCOPED_TRACE(c.key);
        // WM_CONTEXTMENU carries the window's handle in wParam; the mouse messages get 0.
        SendMessageA(list, c.msg, c.msg == WM_CONTEXTMENU ? reinterpret_cast<WPARAM>(list) : 0, c.lp);
        EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_AlertKey, kList}}));
        EXPECT_EQ(w->LastKey(), c.key);
        EXPECT_EQ(w->MouseRow(), c.row);
    }
    EXPECT_EQ(w->ListSelection(kList), 2);  // the program decides what a key selects
    w->ForgetKey();
    EXPECT_EQ(w->LastKey(), KEY_None);
}

TEST_F(ListTest, TheUserResizesAResizableColumn) {
    const int w1 = w->PropInt(kList, Prop::ColWidth, 1);
    const int w3 = w->PropInt(kList, Prop::ColWidth, 3);
    // Column 1 starts at x = 0, so its width is also the x of its right border. Half the header's
    // height keeps the press in the header and off the rows.
    const LPARAM grip = MAKELPARAM(w1, header / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, grip);
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(w1 + 20, header / 2));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(w1 + 20, header / 2));
    // The column grows by exactly the distance dragged.
    EXPECT_EQ(w->PropInt(kList, Prop::ColWidth, 1), w1 + 20);
    EXPECT_EQ(w->ListSelection(kList), 1);  // a press on the header selects no row

    // Column 3 has no M: its border is no grip.
    const int x3 = w1 + 20 + w->PropInt(kList, Prop::ColWidth, 2) + w3;
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x3, header / 2));
    SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x3 + 20, header / 2));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(x3 + 20, header / 2));
    EXPECT_EQ(w->PropInt(kList, Prop::ColWidth, 3), w3);
}

// The x of every grid line (a pixel column that is not the window colour) in one row of the list's
// client area, below its rows.
std::vector<int> GridLines(HWND list, int y) {
    RgbImage shot;
    // A failed capture gives no lines, which then shows as a mismatch in the caller.
    if (!CaptureWindow(list, shot)) return {};
    RECT wr, cr;
    GetWindowRect(list, &wr);
    GetClientRect(list, &cr);
    POINT o{0, 0};
    // The capture starts at the window's outer corner, so the distance from there to the client
    // area's origin has to be added to each client position.
    ClientToScreen(list, &o);
    const COLORREF back = GetSysColor(COLOR_WINDOW);
    // A COLORREF keeps red in its lowest byte while the image keeps it in the highest, so the
    // bytes change places: RGB(255, 255, 240) is 0xF0FFFF as a COLORREF and 0xFFFFF0 in the image.
    const std::uint32_t white = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
    std::vector<int> xs;
    for (int x = 0; x < cr.right; ++x)
        if (shot.At(o.x - wr.left + x, o.y - wr.top + y) != white) xs.push_back(x);
    return xs;
}

// Rows and keys follow one sideways rule: what the header of the same columns draws (the header
// of a themed list is drawn from the list's properties by that rule).
TEST(ListSideScroll, RowsAndArrowKeysFollowTheColumnRule) {
    constexpr const char* kFormat = "20R|F~N~[40L|~A~30L|~B~]~G~0L|~Z~30L|~C~40L|~D~25L|~E~";
    const ControlDef controls[] = {
        {Kind::List, "?LIST", "", 5, 5, 200, 80, 0, nullptr, 0, 0, nullptr, kFormat}};
    const WindowDef layout{"Side scroll", 210, 90, "MS Sans Serif", 8, 0, controls};
    auto w = Window::Open(layout);
    ASSERT_NE(w, nullptr);
    HWND list = w->ControlHandle(1);
    // The arrow keys scroll sideways only in a list without a horizontal bar of its own, as the
    // next test shows.
    ASSERT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL);
    w->ListSetRows(1, {{"1", "a", "b", "z", "c", "d", "e"}});
    w->SetProp(0, Prop::Pixels, "1");
    ListFormat f;
    ASSERT_TRUE(ParseListFormat(kFormat, f));
    // The parsed format holds widths in layout units. LayColumns is compared with pixels here, so
    // the widths come from the window after Pixels was set.
    std::vector<int> widths;
    for (int c = 1; c <= w->PropInt(1, Prop::ColCount); ++c)
        widths.push_back(w->PropInt(1, Prop::ColWidth, c));
    RECT cr;
    GetClientRect(list, &cr);
    // One row is loaded, which leaves this line near the bottom free of cell text; what differs
    // from the background there is a grid line.
    const int y = cr.bottom - 3;

    // N fixed, then the group, the zero-width Z, C, D and E: the group goes as one step and Z is not
    // counted, so three steps leave E beside N; the limit is the number of columns after the fixed
    // one (7 - 2), so the last steps hide everything but N.
    const int maxScroll = MaxSideScroll(f);
    ASSERT_EQ(maxScroll, 5);
    // The key is pressed at the end of each pass, so pass n sees n presses. The pass after
    // maxScroll proves that one press more changes nothing.
    for (int scroll = 0; scroll <= maxScroll + 1; ++scroll) {
        SCOPED_TRACE("scroll " + std::to_string(scroll));
        EXPECT_EQ(w->PropInt(1, Prop::HScrollPos), std::min(scroll, maxScroll));
        std::vector<int> expected;
        // A column's line is drawn in its last pixel, right - 1. Lines beyond the client width
        // can't be in the capture and are left out.
        for (const ColumnSpan& s : LayColumns(f, widths, std::min(scroll, maxScroll), cr.right))
            if (s.shown && s.right - 1 < cr.right) expected.push_back(s.right - 1);
        EXPECT_EQ(GridLines(list, y), expected);
        SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
    }
    // Seven presses from position 5 go two past the start, so this also proves the stop at 0.
    for (int i = 0; i < maxScroll + 2; ++i) SendMessageA(list, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(w->PropInt(1, Prop::HScrollPos), 0);
}

TEST(ListSideScroll, TheHorizontalBarSpansTheSameSteps) {
    const ControlDef controls[] = {{Kind::List, "?LIST", "", 5, 5, 200, 80, F_HSCROLL, nullptr, 0, 0, nullptr,
                                    "20RF~N~40L~A~30L~B~30L~C~"}};
    const WindowDef layout{"Side scroll bar", 210, 90, "MS Sans Serif", 8, 0, controls};
    auto w = Window::Open(layout);
    ASSERT_NE(w, nullptr);
    HWND list = w->ControlHandle(1);
    // Starting at -1 keeps a failed GetScrollRange from passing as a lower end of 0.
    int lo = -1, hi = -1;
    GetScrollRange(list, SB_HORZ, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);  // A and B may go; C stays beside N
    // Position 5 is past the end of the range and is cut back to 2.
    SendMessageA(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(w->PropInt(1, Prop::HScrollPos), 2);
    SendMessageA(list, WM_KEYDOWN, VK_LEFT, 0);  // the arrow keys belong to the bar's owner
    EXPECT_EQ(w->PropInt(1, Prop::HScrollPos), 2);
}

}  // namespace
}  // namespace vk::ui::test
