// Themed sheets, and the check boxes and radio buttons on them, under Wine's real visual style: the
// gallery and the restore window as they show on the screen. Hot, selected and disabled tabs, the
// pane behind labels, prompts and group boxes, the boxes and circles in their states, the nested
// sheet, the scrolled rows, the classic look, a look switched while open, leaks and timers, no
// repaint of the controls while the pointer moves over the tab row, and the Tab key in both looks.
// Screenshots of both looks are left as artefacts.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gallery_values.h"
#include "resources/restore_window_layout.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/button.h"
#include "theming/control.h"
#include "theming/hooks.h"
#include "theming/sheet.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using G = GalleryCtl;
using R = RestoreWindowCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::Prop;
using ui::Window;
using ui::test::Pump;

// What Wine's light style draws here (probes §2): every colour the checks below expect, in one
// place. On another style or system these figures change; the checks do not.
struct ExpectedColours {
    std::uint32_t hotTabCorner;     // among the 3x3 pixels at a hot tab's top-left corner
    std::uint32_t normalTab;        // inside a tab neither hot nor selected
    std::uint32_t pane;             // inside the pane, a hot tab and the selected tab
    std::uint32_t buttonFace;       // COLOR_BTNFACE while the style is on: a plain label's background
    std::uint32_t disabledCaption;  // a disabled tab's caption (the darkest of its pixels)
    std::uint32_t hotArrowCorner;   // a hot scroll arrow's pixel (0,0)
    std::uint32_t radioChecked;     // the centre of a checked radio button's circle
    std::uint32_t radioHotChecked;  // ... hot and checked
    std::uint32_t radioDisabledChecked;
};
constexpr ExpectedColours kWine{0x9ECEFD, 0xF5F5F5, 0xFFFFFF, 0xF5F5F5, 0x808080,
                                0xE5F2FE, 0x000000, 0x3096FA, 0xAEAEAE};

// A window opened as the program opens its windows: hooks around it when asked, closed in order.
struct Opened {
    Opened(const ui::WindowDef* layout, bool hooks) {
        w = layout ? Window::Open(*layout) : OpenGallery(values);
        if (!w) return;
        if (layout) w->Display();
        attached = hooks && theming.Opened(*w);
        Pump(*w);
    }
    ~Opened() {
        theming.Close();
        w.reset();
    }
    HWND Hwnd(int control) const { return w->ControlHandle(control); }
    ThemedSheet* Sheet(int control) const {
        return static_cast<ThemedSheet*>(GetPropA(Hwnd(control), kSheetProp));
    }
    GalleryValues values;
    WindowTheming theming;
    std::unique_ptr<Window> w;
    bool attached = false;
};

Opened* Gallery(bool hooks) {
    return new Opened(nullptr, hooks);
}
Opened* Restore(bool hooks) {
    return new Opened(&kRestoreWindowLayout, hooks);
}

// The pixels of a rectangle given in `hwnd`'s client coordinates, row by row.
std::vector<std::uint32_t> Block(const RgbImage& shot, Window& w, HWND hwnd, const RECT& r) {
    std::vector<std::uint32_t> px;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) px.push_back(PixelAt(shot, w.Handle(), hwnd, x, y));
    return px;
}

int Count(const std::vector<std::uint32_t>& px, std::uint32_t rgb) {
    return static_cast<int>(std::count(px.begin(), px.end(), rgb));
}

int Brightest(std::uint32_t p) {
    return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
}

