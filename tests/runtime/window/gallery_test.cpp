// Opens the gallery window, fills it and leaves screenshots of both tabs as artefacts.
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/gallery_layout.h"
#include "resources/list_gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/list_rows.h"
#include "support/test_env.h"

using namespace vk::ui;
using vk::GalleryCtl;

namespace {

// Opens two gallery windows, fills their controls and drives them from an idle hook while an empty
// Accept loop handles the events. Inside that loop the hook takes pictures, switches the tab and
// closes the window; the checks on the pictures follow once the loop has ended. The hook is set
// apart from the window object and refers to the test's local variables, so a test that sets it
// clears it before they go. One test runs no loop and only compares control numbers with layout
// names.
std::vector<std::vector<std::string>> GalleryRows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i) {
        // The loop number drives every cell: row 3 gets "3", a name ending in 20240303.zip, 3017,
        // 3 March 2024, 9:03:31 and "Program and data", which falls on every third row. Date and
        // time go in as numbers written as text.
        rows.push_back({std::to_string(i), "Wayledger Backup_" + std::to_string(20240300 + i) + ".zip",
                        std::to_string(1000 * i + 17), std::to_string(vk::DateFromYmd(2024, 3, i)),
                        std::to_string(vk::TimeFromHms(9, i, 31)), i % 3 ? "Data only" : "Program and data"});
    }
    return rows;
}

