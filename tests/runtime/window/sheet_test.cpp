// Sheets and their tabs in the plain look, and check boxes: the wizard attribute written at run
// time, no erase of its own, hidden and disabled tabs in the native row, tabs-only sheets, nested
// sheets, three-state and right-boxed check boxes, font styles.
#include <windows.h>
#include <gtest/gtest.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>

#include <string>

#include "resources/gallery_layout.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "window_fixture.h"

namespace vk::ui::test {
namespace {

namespace C {
// Control numbers start at 1 and follow the order of the entries in kControls: SHEET is 1 because
// it comes first there, PLAIN is 14 because it comes last. A control added to one list must be
// added at the same place in the other, or the later numbers point at the wrong controls.
enum : int {
    SHEET = 1,
    TAB1,
    TAB2,
    TAB3,
    ON1,
    ON2,
    ON3,
    MIXED,
    RIGHTBOX,
    ITALIC,
    UNDERLINE,
    STRIKE,
    THIN,
    PLAIN
};
}

// The tabs name the sheet as their parent and the three labels name their tabs. The labels share
// one place, 15, 25, since they belong to different tabs. The last field of the font entries joins
// a weight and style flags, as in 100 | kFontStrikeOut; ITALIC gives a flag without a weight, and
// UNDERLINE takes its weight from F_BOLD.
const ControlDef kControls[] = {
    {Kind::Sheet, "?SHEET", "", 5, 5, 200, 80},
    {Kind::Tab, "?TAB1", "One", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB2", "Two", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::Tab, "?TAB3", "Three", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET},
    {Kind::String, "?ON1", "On one", 15, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB1},
    {Kind::String, "?ON2", "On two", 15, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB2},
    {Kind::String, "?ON3", "On three", 15, 25, 0, 0, F_NATURAL, nullptr, 0, C::TAB3},
    {Kind::Check, "?MIXED", "Three states", 5, 90, 80, 10, F_THREESTATE},
    {Kind::Check, "?RIGHTBOX", "Box on the right", 5, 102, 80, 10, F_RIGHT},
    {Kind::Check, "?ITALIC", "Italic", 100, 90, 80, 10, 0, nullptr, 0, 0, nullptr, nullptr, 0, kFontItalic},
    {Kind::Check, "?UNDERLINE", "Bold underlined", 100, 102, 80, 10, F_BOLD, nullptr, 0, 0, nullptr, nullptr,
     0, kFontUnderline},
    {Kind::Check, "?STRIKE", "Thin struck out", 100, 114, 80, 10, 0, nullptr, 0, 0, nullptr, nullptr, 0,
     100 | kFontStrikeOut},
    {Kind::String, "?THIN", "Thin", 5, 114, 0, 0, F_NATURAL, nullptr, 0, 0, nullptr, nullptr, 0, 100},
    {Kind::String, "?PLAIN", "Plain", 5, 126, 0, 0, F_NATURAL},
};
const WindowDef kLayout{"Sheet test", 210, 140, "MS Sans Serif", 8, 0, kControls};

HWND Sheet(Window& w) {
    return w.ControlHandle(C::SHEET);
}

// The centre of the native tab item `item`, in the sheet's client coordinates.
POINT ItemCentre(HWND sheet, int item) {
    RECT r{};
    // The index is that of the native row and counts from 0, so item 1 is the second tab shown. If
    // the message fails, r stays zeroed and the centre comes out as 0, 0.
    SendMessageA(sheet, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The messages go straight to the window procedure, so neither the cursor nor a hit test takes
// part. The point is in client coordinates. Events raised by the click wait in the window's queue
// until the next Pump.
void ClickAt(HWND h, POINT p) {
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

LRESULT HitTest(HWND h, POINT p) {
    // WM_NCHITTEST carries screen coordinates, unlike the button messages in ClickAt. The point
    // was passed by value, so the caller can go on using its client coordinates.
    ClientToScreen(h, &p);
    return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
}

// Dark (text) pixels in the top `band` rows of a control, from a capture of its window.
int DarkPixelsInTopBand(HWND frame, HWND control, int band) {
    RgbImage shot;
    // A failed capture gives -1, which fails both kinds of check made on the result: equal to 0
    // and greater than 10.
    if (!CaptureWindow(frame, shot)) return -1;
    RECT fr, cr;
    GetWindowRect(frame, &fr);
    GetWindowRect(control, &cr);
    int dark = 0;
    // The capture starts at the frame's corner, so the frame's position is taken off the control's
    // screen position. The first two rows and three columns at either side are skipped to keep the
    // edge lines out of the count; a band of 18 scans rows 2 to 17.
    for (int y = cr.top - fr.top + 2; y < cr.top - fr.top + band; ++y)
        for (int x = cr.left - fr.left + 3; x < cr.right - fr.left - 3; ++x) {
            const std::uint32_t p = shot.At(x, y);
            // A pixel holds red, green and blue from the high byte down, and the comparison adds 1
            // when all three are below 0x60. Thus 0x404040 counts as text and a mid grey of
            // 0x808080 does not.
            dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    return dark;
}

std::string ItemText(HWND sheet, int item) {
    // The zeroed buffer makes the answer an empty string when the index has no item, so a wrong
    // index shows up as a text mismatch.
    char buf[64] = {};
    TCITEMA ti{};
    ti.mask = TCIF_TEXT;
    ti.pszText = buf;
    ti.cchTextMax = sizeof buf;
    SendMessageA(sheet, TCM_GETITEMA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&ti));
    return buf;
}

TEST(SheetWizard, WrittenAtRunTimeTheRowIsOffAndChoosesNothing) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    HWND sheet = Sheet(*w);
    // Takes the opening events out of the queue; the comparison with an empty list further down
    // would otherwise see them.
    Pump(*w);
    // The point is measured while the native row is on, then used for both states, so the hit
    // tests differ by the property alone.
    const POINT two = ItemCentre(sheet, 1);
    // Proves that captions were drawn and can be counted; without it the count of 0 below would
    // also pass on a blank window.
    ASSERT_GT(DarkPixelsInTopBand(w->Handle(), sheet, 18), 10);  // the captions of the plain row

    w->SetProp(C::SHEET, Prop::Sheet1, "1");
    EXPECT_EQ(w->Prop(C::SHEET, Prop::Sheet1), "1");
    EXPECT_EQ(DarkPixelsInTopBand(w->Handle(), sheet, 18), 0);
    // HTTRANSPARENT makes the system offer the mouse to the window beneath, so controls under the
    // row's area stay reachable.
    EXPECT_EQ(HitTest(sheet, two), HTTRANSPARENT);
    // Sent messages go past the hit test, so the sheet itself has to ignore the click, the double
    // click and the arrow and End keys that would move the selection of a native row.
    ClickAt(sheet, two);
    SendMessageA(sheet, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(two.x, two.y));
    SetFocus(sheet);
    for (WPARAM key : {VK_RIGHT, VK_END, VK_LEFT, VK_DOWN}) SendMessageA(sheet, WM_KEYDOWN, key, 0);
    EXPECT_EQ(Pump(*w), std::vector<Ev>{});
    // The property counts tabs from 1 and the native control counts items from 0, so 1 here and 0
    // on the next line mean the same first tab.
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 1);
    EXPECT_EQ(SendMessageA(sheet, TCM_GETCURSEL, 0, 0), 0);
    // The program still chooses tabs.
    w->Select(C::SHEET, 3);
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 3);
    EXPECT_TRUE(IsWindowVisible(w->ControlHandle(C::ON3)));
    // Goes back to the first tab so that the click on the second one below is a real change of
    // selection.
    w->Select(C::SHEET, 1);

    // Written back to 0: the native row is there again and answers the mouse.
    w->SetProp(C::SHEET, Prop::Sheet1, "0");
    // The property is written as "0" but reads back as an empty string when off.
    EXPECT_EQ(w->Prop(C::SHEET, Prop::Sheet1), "");
    EXPECT_GT(DarkPixelsInTopBand(w->Handle(), sheet, 18), 10);
    EXPECT_EQ(HitTest(sheet, two), HTCLIENT);
    Pump(*w);
    ClickAt(sheet, two);
    // The whole list is compared, so the order matters and an extra event fails the test as well.
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_TabChanging, C::SHEET}, {EVENT_NewSelection, C::SHEET}}));
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 2);
}