// Runs the window's loop until `done` holds for a picture as it is, or two seconds pass.
bool Poll(Window& w, const std::function<bool(const RgbImage&)>& done, RgbImage* last = nullptr) {
    const DWORD start = GetTickCount();
    for (;;) {
        (void)Pump(w);
        const RgbImage shot = AsItIs(w);
        if (last) *last = shot;
        if (done(shot)) return true;
        if (GetTickCount() - start > 2000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Runs the loop for a while (timers of the themed objects run meanwhile).
void PumpFor(Window& w, DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        (void)Pump(w);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

RECT TabRect(const ThemedSheet& s, int tab) {
    return s.TABQ[static_cast<std::size_t>(tab - 1)].RMOUSE;
}

RECT ClientRect(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}

// The box or circle of a check box or radio button: the 14 pixels at its left.
RECT BoxRect(HWND button) {
    RECT r = ClientRect(button);
    r.right = r.left + ThemedSheet::Scaled(14);
    return r;
}

// The middle of what is drawn in a box rectangle over the white pane (the glyph's bounding box).
std::uint32_t GlyphCentre(const RgbImage& shot, Window& w, HWND button) {
    const RECT box = BoxRect(button);
    int left = box.right, right = -1, top = box.bottom, bottom = -1;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (PixelAt(shot, w.Handle(), button, x, y) != kWine.pane) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return kWine.pane;
    return PixelAt(shot, w.Handle(), button, (left + right) / 2, (top + bottom) / 2);
}

void WriteShot(const RgbImage& shot, const std::string& name) {
    EXPECT_TRUE(WritePng(LookArtifactPath(name), shot));
}

class SheetLook : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(look_.ok());
        testkit::Leave();
    }
    void TearDown() override { testkit::Leave(); }
    EngineScope engine_;
    ScopedLook look_{Look::Themed};
};

TEST_F(SheetLook, AHotTabUnderThePointerAndNormalAgainAfterLeaving) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    ThemedSheet* sheet = g->Sheet(G::SHEET);
    ASSERT_NE(sheet, nullptr);
    HWND h = g->Hwnd(G::SHEET);
    const RECT tab = TabRect(*sheet, 2);  // "List", not selected
    ASSERT_NE(tab.left, -1);
    // The corner and the inside beside the caption: the style's hot blue and white, else grey.
    auto corner = [&](const RgbImage& s) {
        return Count(Block(s, *g->w, h, RECT{tab.left, tab.top, tab.left + 3, tab.top + 3}),
                     kWine.hotTabCorner);
    };
    auto inside = [&](const RgbImage& s) { return PixelAt(s, g->w->Handle(), h, tab.left + 3, tab.top + 4); };
    const RgbImage before = AsItIs(*g->w);
    EXPECT_EQ(corner(before), 0);
    EXPECT_EQ(inside(before), kWine.normalTab);
    ASSERT_TRUE(testkit::Hover(h, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
    RgbImage hot;
    EXPECT_TRUE(Poll(
        *g->w, [&](const RgbImage& s) { return corner(s) > 0; }, &hot));
    EXPECT_EQ(inside(hot), kWine.pane);
    EXPECT_EQ(sheet->HOVEREDTAB, 2);
    WriteShot(hot, "sheet_tab_hot_themed.png");
    testkit::Leave();
    RgbImage after;
    EXPECT_TRUE(Poll(
        *g->w, [&](const RgbImage& s) { return corner(s) == 0 && inside(s) == kWine.normalTab; }, &after));
    EXPECT_EQ(sheet->HOVEREDTAB, 0);
    EXPECT_TRUE(Block(after, *g->w, h, tab) == Block(before, *g->w, h, tab));
}

TEST_F(SheetLook, TheSelectedTabIsWhiteInsideAndADisabledCaptionGrey) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    ThemedSheet* sheet = g->Sheet(G::SHEET);
    ASSERT_NE(sheet, nullptr);
    HWND h = g->Hwnd(G::SHEET);
    const RgbImage shot = AsItIs(*g->w);
    WriteShot(shot, "sheet_gallery_themed.png");
    // The selected first tab: white near its corners, inside its border and beside its caption.
    const RECT sel = TabRect(*sheet, 1);
    ASSERT_NE(sel.left, -1);
    for (POINT p : {POINT{sel.left + 3, 4}, POINT{sel.right - 3, 4},
                    POINT{sel.left + 3, sheet->LTABHEIGHT - 2}, POINT{sel.right - 3, sheet->LTABHEIGHT - 2}})
        EXPECT_EQ(PixelAt(shot, g->w->Handle(), h, p.x, p.y), kWine.pane) << p.x << "," << p.y;
    // Captions: the darkest pixel of the disabled tab's is the grey itself, enabled ones are darker.
    const int disabled = 6;
    ASSERT_EQ(g->w->PropInt(G::TAB_DISABLED, Prop::TabDisabled), 1);
    for (int tab : {2, 3, 5, disabled}) {
        SCOPED_TRACE(testing::Message() << "tab " << tab);
        const RECT t = TabRect(*sheet, tab);
        ASSERT_NE(t.left, -1);
        const RECT inside{t.left + 3, t.top + 3, t.right - 3, t.bottom - 3};
        int darkest = 255;
        std::uint32_t darkestPixel = 0xFFFFFF;
        for (std::uint32_t p : Block(shot, *g->w, h, inside))
            if (Brightest(p) < darkest) {
                darkest = Brightest(p);
                darkestPixel = p;
            }
        if (tab == disabled)
            EXPECT_EQ(darkestPixel, kWine.disabledCaption);
        else
            EXPECT_LT(darkest, 0x80);
    }
}

// Labels, prompts and group boxes on a tab show the pane through: between the glyphs the pane's
// white, never the button face a plain label paints (which the classic look shows).
TEST_F(SheetLook, ThePaneShowsThroughLabelsPromptsAndGroupBoxes) {
    struct Case {
        bool gallery;
        int control;
        const char* what;
    };
    const Case cases[] = {{false, R::PROMPT1_3, "Data Folder:"},
                          {false, R::PROMPT1, "Select folder containing backups:"},
                          {false, R::PROMPT1_2, "Select backup to restore:"},
                          {true, G::STRING, "Text string:"},
                          {true, G::PROMPT, "&Prompt:"},
                          {true, G::GROUP, "Group box"}};
    for (Look look : {Look::Themed, Look::Classic}) {
        ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        const bool themed = look == Look::Themed;
        std::unique_ptr<Opened> g(Gallery(true)), r(Restore(true));
        ASSERT_EQ(r->attached, themed);
        const RgbImage gallery = AsItIs(*g->w), restore = AsItIs(*r->w);
        if (themed) WriteShot(restore, "sheet_restore_window_themed.png");
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (themed ? "themed " : "classic ") << c.what);
            Opened& o = c.gallery ? *g : *r;
            HWND h = o.Hwnd(c.control);
            RECT area = ClientRect(h);
            if (c.control == G::GROUP) area.bottom = area.top + 8;  // its caption's line, no control on it
            const auto px = Block(c.gallery ? gallery : restore, *o.w, h, area);
            // Between the glyphs: the colour most pixels have. (A few smoothed glyph pixels may
            // happen to have the button face's grey.)
            std::map<std::uint32_t, int> counts;
            for (std::uint32_t p : px) ++counts[p];
            const auto most =
                std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            ASSERT_NE(most, counts.end());
            if (themed) {
                EXPECT_EQ(most->first, kWine.pane);
                EXPECT_LT(Count(px, kWine.buttonFace) * 20, static_cast<int>(px.size()));
            } else {
                EXPECT_NE(most->first, kWine.pane);
            }
        }
    }
}