// The check boxes and radio buttons in the states their captions name.
void SetCheckStates(Window& w) {
    for (int c : {GalleryCtl::CHECK_ON, GalleryCtl::CHECK_DISABLED, GalleryCtl::RADIO_ONE,
                  GalleryCtl::CHECK_BOLD, GalleryCtl::INNERCHECK})
        SendMessageA(w.ControlHandle(c), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(w.ControlHandle(GalleryCtl::CHECK_MIXED), BM_SETCHECK, BST_INDETERMINATE, 0);
}

TEST(Gallery, ControlNumbersMatchTheLayout) {
    struct Case {
        int control;
        const char* name;
    };
    const Case cases[] = {
        {GalleryCtl::CLOSE, "?CLOSE"},
        {GalleryCtl::TAB_TWELFTH, "?TAB:TWELFTH"},
        {GalleryCtl::RADIO_TWO, "?RADIO:TWO"},
        {GalleryCtl::INNERCHECK, "?INNERCHECK"},
        {GalleryCtl::ARROWTAB_1, "?ARROWTAB:1"},
        {GalleryCtl::RIGHTSHEET, "?RIGHTSHEET"},
        {GalleryCtl::RIGHTTAB_1, "?RIGHTTAB:1"},
        {GalleryCtl::TABSONLY, "?TABSONLY"},
        {GalleryCtl::TABSONLYCHECK, "?TABSONLYCHECK"},
        {GalleryCtl::LOOSECHECK, "?LOOSECHECK"},
        {GalleryCtl::DROPLIST, "?DROPLIST"},
        {GalleryCtl::COMBO_SIMPLE, "?COMBO:SIMPLE"},
        {GalleryCtl::SPIN_READONLY, "?SPIN:READONLY"},
        {GalleryCtl::TOOLBAR_DROPLIST, "?TOOLBAR:DROPLIST"},
        {GalleryCtl::COMBO_DROPDOWN, "?COMBO:DROPDOWN"},
    };
    const auto controls = vk::kMainGalleryLayout.controls;
    // Control numbers count from 1 and the array from 0, hence the minus one below. COMBO_DROPDOWN
    // is taken as the last control, so a control added to the layout alone fails here before any
    // lookup.
    ASSERT_EQ(static_cast<int>(controls.size()), GalleryCtl::COMBO_DROPDOWN);
    for (const Case& c : cases) EXPECT_STREQ(controls[static_cast<std::size_t>(c.control - 1)].name, c.name);
}

TEST(Gallery, EveryKindOpensAndIsCaptured) {
    auto w = Window::Open(vk::kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    std::string entry = "C:\\Wayledger\\DATA\\", readOnly = "Read-only, button face";
    std::string notes = "*.* DATA\\*.*\nA second line";
    w->Bind(GalleryCtl::ENTRY, &entry, 255);
    w->Bind(GalleryCtl::READONLY, &readOnly, 255);
    w->Bind(GalleryCtl::NOTES, &notes, 255);
    w->SetProgress(GalleryCtl::PROGRESS, 60);
    w->SetStatus(1, "Browsing Records");
    w->SetStatus(2, "Tuesday, October 25, 2022");
    w->SetStatus(3, "09:05");
    // The list is asked how many rows it shows, so that the rows match its height in the picture.
    w->ListSetRows(GalleryCtl::LIST, GalleryRows(w->ListVisibleRows(GalleryCtl::LIST)));
    for (int drop : {GalleryCtl::DROPLIST, GalleryCtl::DROPLIST_DISABLED, GalleryCtl::DROPCOMBO,
                     GalleryCtl::COMBO_SIMPLE, GalleryCtl::TOOLBAR_DROPLIST, GalleryCtl::COMBO_DROPDOWN}) {
        w->ListSetRows(drop, {{"Every day"}, {"Every week"}, {"Every month"}});
        w->ListSelect(drop, 2);
    }
    w->ListSelect(GalleryCtl::LIST, 2);
    SetCheckStates(*w);
    w->Display();

    int step = 0;
    bool shotControls = false, shotList = false;
    // Idle call 3 saves the first tab, call 4 switches to tab 2, call 6 saves that one and call 7
    // closes, which ends the loop below. Call 5 does nothing and leaves a turn between the switch
    // and its picture.
    SetIdleHook([&](Window& win) {
        ++step;
        if (step == 3) shotControls = win.SaveScreenshot(vk::test::ArtifactPath("gallery_controls.png"));
        if (step == 4) win.Select(GalleryCtl::SHEET, 2);
        if (step == 6) shotList = win.SaveScreenshot(vk::test::ArtifactPath("gallery_list.png"));
        if (step == 7) win.Close();
    });
    while (w->Accept()) {
    }
    SetIdleHook(nullptr);
    EXPECT_TRUE(shotControls);
    EXPECT_TRUE(shotList);
    EXPECT_EQ(w->PropInt(GalleryCtl::SHEET, Prop::Selected), 2);
}

// Dark pixels (text) in the top band of a control, where a tab row would stand.
int DarkPixelsInTopBand(const vk::RgbImage& shot, HWND frame, HWND control, int band) {
    // Both rectangles are in screen coordinates, while the picture starts at the frame's top left
    // corner, so the frame's origin is subtracted. With the frame's top at 100, the control's at
    // 150 and a band of 20, rows 52 to 69 are read.
    RECT fr, cr;
    GetWindowRect(frame, &fr);
    GetWindowRect(control, &cr);
    int dark = 0;
    for (int y = cr.top - fr.top + 2; y < cr.top - fr.top + band; ++y)
        for (int x = cr.left - fr.left + 3; x < cr.right - fr.left - 3; ++x) {
            // All three colour bytes must lie below 0x60: grey 0x505050 counts, pure blue 0x0000FF
            // does not.
            const std::uint32_t p = shot.At(x, y);
            dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    return dark;
}

TEST(Gallery, EveryHeaderFormOfTheListGallery) {
    using L = vk::ListGalleryCtl;
    auto w = Window::Open(vk::kListGalleryLayout);
    ASSERT_NE(w, nullptr);
    for (int list : {L::MARKERS, L::TWOLINES, L::WIDE, L::BAR, L::CLEAR, L::SHORT}) {
        if (list == L::SHORT) w->SetProp(list, Prop::LineHeight, "8");
        w->ListSetRows(list, vk::ui::test::RowsFor(*w, list));
        w->ListSelect(list, 2);
    }
    w->SetProp(L::BAR, Prop::HScrollPos, "2");
    w->Display();
    bool shot = false;
    int step = 0;
    SetIdleHook([&](Window& win) {
        // The step is raised in this condition only; the next line reads the same value, so the
        // picture comes one idle call before the close.
        if (++step == 3) shot = win.SaveScreenshot(vk::test::ArtifactPath("gallery_lists.png"));
        if (step == 4) win.Close();
    });
    while (w->Accept()) {
    }
    SetIdleHook(nullptr);
    EXPECT_TRUE(shot);
    EXPECT_EQ(w->PropInt(L::BAR, Prop::HScrollPos), 2);
    // The native scroll bar is asked as well, since the property alone could answer 2 while the
    // bar stood elsewhere.
    EXPECT_EQ(GetScrollPos(w->ControlHandle(L::BAR), SB_HORZ), 2);
    EXPECT_EQ(w->PropInt(L::SHORT, Prop::LineHeight), 8);
    // The group of two lines shows its first line in the rows: Name, not Folder.
    EXPECT_EQ(w->ListCell(L::TWOLINES, 1, 2), "Name 1");
}

TEST(Gallery, AWizardSheetShowsNoTabRow) {
    auto w = Window::Open(vk::kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    vk::RgbImage shot;
    bool captured = false;
    SetIdleHook([&](Window& win) {
        if (!captured) captured = vk::CaptureWindow(win.Handle(), shot);
        win.Close();
    });
    while (w->Accept()) {
    }
    SetIdleHook(nullptr);
    ASSERT_TRUE(captured);
    // Read before Pixels is switched on, so the distance from the sheet's top to its text is in
    // the window's own units; the 3/2 below scales it. A distance of 14 gives 21, and one of 4
    // gives 6, raised to 8.
    const int band =
        w->PropInt(GalleryCtl::WIZARDTEXT, Prop::Ypos) - w->PropInt(GalleryCtl::WIZARD, Prop::Ypos);
    w->SetProp(0, Prop::Pixels, "1");
    const int px = std::max(band * 3 / 2, 8);
    // The ordinary sheet's tab titles are in its top band; the wizard's top band is bare.
    EXPECT_GT(DarkPixelsInTopBand(shot, w->Handle(), w->ControlHandle(GalleryCtl::SHEET), px), 10);
    EXPECT_EQ(DarkPixelsInTopBand(shot, w->Handle(), w->ControlHandle(GalleryCtl::WIZARD), px), 0);
}

}  // namespace