// The tab control's own scroll arrows, shown when its items do not fit.
HWND NativeArrows(HWND sheet) {
    // Looks through the sheet's direct children for a visible one. Controls placed on tabs do not
    // get in the way, because their windows are children of the client area and not of the sheet.
    for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) return child;
    return nullptr;
}

TEST(SheetWizard, ARowThatIsOffShowsNoScrollArrowsOfItsOwn) {
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    HWND sheet = w->ControlHandle(GalleryCtl::SHEET);
    Pump(*w);
    ASSERT_NE(NativeArrows(sheet), nullptr);  // twelve tabs do not fit
    w->SetProp(GalleryCtl::SHEET, Prop::Sheet1, "1");
    // The redraw happens before the call returns, so whatever the sheet does while painting is
    // done by the time the arrows are looked for.
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(NativeArrows(sheet), nullptr);
    w->SetText(GalleryCtl::TAB_LIST, "Renamed");  // the tab control lays its items out again
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(NativeArrows(sheet), nullptr);
    w->SetProp(GalleryCtl::SHEET, Prop::Sheet1, "0");
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_NE(NativeArrows(sheet), nullptr);
}

TEST(SheetPaint, TheSheetDoesNotEraseItself) {
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    // Three different sheets go through the same steps, and SCOPED_TRACE puts the control number
    // into a failure message.
    for (int control : {GalleryCtl::SHEET, GalleryCtl::WIZARD, GalleryCtl::TABSONLY}) {
        SCOPED_TRACE(control);
        HWND sheet = w->ControlHandle(control);
        HDC screen = GetDC(sheet);
        HDC dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen's device context. A new memory context holds a
        // monochrome bitmap, and one compatible with it could not keep the magenta.
        HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, 8, 8};
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &r, magenta);
        // The answer 1 tells the system that the background is dealt with; the pixel checked next
        // must still be magenta, which shows that nothing was painted for that answer.
        EXPECT_EQ(SendMessageA(sheet, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
        EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 255));
        // The bitmap has to leave the context before it is deleted, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteObject(magenta);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(sheet, screen);
    }
}