TEST_F(SheetLook, CheckBoxesAndRadioButtonsInTheirStates) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    Window& w = *g->w;
    auto box = [&](const RgbImage& s, int c) { return Block(s, w, g->Hwnd(c), BoxRect(g->Hwnd(c))); };
    for (int c : {G::CHECK_OFF, G::CHECK_ON, G::CHECK_MIXED, G::CHECK_DISABLED, G::RADIO_ONE, G::RADIO_TWO})
        ASSERT_NE(GetPropA(g->Hwnd(c), kControlProp), nullptr) << c;
    for (int c : {G::CHECK_FLAT, G::CHECK_ICON, G::LOOSECHECK})
        EXPECT_EQ(GetPropA(g->Hwnd(c), kControlProp), nullptr) << c;
    const RgbImage shot = AsItIs(w);
    const auto off = box(shot, G::CHECK_OFF), on = box(shot, G::CHECK_ON);
    EXPECT_NE(off, on);
    EXPECT_EQ(box(shot, G::CHECK_MIXED), off);  // indeterminate draws as unchecked
    EXPECT_NE(box(shot, G::CHECK_DISABLED), on);
    EXPECT_NE(box(shot, G::CHECK_DISABLED), off);
    {
        // Over the pane: the box's top row (above the style's 13-pixel box) is the pane's white.
        RECT top = BoxRect(g->Hwnd(G::CHECK_OFF));
        top.bottom = top.top + 1;
        const auto row = Block(shot, w, g->Hwnd(G::CHECK_OFF), top);
        EXPECT_EQ(Count(row, kWine.pane), static_cast<int>(row.size()));
    }
    EXPECT_EQ(GlyphCentre(shot, w, g->Hwnd(G::RADIO_ONE)), kWine.radioChecked);
    EXPECT_NE(box(shot, G::RADIO_TWO), box(shot, G::RADIO_ONE));
    // The box on the right: the right 16 pixels hold it, the left ones the caption.
    {
        HWND right = g->Hwnd(G::CHECK_RIGHT);
        RECT c = ClientRect(right), rightBox = c, leftPart = c;
        rightBox.left = c.right - ThemedSheet::Scaled(16);
        leftPart.right = leftPart.left + ThemedSheet::Scaled(14);
        EXPECT_NE(Count(Block(shot, w, right, rightBox), kWine.pane),
                  (rightBox.right - rightBox.left) * c.bottom);
        EXPECT_NE(Block(shot, w, right, leftPart), off);
    }

    // Hot, pressed (the button held down), and back.
    HWND h = g->Hwnd(G::CHECK_OFF);
    ASSERT_TRUE(testkit::Hover(h));
    RgbImage hot, pressed, left;
    EXPECT_TRUE(Poll(
        w, [&](const RgbImage& s) { return box(s, G::CHECK_OFF) != off; }, &hot));
    const auto hotBox = box(hot, G::CHECK_OFF);
    EXPECT_NE(hotBox, off);
    EXPECT_NE(hotBox, on);
    WriteShot(hot, "sheet_check_hot_themed.png");
    ASSERT_TRUE(testkit::Press());
    EXPECT_TRUE(Poll(
        w, [&](const RgbImage& s) { return box(s, G::CHECK_OFF) != hotBox; }, &pressed));
    const auto pressedBox = box(pressed, G::CHECK_OFF);
    EXPECT_NE(pressedBox, hotBox);
    EXPECT_NE(pressedBox, off);
    WriteShot(pressed, "sheet_check_pressed_themed.png");
    ASSERT_TRUE(testkit::Release());
    (void)Pump(w);
    EXPECT_EQ(SendMessageA(h, BM_GETCHECK, 0, 0), BST_CHECKED);
    testkit::Leave();
    EXPECT_TRUE(Poll(
        w, [&](const RgbImage& s) { return box(s, G::CHECK_OFF) == on; }, &left));

    // A checked radio button under the pointer, and one checked while disabled.
    ASSERT_TRUE(testkit::Hover(g->Hwnd(G::RADIO_ONE)));
    EXPECT_TRUE(Poll(
        w,
        [&](const RgbImage& s) { return GlyphCentre(s, w, g->Hwnd(G::RADIO_ONE)) == kWine.radioHotChecked; },
        &hot));
    WriteShot(hot, "sheet_radio_hot_themed.png");
    testkit::Leave();
    SendMessageA(g->Hwnd(G::RADIO_TWO), BM_SETCHECK, BST_CHECKED, 0);
    InvalidateRect(g->Hwnd(G::RADIO_TWO), nullptr, FALSE);
    EXPECT_TRUE(Poll(w, [&](const RgbImage& s) {
        return GlyphCentre(s, w, g->Hwnd(G::RADIO_TWO)) == kWine.radioDisabledChecked;
    }));

    // The focus rectangle round the caption of the focused box only.
    const RgbImage unfocused = AsItIs(w);
    w.Select(G::CHECK_ON);
    RgbImage focused;
    HWND onH = g->Hwnd(G::CHECK_ON);
    EXPECT_TRUE(Poll(
        w,
        [&](const RgbImage& s) {
            return Block(s, w, onH, ClientRect(onH)) != Block(unfocused, w, onH, ClientRect(onH));
        },
        &focused));
    EXPECT_EQ(box(focused, G::CHECK_ON), box(unfocused, G::CHECK_ON));
    WriteShot(focused, "sheet_check_focused_themed.png");
}

TEST_F(SheetLook, TheNestedSheetShowsTheOuterPaneUnderItsRow) {
    for (Look look : {Look::Themed, Look::Classic}) {
        ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        const bool themed = look == Look::Themed;
        std::unique_ptr<Opened> g(Gallery(true));
        ASSERT_EQ(g->attached, themed);
        g->w->Select(G::SHEET, 3);
        RgbImage shot;
        HWND inner = g->Hwnd(G::INNERSHEET);
        const RECT c = ClientRect(inner);
        // Right of the inner row's two tabs, in its strip.
        auto strip = [&](const RgbImage& s) { return PixelAt(s, g->w->Handle(), inner, c.right - 6, 5); };
        EXPECT_TRUE(Poll(
            *g->w, [&](const RgbImage& s) { return IsWindowVisible(inner) && strip(s) != 0; }, &shot));
        WriteShot(shot, themed ? "sheet_nested_themed.png" : "sheet_nested_classic.png");
        if (themed) {
            ASSERT_NE(g->Sheet(G::INNERSHEET), nullptr);
            EXPECT_EQ(g->Sheet(G::INNERSHEET)->LPPARENTSHEET, g->Sheet(G::SHEET));
            EXPECT_EQ(strip(shot), kWine.pane);
            // Its own pane and the check box on it are themed too.
            EXPECT_NE(GetPropA(g->Hwnd(G::INNERCHECK), kControlProp), nullptr);
        } else {
            EXPECT_NE(strip(shot), kWine.pane);
        }
    }
}

// Both arrow modes: a click on the right arrow scrolls the row and chooses the next tab; the
// arrows change look with the selection and under the pointer.
TEST_F(SheetLook, TheArrowsScrollTheRowInBothModes) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    Window& w = *g->w;
    for (int control : {G::ARROWSHEET, G::RIGHTSHEET}) {
        SCOPED_TRACE(control == G::ARROWSHEET ? "arrows at both ends" : "both arrows at the right");
        ThemedSheet* s = g->Sheet(control);
        ASSERT_NE(s, nullptr);
        HWND h = g->Hwnd(control);
        const RgbImage before = AsItIs(w);
        ASSERT_EQ(s->SCROLLING, 1);
        EXPECT_EQ(s->SCROLLPOS, 1);
        const RECT left = s->RSCROLLLEFT, right = s->RSCROLLRIGHT;
        const RECT row{0, 0, ClientRect(h).right, s->LTABHEIGHT};
        ASSERT_TRUE(testkit::Hover(h, (right.left + right.right) / 2, (right.top + right.bottom) / 2));
        RgbImage hot;
        EXPECT_TRUE(Poll(
            w,
            [&](const RgbImage& p) {
                return PixelAt(p, w.Handle(), h, right.left, right.top) == kWine.hotArrowCorner;
            },
            &hot));
        ASSERT_TRUE(testkit::Press());
        ASSERT_TRUE(testkit::Release());
        RgbImage scrolled;
        EXPECT_TRUE(Poll(
            w, [&](const RgbImage&) { return w.PropInt(control, Prop::Selected) == 2; }, &scrolled));
        EXPECT_TRUE(Poll(
            w, [&](const RgbImage& p) { return Block(p, w, h, row) != Block(before, w, h, row); },
            &scrolled));
        EXPECT_EQ(s->SCROLLPOS, 2);
        EXPECT_EQ(w.PropInt(control, Prop::Selected), 2);
        EXPECT_EQ(s->TABQ[0].RMOUSE.left, -1);  // the first tab scrolled out
        // The left arrow was disabled with the first tab selected; it no longer is.
        EXPECT_NE(Block(scrolled, w, h, left), Block(before, w, h, left));
        WriteShot(scrolled, control == G::ARROWSHEET ? "sheet_arrows_both_ends_themed.png"
                                                     : "sheet_arrows_right_themed.png");
        testkit::Leave();
        PumpFor(w, 300);
    }
}