TEST(SheetTabs, AHiddenTabLeavesTheNativeRow) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    HWND sheet = Sheet(*w);
    // From here the native row holds One and Three, so native item 1 is the third tab. The numbers
    // used with Select and Prop::Selected still count the hidden tab, and the lines below check
    // the conversion in both directions.
    w->SetProp(C::TAB2, Prop::TabHidden, "1");
    EXPECT_EQ(SendMessageA(sheet, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ItemText(sheet, 1), "Three");
    // The tab after the hidden one: chosen by the program, renamed, chosen by a click.
    w->Select(C::SHEET, 3);
    EXPECT_EQ(SendMessageA(sheet, TCM_GETCURSEL, 0, 0), 1);
    w->SetText(C::TAB3, "Third");
    EXPECT_EQ(ItemText(sheet, 1), "Third");
    w->Select(C::SHEET, 1);
    Pump(*w);
    ClickAt(sheet, ItemCentre(sheet, 1));
    EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_TabChanging, C::SHEET}, {EVENT_NewSelection, C::SHEET}}));
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 3);
    EXPECT_TRUE(IsWindowVisible(w->ControlHandle(C::ON3)));
    // The hidden tab selected by the program: no native item is selected, nothing of it shows.
    w->Select(C::SHEET, 2);
    // TCM_GETCURSEL answers -1 when no item is selected. The hidden tab has no item, so there is
    // no index that could stand for it.
    EXPECT_EQ(SendMessageA(sheet, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(IsWindowVisible(w->ControlHandle(C::ON2)));
    // Shown again, it is back in its place and selected.
    w->SetProp(C::TAB2, Prop::TabHidden, "0");
    EXPECT_EQ(SendMessageA(sheet, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(sheet, 1), "Two");
    EXPECT_EQ(ItemText(sheet, 2), "Third");
    // The tab was selected while hidden, and its new native item takes over that selection without
    // another call to Select.
    EXPECT_EQ(SendMessageA(sheet, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(IsWindowVisible(w->ControlHandle(C::ON2)));
}

// Grey and dark pixels inside the native item of a tab.
struct Ink {
    // Both counts stay 0 when the capture fails. A check that dark is 0 would pass then, so it
    // needs the check on grey beside it.
    int grey = 0, dark = 0;
};
Ink InkOfItem(HWND frame, HWND sheet, int item) {
    RgbImage shot;
    Ink ink;
    if (!CaptureWindow(frame, shot)) return ink;
    RECT ir{}, fr;
    SendMessageA(sheet, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&ir));
    // Maps two points, the top left and bottom right corners, from the sheet to the screen, so the
    // item's rectangle can be set against the frame's.
    MapWindowPoints(sheet, HWND_DESKTOP, reinterpret_cast<POINT*>(&ir), 2);
    GetWindowRect(frame, &fr);
    for (int y = ir.top - fr.top + 3; y < ir.bottom - fr.top - 2; ++y)
        for (int x = ir.left - fr.left + 3; x < ir.right - fr.left - 3; ++x) {
            const std::uint32_t p = shot.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Dark means that the three channels are below 0x60, and grey that they lie from 0x70
            // to 0xCF. The gap between keeps borderline shades out of both counts: 0x686868 adds
            // to neither, 0x808080 to grey, and a light 0xF0F0F0 face to neither.
            ink.dark += r < 0x60 && g < 0x60 && b < 0x60;
            ink.grey += r >= 0x70 && r < 0xD0 && g >= 0x70 && g < 0xD0 && b >= 0x70 && b < 0xD0;
        }
    return ink;
}

TEST(SheetTabs, ADisabledTabShowsAGreyCaptionAndRepaintsWhenChanged) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    HWND sheet = Sheet(*w);
    Pump(*w);
    EXPECT_GT(InkOfItem(w->Handle(), sheet, 1).dark, 5);

    // Empties the update region first, so a region found after the property is written can come
    // from that write and not from earlier painting.
    ValidateRect(sheet, nullptr);
    w->SetProp(C::TAB2, Prop::TabDisabled, "1");
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(sheet, &update, FALSE));
    const Ink disabled = InkOfItem(w->Handle(), sheet, 1);
    EXPECT_EQ(disabled.dark, 0);
    EXPECT_GT(disabled.grey, 5);
    // A disabled tab is not chosen by a click.
    Pump(*w);
    ClickAt(sheet, ItemCentre(sheet, 1));
    // Looks just for a new selection; a tab-changing event from the attempted click does not fail
    // the test.
    for (const Ev& e : Pump(*w))
        if (e.event == EVENT_NewSelection) ADD_FAILURE() << "a disabled tab was chosen";
    EXPECT_EQ(w->PropInt(C::SHEET, Prop::Selected), 1);

    ValidateRect(sheet, nullptr);
    // Enable undoes what was written through Prop::TabDisabled, so the method and the property
    // must work on the same state.
    w->Enable(C::TAB2);
    EXPECT_TRUE(GetUpdateRect(sheet, &update, FALSE));
    EXPECT_GT(InkOfItem(w->Handle(), sheet, 1).dark, 5);
}

TEST(SheetTabs, LayoutFlagsOfTheRowAnswerAsProperties) {
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    struct Case {
        int sheet;
        // The answers are compared as text because "off" differs by property: HScroll gives an
        // empty string, while Sheet2 and Sheet3 give "0" on a sheet.
        const char *bothEnds, *bothRight, *tabsOnly;
    };
    const Case cases[] = {
        {GalleryCtl::SHEET, "", "0", "0"},
        {GalleryCtl::ARROWSHEET, "1", "0", "0"},
        {GalleryCtl::RIGHTSHEET, "", "1", "0"},
        {GalleryCtl::TABSONLY, "", "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(w->Prop(c.sheet, Prop::HScroll), c.bothEnds);
        EXPECT_EQ(w->Prop(c.sheet, Prop::Sheet2), c.bothRight);
        EXPECT_EQ(w->Prop(c.sheet, Prop::Sheet3), c.tabsOnly);
    }
    EXPECT_EQ(w->Prop(GalleryCtl::ENTRY, Prop::Sheet2), "");
}

TEST(SheetTabs, ATabsOnlySheetShowsTheWindowBelowItsRow) {
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    Pump(*w);
    RgbImage shot;
    ASSERT_TRUE(CaptureWindow(w->Handle(), shot));
    RECT fr;
    GetWindowRect(w->Handle(), &fr);
    // Measures from the control's bottom right corner and turns the result into a position in the
    // capture, whose origin is the frame's corner. With 8 and 8 the sample lies inside the pane,
    // clear of its edge.
    auto pixel = [&](int control, int dxFromRight, int dyFromBottom) {
        RECT r;
        GetWindowRect(w->ControlHandle(control), &r);
        return shot.At(r.right - fr.left - dxFromRight, r.bottom - fr.top - dyFromBottom);
    };
    // Near the bottom right corner, inside: the pane of an ordinary sheet, the window's own
    // background for a tabs-only one.
    RECT cr;
    GetWindowRect(w->ClientHandle(), &cr);
    const std::uint32_t window = shot.At(cr.left - fr.left + 2, cr.top - fr.top + 2);
    EXPECT_EQ(pixel(GalleryCtl::TABSONLY, 8, 8), window);
    EXPECT_NE(pixel(GalleryCtl::ARROWSHEET, 8, 8), window);
}

TEST(SheetTabs, ASheetOnATabLiesAboveItsSheet) {
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    int innerAt = -1, outerAt = -1, i = 0;
    // GW_CHILD starts at the top of the z-order and GW_HWNDNEXT goes down it, so a smaller index
    // means higher up.
    for (HWND h = GetWindow(w->ClientHandle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT), ++i) {
        if (h == w->ControlHandle(GalleryCtl::INNERSHEET)) innerAt = i;
        if (h == w->ControlHandle(GalleryCtl::SHEET)) outerAt = i;
    }
    // An inner sheet that was not found would keep -1 and pass the comparison below. An outer one
    // not found needs no such check, since nothing from 0 up is less than -1.
    ASSERT_GE(innerAt, 0);
    EXPECT_LT(innerAt, outerAt);  // earlier in the list of children is higher in the z-order
}

TEST(CheckBox, ThreeStatesAndTheBoxOnTheRight) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    std::string mixed = "2", right = "1";
    // The last argument is the capacity of the value, one character here. The check states are
    // read right after binding, so Bind itself must show the value.
    w->Bind(C::MIXED, &mixed, 1);
    w->Bind(C::RIGHTBOX, &right, 1);
    HWND box = w->ControlHandle(C::MIXED);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    EXPECT_EQ(SendMessageA(w->ControlHandle(C::RIGHTBOX), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(GetWindowLongA(w->ControlHandle(C::RIGHTBOX), GWL_STYLE) & BS_RIGHTBUTTON);
    EXPECT_EQ(w->Prop(C::RIGHTBOX, Prop::JustifyOffset), "1");
    EXPECT_FALSE(GetWindowLongA(box, GWL_STYLE) & BS_RIGHTBUTTON);
    Pump(*w);
    // A click goes on from indeterminate to unchecked, checked, indeterminate; the value follows.
    for (const char* want : {"0", "1", "2"}) {
        SendMessageA(box, BM_CLICK, 0, 0);
        EXPECT_EQ(Pump(*w), (std::vector<Ev>{{EVENT_Accepted, C::MIXED}}));
        EXPECT_EQ(mixed, want);
    }
    // A two-state box given 2 shows checked, not indeterminate.
    right = "2";
    // Brings the changed string to the control. The box has no F_THREESTATE, so "2" counts as on.
    w->Display(C::RIGHTBOX);
    EXPECT_EQ(SendMessageA(w->ControlHandle(C::RIGHTBOX), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST(ControlFont, StylesAnswerAndAreDrawn) {
    auto w = Window::Open(kLayout);
    ASSERT_NE(w, nullptr);
    struct Case {
        int control;
        int style;
        LONG weight;
        bool italic, underline, strike;
    };
    const Case cases[] = {
        {C::ITALIC, 400 | kFontItalic, FW_NORMAL, true, false, false},
        {C::UNDERLINE, 700 | kFontUnderline, FW_BOLD, false, true, false},
        {C::STRIKE, 100 | kFontStrikeOut, 100, false, false, true},
        {C::THIN, 100, 100, false, false, false},
        {C::PLAIN, 400, FW_NORMAL, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(w->Font(c.control).style, c.style);
        auto font = reinterpret_cast<HFONT>(SendMessageA(w->ControlHandle(c.control), WM_GETFONT, 0, 0));
        LOGFONTA lf{};
        // GetObjectA answers 0 for an invalid font handle, which stops the test before it compares
        // a zeroed LOGFONTA.
        ASSERT_TRUE(GetObjectA(font, sizeof lf, &lf));
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic != 0, c.italic);
        EXPECT_EQ(lf.lfUnderline != 0, c.underline);
        EXPECT_EQ(lf.lfStrikeOut != 0, c.strike);
    }
}

}  // namespace
}  // namespace vk::ui::test