// The classic look: the native tab rows, exactly as without the theming layer, on every tab.
TEST(SheetLookClassic, TheClassicLookIsExactlyThePlainLook) {
    EngineScope engine;
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    testkit::Leave();
    struct Case {
        bool gallery;
        int tab;
        const char* artefact;
    };
    const Case cases[] = {{true, 1, "sheet_gallery_classic.png"},
                          {true, 2, ""},
                          {true, 3, "sheet_nested_tab_classic.png"},
                          {false, 1, "sheet_restore_window_classic.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gallery ? "gallery tab " : "restore tab ") << c.tab);
        RgbImage pictures[2];
        for (int hooks = 0; hooks < 2; ++hooks) {
            std::unique_ptr<Opened> o(c.gallery ? Gallery(hooks == 1) : Restore(hooks == 1));
            ASSERT_FALSE(o->attached);
            o->w->Select(c.gallery ? int{G::SHEET} : int{R::SHEET1}, c.tab);
            o->w->Select(c.gallery ? int{G::CLOSE} : int{R::CLOSEBUTTON});
            PumpFor(*o->w, 100);
            pictures[hooks] = AsItIs(*o->w);
        }
        if (*c.artefact) WriteShot(pictures[1], c.artefact);
        ASSERT_EQ(pictures[0].width, pictures[1].width);
        ASSERT_EQ(pictures[0].height, pictures[1].height);
        EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels);
    }
}

// Switched to classic while open, the gallery shows the native rows, as a gallery opened in the
// classic look does; switched back, the themed rows, as a gallery opened themed does.
// The tab rows of the gallery's sheets in two pictures of it are the same. (Wine's own progress
// bar, scroll bars and drop-down buttons keep something of the look they were created in when the
// look changes in the process, so only the rows are compared.)
void ExpectSameRows(const RgbImage& a, const RgbImage& b, Window& w, const char* what) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int s : {G::SHEET, G::ARROWSHEET, G::RIGHTSHEET, G::TABSONLY, G::WIZARD}) {
        RECT r = ClientRect(w.ControlHandle(s));
        r.bottom = std::min<LONG>(r.bottom, ThemedSheet::Scaled(23));
        EXPECT_TRUE(Block(a, w, w.ControlHandle(s), r) == Block(b, w, w.ControlHandle(s), r))
            << what << " " << s;
    }
}

TEST_F(SheetLook, SwitchingToClassicWhileOpenGivesTheNativeRowsBackAndThenTheThemedOnes) {
    // A gallery opened (and closed again) in the look now in force, the one under test hidden.
    auto fresh = [](bool hooks) {
        std::unique_ptr<Opened> o(Gallery(hooks));
        EXPECT_EQ(o->attached, hooks);
        o->w->Select(G::CLOSE);
        PumpFor(*o->w, 100);
        RgbImage shot;
        EXPECT_TRUE(CaptureWindow(o->w->Handle(), shot));
        return shot;
    };
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    Window& w = *g->w;
    w.Select(G::CLOSE);
    PumpFor(w, 100);
    auto capture = [&] {
        RgbImage shot;
        EXPECT_TRUE(CaptureWindow(w.Handle(), shot));
        return shot;
    };
    ASSERT_TRUE(testkit::SwitchLook(Look::Classic));
    PumpFor(w, 300);
    for (int s : {G::SHEET, G::INNERSHEET, G::ARROWSHEET, G::RIGHTSHEET, G::WIZARD}) {
        EXPECT_EQ(GetPropA(g->Hwnd(s), kSheetProp), nullptr) << s;
        EXPECT_EQ(w.PropInt(s, Prop::Sheet1), s == G::WIZARD ? 1 : 0) << s;
    }
    EXPECT_EQ(GetPropA(g->Hwnd(G::CHECK_ON), kControlProp), nullptr);
    // No themed object's property is left on the window that lives on (the window's own subclass
    // stays, to hear of the style's return).
    EXPECT_EQ(vk::test::PropertiesWithPrefix(w.Handle(), {"PXP"}), std::vector<std::string>{});
    ShowWindow(w.Handle(), SW_HIDE);
    const RgbImage classicFresh = fresh(false);
    ShowWindow(w.Handle(), SW_SHOWNA);
    PumpFor(w, 100);
    const RgbImage classic = capture();
    WriteShot(classic, "sheet_switched_classic.png");
    ExpectSameRows(classic, classicFresh, w, "classic");
    ASSERT_TRUE(testkit::SwitchLook(Look::Themed));
    PumpFor(w, 300);
    EXPECT_NE(g->Sheet(G::SHEET), nullptr);
    EXPECT_NE(GetPropA(g->Hwnd(G::CHECK_ON), kControlProp), nullptr);
    ShowWindow(w.Handle(), SW_HIDE);
    const RgbImage themedFresh = fresh(true);
    ShowWindow(w.Handle(), SW_SHOWNA);
    PumpFor(w, 100);
    const RgbImage themed = capture();
    WriteShot(themed, "sheet_switched_back_themed.png");
    ExpectSameRows(themed, themedFresh, w, "themed");
}

// Hover timers of the sheets and the buttons on them run only while the pointer is over them.
int RunningTimers(Opened& o, const std::vector<int>& sheets, const std::vector<int>& buttons) {
    int running = 0;
    for (int s : sheets)
        if (ThemedSheet* p = o.Sheet(s)) running += p->LTIMER != 0;
    for (int b : buttons)
        if (auto* p = static_cast<ThemedControl*>(GetPropA(o.Hwnd(b), kControlProp)))
            running += p->HTIMER != 0;
    return running;
}

TEST_F(SheetLook, WithThePointerAwayNoTimerOfASheetOrButtonRuns) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    Window& w = *g->w;
    const std::vector<int> sheets = {G::SHEET, G::ARROWSHEET, G::RIGHTSHEET};
    const std::vector<int> buttons = {G::CHECK_OFF, G::CHECK_ON, G::RADIO_ONE};
    EXPECT_EQ(RunningTimers(*g, sheets, buttons), 0);
    for (int over : {G::SHEET, G::CHECK_OFF, G::ARROWSHEET, G::RADIO_ONE}) {
        SCOPED_TRACE(over);
        HWND h = g->Hwnd(over);
        ASSERT_TRUE(over == G::SHEET || over == G::ARROWSHEET ? testkit::Hover(h, 20, 8) : testkit::Hover(h));
        PumpFor(w, 150);
        EXPECT_EQ(RunningTimers(*g, sheets, buttons), 1);
        testkit::Leave();
        PumpFor(w, 300);
        EXPECT_EQ(RunningTimers(*g, sheets, buttons), 0);
        // Stopped, not only forgotten: the timer is gone from the window.
        auto* object =
            static_cast<ThemedControl*>(over == G::SHEET || over == G::ARROWSHEET
                                            ? static_cast<ThemedControl*>(g->Sheet(over))
                                            : static_cast<ThemedControl*>(GetPropA(h, kControlProp)));
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(KillTimer(h, reinterpret_cast<UINT_PTR>(object)));
    }
}

// Fifty themed opens of the gallery and of the restore window: the GDI objects of the first open
// are all there is afterwards, and no themed object is left. At the close hook the check boxes
// and radio buttons have let go (their manager destroys them); sheets, entries and lists go at
// their windows' destruction.
TEST_F(SheetLook, FiftyOpensLeaveNoGdiObjectPropertyOrObjectBehind) {
    for (bool gallery : {true, false}) {
        SCOPED_TRACE(gallery ? "gallery" : "restore window");
        auto once = [&](int i) {
            std::unique_ptr<Opened> o(gallery ? Gallery(true) : Restore(true));
            EXPECT_TRUE(o->attached);
            if (i % 5 == 0) {
                // The pointer over the sheet's row and away, so that its timer runs and stops.
                ASSERT_TRUE(testkit::Hover(o->Hwnd(gallery ? int{G::SHEET} : int{R::SHEET1}), 20, 8));
                PumpFor(*o->w, 120);
                testkit::Leave();
                PumpFor(*o->w, 250);
            }
            o->theming.Close();
            for (const std::string& p : vk::test::PropertiesWithPrefix(o->w->Handle()))
                EXPECT_EQ(p.find("@Button"), std::string::npos) << p;
        };
        once(1);  // what the first open sets up for good (fonts, theme data)
        const int before = vk::test::LiveGdiObjects();
        for (int i = 0; i < 50; ++i) once(i);
        EXPECT_EQ(vk::test::LiveGdiObjects(), before);
        EXPECT_EQ(ThemedControl::LiveCount(), 0);
    }
}

// The controls on a sheet are not repainted while the pointer moves over its tab row, and the
// window's background is not erased: only the sheet's own strip and frame are drawn.
struct PaintCounter {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
        PaintCounter* self = All()[h];
        if (m == WM_PAINT) ++self->paints;
        if (m == WM_ERASEBKGND) {
            // Erases that reach the watched rectangle (elsewhere other controls may erase).
            RECT box{}, both{};
            GetClipBox(reinterpret_cast<HDC>(wp), &box);
            if (IsRectEmpty(&self->watch) || IntersectRect(&both, &box, &self->watch)) ++self->erases;
        }
        return CallWindowProcW(self->old, h, m, wp, lp);
    }
    static std::map<HWND, PaintCounter*>& All() {
        static std::map<HWND, PaintCounter*> all;
        return all;
    }
    explicit PaintCounter(HWND h) : hwnd(h) {
        All()[h] = this;
        old = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintCounter::Proc)));
    }
    ~PaintCounter() {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        All().erase(hwnd);
    }
    HWND hwnd;
    WNDPROC old = nullptr;
    RECT watch{};  // empty: everywhere
    int paints = 0, erases = 0;
};

TEST_F(SheetLook, MovingOverTheTabRowRepaintsNoControlOnTheSheet) {
    struct Case {
        bool gallery;
        int sheet;
        std::vector<int> controls;
    };
    const Case cases[] = {
        {false,
         R::SHEET1,
         {R::PROMPT1_3, R::GLO_DATAPATH, R::PROMPT1, R::LOC_BACKUPFOLDER, R::LOOKUPFILE, R::PROMPT1_2,
          R::LIST}},
        {true,
         G::SHEET,
         {G::STRING, G::PROMPT, G::ENTRY, G::READONLY, G::NOTES, G::GROUP, G::PROGRESS, G::CHECK_OFF,
          G::CHECK_ON, G::RADIO_ONE, G::CLEARLABEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gallery ? "gallery" : "restore window");
        std::unique_ptr<Opened> o(c.gallery ? Gallery(true) : Restore(true));
        ASSERT_TRUE(o->attached);
        ThemedSheet* sheet = o->Sheet(c.sheet);
        ASSERT_NE(sheet, nullptr);
        HWND h = o->Hwnd(c.sheet);
        PumpFor(*o->w, 100);
        std::vector<std::unique_ptr<PaintCounter>> counters;
        for (int control : c.controls) counters.push_back(std::make_unique<PaintCounter>(o->Hwnd(control)));
        auto client = std::make_unique<PaintCounter>(o->w->ClientHandle());
        GetWindowRect(h, &client->watch);
        MapWindowPoints(nullptr, o->w->ClientHandle(), reinterpret_cast<POINT*>(&client->watch), 2);
        auto own = std::make_unique<PaintCounter>(h);
        // Across the row and back, over every tab drawn, a few pixels at a time.
        const int y = sheet->LTABHEIGHT / 2, end = ClientRect(h).right - 2;
        int hotChanges = 0, lastHot = -1;
        for (int pass = 0; pass < 2; ++pass)
            for (int x = 2; x < end; x += 6) {
                ASSERT_TRUE(testkit::Hover(h, pass ? end - x : x, y));
                PumpFor(*o->w, 5);
                hotChanges += sheet->HOVEREDTAB != lastHot;
                lastHot = sheet->HOVEREDTAB;
            }
        testkit::Leave();
        PumpFor(*o->w, 300);
        EXPECT_GT(own->paints, 0);  // the sheet itself did repaint its row
        EXPECT_GT(hotChanges, 1);
        for (std::size_t i = 0; i < counters.size(); ++i)
            EXPECT_EQ(counters[i]->paints, 0) << "control " << c.controls[i];
        EXPECT_EQ(client->erases, 0);
        // Taken off in the reverse order of putting on.
        own.reset();
        client.reset();
        while (!counters.empty()) counters.pop_back();
    }
}

// The Tab key on a focused sheet. Themed: Tab and Shift+Tab change tabs without wrapping and move
// the focus on at either end; Ctrl+Tab and Ctrl+Shift+Tab change tabs with wrap and never move the
// focus. Plain: the native tab control's keys (the arrows change tabs, Tab moves the focus).
struct KeyStep {
    int from;  // tab selected before the key
    UINT key;
    bool shift, control;
    int want;         // tab selected after it
    bool focusStays;  // the sheet still has the focus
};

void RunKeys(Opened& g, const std::vector<KeyStep>& steps) {
    Window& w = *g.w;
    HWND sheet = g.Hwnd(G::SHEET);
    for (const KeyStep& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << "from " << s.from << (s.control ? " ctrl" : "") << (s.shift ? " shift" : "")
                     << (s.key == VK_TAB ? " tab" : " arrow"));
        w.Select(G::SHEET, s.from);
        (void)Pump(w);
        ASSERT_EQ(w.PropInt(G::SHEET, Prop::Selected), s.from);
        ASSERT_TRUE(testkit::Key(sheet, s.key, s.shift, s.control));
        const DWORD start = GetTickCount();
        do {
            (void)Pump(w);
            if (s.focusStays ? w.PropInt(G::SHEET, Prop::Selected) == s.want : GetFocus() != sheet) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } while (GetTickCount() - start < 1000);
        PumpFor(w, 50);
        EXPECT_EQ(w.PropInt(G::SHEET, Prop::Selected), s.want);
        EXPECT_EQ(GetFocus() == sheet, s.focusStays);
    }
}

TEST_F(SheetLook, TheTabKeysOnAThemedSheet) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    // Selectable: 1-5 and 8-12 (6 is disabled, 7 hidden).
    RunKeys(*g, {
                    {1, VK_TAB, false, true, 2, true},
                    {5, VK_TAB, false, true, 8, true},
                    {12, VK_TAB, false, true, 1, true},  // wraps
                    {1, VK_TAB, true, true, 12, true},   // wraps backwards
                    {8, VK_TAB, true, true, 5, true},
                    {5, VK_TAB, false, false, 8, true},     // Tab: on to the next selectable tab
                    {12, VK_TAB, false, false, 12, false},  // no wrap: the focus moves on
                    {2, VK_TAB, true, false, 1, true},
                    {1, VK_TAB, true, false, 1, false},  // and backwards at the first
                });
}

// The focus rectangle inside the selected tab: the dotted pixels along its top edge.
int FocusDots(const RgbImage& shot, Window& w, HWND sheet, const RECT& tab) {
    int dots = 0;
    for (int y = ThemedSheet::Scaled(2); y <= ThemedSheet::Scaled(4); ++y)
        for (int x = tab.left + ThemedSheet::Scaled(2); x < tab.right - ThemedSheet::Scaled(2); ++x)
            if (Brightest(PixelAt(shot, w.Handle(), sheet, x, y)) < 0x40) ++dots;
    return dots;
}

// A focused themed sheet shows where the keyboard is as the plain tab control does: no focus
// rectangle while the window hides keyboard cues, the dotted one inside the selected tab from the
// first Tab key on, none once the focus has gone elsewhere.
TEST_F(SheetLook, TheFocusedSheetShowsTheFocusRectangleOnceKeyboardCuesShow) {
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_TRUE(g->attached);
    Window& w = *g->w;
    HWND h = g->Hwnd(G::SHEET);
    ThemedSheet* sheet = g->Sheet(G::SHEET);
    ASSERT_NE(sheet, nullptr);
    // The cues hidden, as the window manager tells every child of a window that hides them.
    SendMessageA(h, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    w.Select(G::SHEET, 1);
    SetFocus(h);
    (void)Pump(w);
    ASSERT_EQ(GetFocus(), h);
    const RgbImage hidden = AsItIs(w);
    EXPECT_EQ(FocusDots(hidden, w, h, TabRect(*sheet, 1)), 0);

    ASSERT_TRUE(testkit::Key(h, VK_TAB));
    RgbImage shown;
    EXPECT_TRUE(Poll(
        w,
        [&](const RgbImage& s) {
            return w.PropInt(G::SHEET, Prop::Selected) == 2 && FocusDots(s, w, h, TabRect(*sheet, 2)) > 3;
        },
        &shown));
    WriteShot(shown, "sheet_focus_themed.png");
    EXPECT_EQ(FocusDots(shown, w, h, TabRect(*sheet, 1)), 0);  // only the selected tab has it

    SetFocus(g->Hwnd(G::ENTRY));
    EXPECT_TRUE(Poll(w, [&](const RgbImage& s) { return FocusDots(s, w, h, TabRect(*sheet, 2)) == 0; }));
}

TEST(SheetLookClassic, TheTabKeysOnAPlainSheet) {
    EngineScope engine;
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    std::unique_ptr<Opened> g(Gallery(true));
    ASSERT_FALSE(g->attached);
    RunKeys(*g, {
                    {1, VK_RIGHT, false, false, 2, true},
                    {2, VK_LEFT, false, false, 1, true},
                    {1, VK_TAB, false, false, 1, false},
                    {2, VK_TAB, true, false, 2, false},
                    {1, VK_TAB, false, true, 1, false},
                });
}

// Every caption's dark pixels lie inside the tab strip, at whatever resolution the screen has (the
// high-DPI run repeats this at 144 dots an inch).
TEST_F(SheetLook, EveryCaptionLiesInsideTheTabStrip) {
    std::unique_ptr<Opened> g(Gallery(true)), r(Restore(true));
    ASSERT_TRUE(g->attached);
    struct Case {
        Opened* o;
        int sheet;
        const char* artefact;
    };
    for (const Case& c :
         {Case{g.get(), G::SHEET, "sheet_gallery_strip.png"}, Case{g.get(), G::ARROWSHEET, ""},
          Case{g.get(), G::RIGHTSHEET, ""}, Case{r.get(), R::SHEET1, "sheet_restore_strip.png"}}) {
        SCOPED_TRACE(c.sheet);
        ThemedSheet* s = c.o->Sheet(c.sheet);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->LTABHEIGHT, ThemedSheet::Scaled(21));
        HWND h = c.o->Hwnd(c.sheet);
        const RgbImage shot = AsItIs(*c.o->w);
        if (*c.artefact) WriteShot(shot, c.artefact);
        int captions = 0;
        for (std::size_t i = 0; i < s->TABQ.size(); ++i) {
            const TabRecord& t = s->TABQ[i];
            if (t.RMOUSE.left == -1 || t.STEXT.find_first_not_of(' ') == std::string::npos) continue;
            SCOPED_TRACE(t.STEXT);
            // Dark pixels in the tab's columns, from the sheet's top to well below the strip.
            const RECT columns{t.RMOUSE.left + 2, 0, t.RMOUSE.right - 2,
                               s->LTABHEIGHT + ThemedSheet::Scaled(8)};
            int inside = 0, below = 0;
            for (int y = columns.top; y < columns.bottom; ++y)
                for (int x = columns.left; x < columns.right; ++x)
                    if (Brightest(PixelAt(shot, c.o->w->Handle(), h, x, y)) < 0xA0)
                        (y < s->LTABHEIGHT ? inside : below) += 1;
            EXPECT_GT(inside, 0);
            EXPECT_EQ(below, 0);
            ++captions;
        }
        EXPECT_GT(captions, 0);
    }
}

}  // namespace
}  // namespace vk::theming::test
