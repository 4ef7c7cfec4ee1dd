// The themed list under Wine's real visual style: the header band, the frame, hot tracking, sort
// glyphs, the header cache, the invalidated band, the classic look and the leaks; screenshots of
// the list gallery in both looks are left as artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "resources/list_gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/ui_listlayout.h"
#include "runtime/win32/window.h"
#include "runtime/window/list_rows.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/control.h"
#include "theming/hooks.h"
#include "theming/list.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using L = ListGalleryCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::ControlDef;
using ui::Prop;
using ui::Window;

// The number of lists here is also the number of header bitmaps the leak test expects, 6. Spans
// uses an id less one as the index into the layout's controls.
constexpr int kLists[] = {L::MARKERS, L::TWOLINES, L::WIDE, L::BAR, L::CLEAR, L::SHORT};

// The list gallery opened as the program opens its windows: hooks around it, rows handed in after
// the themed objects are attached (so that the page fits the themed line height).
struct Gallery {
    // If the window does not open, the constructor leaves w null and attached false, so a test has
    // to check one of them before it uses the gallery.
    explicit Gallery(bool hooks) {
        w = Window::Open(kListGalleryLayout);
        if (!w) return;
        attached = hooks && theming.Opened(*w);
        for (int list : kLists) {
            w->ListSetRows(list, ui::test::RowsFor(*w, list));
            w->ListSelect(list, 2);
        }
        // One list starts scrolled sideways, so its header is laid out from a column other than
        // the first.
        w->SetProp(L::BAR, Prop::HScrollPos, "2");
        // The rows are handed in again after the line height changes, because the first set was
        // given while the list still had its former height.
        w->SetProp(L::SHORT, Prop::LineHeight, "8");
        w->ListSetRows(L::SHORT, ui::test::RowsFor(*w, L::SHORT));
        // Shown last, so the first painting already has the rows, the selection and the scroll
        // position.
        w->Display();
    }
    // A destructor's body runs before the members go, so the theming is closed while the window
    // still exists. The members alone would go in the wrong order for that, w before theming.
    ~Gallery() { theming.Close(); }
    WindowTheming theming;
    std::unique_ptr<Window> w;
    bool attached = false;
};

constexpr std::uint32_t kRing = 0xAEAEAE;     // the style's list frame
constexpr std::uint32_t kWhite = 0xFFFFFF;    // a header item
constexpr std::uint32_t kHot = 0xE3F2FD;      // a header item under the pointer
constexpr std::uint32_t kDivider = 0xB2B2B2;  // the right edge of a header item

// A COLORREF keeps red in its lowest byte while the images use 0xRRGGBB. RGB(240, 160, 16) is
// 0x10A0F0 as a COLORREF and comes out as 0xF0A010.
std::uint32_t Rgb(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Pixels of the list's outermost ring (its window rectangle's edge) that are not `rgb`.
int RingMisses(const RgbImage& shot, HWND frame, HWND list, std::uint32_t rgb) {
    RECT fr, wr;
    GetWindowRect(frame, &fr);
    GetWindowRect(list, &wr);
    // From screen coordinates to the image, whose origin is the frame window's top left corner.
    OffsetRect(&wr, -fr.left, -fr.top);
    int misses = 0;
    for (int x = wr.left; x < wr.right; ++x)
        misses += (shot.At(x, wr.top) != rgb) + (shot.At(x, wr.bottom - 1) != rgb);
    for (int y = wr.top; y < wr.bottom; ++y)
        misses += (shot.At(wr.left, y) != rgb) + (shot.At(wr.right - 1, y) != rgb);
    return misses;
}

// Where the list's columns stand now, from its layout row and its widths.
std::vector<ui::ColumnSpan> Spans(Window& w, int list) {
    ui::ListFormat f;
    (void)ui::ParseListFormat(kListGalleryLayout.controls[static_cast<std::size_t>(list - 1)].format, f);
    // Set on control 0, the window itself, so that widths are read in pixels. It is put back
    // below, or later property calls on this window would use the wrong unit.
    w.SetProp(0, Prop::Pixels, "1");
    std::vector<int> widths;
    // Columns count from 1 but the vector from 0, so spans[0] is column 1 and spans[2] is column
    // 3.
    for (int c = 1; c <= w.PropInt(list, Prop::ColCount); ++c)
        widths.push_back(w.PropInt(list, Prop::ColWidth, c));
    w.SetProp(0, Prop::Pixels, "0");
    RECT r;
    // A client rectangle starts at 0, so r.right is the width the columns are laid into.
    GetClientRect(w.ControlHandle(list), &r);
    return ui::LayColumns(f, widths, w.PropInt(list, Prop::HScrollPos), r.right);
}

// Uses the same switch to pixels and back as Spans, so it must not be called while a caller has
// pixels switched on: it would return with them off.
int HeaderHeight(Window& w, int list) {
    w.SetProp(0, Prop::Pixels, "1");
    const int h = w.PropInt(list, Prop::HeaderHeight);
    w.SetProp(0, Prop::Pixels, "0");
    return h;
}

// Grey pixels (the glyph's (170,170,170) and its smoothing) per row of a rectangle of the list.
std::vector<int> GreyRows(const RgbImage& shot, HWND frame, HWND list, const RECT& r) {
    std::vector<int> rows;
    for (int y = r.top; y < r.bottom; ++y) {
        int n = 0;
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = PixelAt(shot, frame, list, x, y);
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            // Equal channels make a grey, and the limit drops white and nearly white: 0xAAAAAA
            // counts, 0xFFFFFF does not, and the hot colour 0xE3F2FD does not because its channels
            // differ.
            n += red == green && green == blue && red < 0xF0;
        }
        // Rows without grey are left out, so the result starts and ends with the glyph and its
        // empty surroundings do not upset the triangle check.
        if (n) rows.push_back(n);
    }
    return rows;
}

// An upward triangle has rows widening downwards; a downward one rows narrowing.
void ExpectTriangle(const std::vector<int>& rows, bool up) {
    ASSERT_GE(rows.size(), 3u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (up)
            EXPECT_GE(rows[i], rows[i - 1]) << "row " << i;
        else
            EXPECT_LE(rows[i], rows[i - 1]) << "row " << i;
    }
    EXPECT_GT(up ? rows.back() : rows.front(), up ? rows.front() : rows.back());
}

// The sort glyph's cell at the right end of a column (the title stays left of it).
RECT GlyphCell(const ui::ColumnSpan& s, int header) {
    // 8 points at 96 dots per inch is 10.67, rounded to 11, and 4 more gives 15. For a column
    // ending at 100 the cell runs from 86 up to but not including 98. That keeps it clear of the
    // divider in column 99, whose grey would count as part of the glyph.
    const int size = MulDiv(8, 96, 72) + 4;
    return RECT{s.right - 2 - size + 3, 0, s.right - 2, header - 1};
}

// The engine running and the themed look in force for the length of a test.
class ThemedListGallery : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(look_.ok()); }
    // Members are built in this order and before SetUp runs, so the engine is up when the look is
    // switched. SetUp only reports whether that worked, and a failure there keeps the test body
    // from running.
    EngineScope engine_;
    ScopedLook look_{Look::Themed};
};

TEST(ThemedList, GalleryInBothLooks) {
    EngineScope engine;
    for (Look look : {Look::Themed, Look::Classic}) {
        ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        const bool themed = look == Look::Themed;
        SCOPED_TRACE(themed ? "themed" : "classic");
        // The hooks are asked for in both looks; whether they attach is up to the look, which the
        // check on g.attached settles.
        Gallery g(true);
        ASSERT_NE(g.w, nullptr);
        EXPECT_EQ(g.attached, themed);
        ui::test::RunScript(
            *g.w, {[](Window&) {}, [](Window&) {},
                   [&](Window& win) {
                       const RgbImage shot = AsItIs(win);
                       EXPECT_TRUE(WritePng(vk::test::ArtifactPath(std::string("gallery_lists_") +
                                                                   (themed ? "themed" : "classic") + ".png"),
                                            shot));
                       HWND frame = win.Handle(), list = win.ControlHandle(L::MARKERS);
                       for (int l : kLists) {
                           const int misses = RingMisses(shot, frame, win.ControlHandle(l), kRing);
                           // One list shows no complete ring even in the themed look, so it is
                           // checked like the classic ones: at least one pixel must differ.
                           if (themed && l != L::CLEAR)
                               EXPECT_EQ(misses, 0) << "list " << l;
                           else
                               EXPECT_GT(misses, 0) << "list " << l;
                       }
                       // The header band: the style's white items, or the plain
                       // header's button face.
                       const std::uint32_t band = PixelAt(shot, frame, list, 3, 1);
                       EXPECT_EQ(band, themed ? kWhite : Rgb(GetSysColor(COLOR_BTNFACE)));
                       // Leaves only this step. The divider and glyph checks below rely on the
                       // themed header.
                       if (!themed) return;
                       // The first column's divider over the rows' grid line.
                       const auto spans = Spans(win, L::MARKERS);
                       const int header = HeaderHeight(win, L::MARKERS);
                       RECT cr;
                       GetClientRect(list, &cr);
                       // The right end of a span is exclusive, so the column's last pixel is one
                       // to the left of it.
                       const int x = spans[0].right - 1;
                       EXPECT_EQ(PixelAt(shot, frame, list, x, header / 2), kDivider);
                       // Near the bottom of the list the same pixel column must hold the grid line
                       // and the next one must be white. Together with the divider check above
                       // this shows that header and rows agree to the pixel.
                       EXPECT_NE(PixelAt(shot, frame, list, x, cr.bottom - 2), kWhite);
                       EXPECT_EQ(PixelAt(shot, frame, list, x + 1, cr.bottom - 2), kWhite);
                       // "No." ascending, "Size" descending.
                       ExpectTriangle(GreyRows(shot, frame, list, GlyphCell(spans[0], header)), true);
                       ExpectTriangle(GreyRows(shot, frame, list, GlyphCell(spans[2], header)), false);
                   }});
    }
}

TEST_F(ThemedListGallery, WithoutMarlettTheGlyphsKeepTheirShapes) {
    // The face is set for the class and not for one list, so it must be in place before the
    // gallery opens and paints its headers.
    ThemedList::SetGlyphFace("No Such Face");
    {
        Gallery g(true);
        ASSERT_TRUE(g.attached);
        ui::test::RunScript(
            *g.w, {[](Window&) {},
                   [&](Window& win) {
                       const RgbImage shot = AsItIs(win);
                       EXPECT_TRUE(WritePng(vk::test::ArtifactPath("gallery_lists_no_marlett.png"), shot));
                       HWND list = win.ControlHandle(L::MARKERS);
                       const auto spans = Spans(win, L::MARKERS);
                       const int header = HeaderHeight(win, L::MARKERS);
                       ExpectTriangle(GreyRows(shot, win.Handle(), list, GlyphCell(spans[0], header)), true);
                       ExpectTriangle(GreyRows(shot, win.Handle(), list, GlyphCell(spans[2], header)), false);
                   }});
    }
    // Put back after the block above has closed its gallery, since the tests that follow in this
    // process share the setting.
    ThemedList::SetGlyphFace("Marlett");
}

TEST_F(ThemedListGallery, HotTitleUnderThePointerAndBackAfterLeaving) {
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    ui::test::RunScript(
        *g.w, {[](Window&) {},
               [&](Window& win) {
                   HWND frame = win.Handle(), list = win.ControlHandle(L::MARKERS);
                   const int header = HeaderHeight(win, L::MARKERS);
                   // A point close to the left and bottom edges of the first header item, where
                   // its background shows and not the title.
                   auto at = [&](const RgbImage& shot) { return PixelAt(shot, frame, list, 3, header - 3); };
                   ASSERT_EQ(at(AsItIs(win)), kWhite);
                   ASSERT_TRUE(testkit::Hover(list, 6, header - 4));
                   RgbImage hovered;
                   // The picture is captured again until the colour turns up, since the change
                   // need not be painted at once. `hovered` keeps the last picture seen, so the
                   // artefact shows the final state even on failure.
                   EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                       hovered = s;
                       return at(s) == kHot;
                   }));
                   EXPECT_TRUE(WritePng(vk::test::ArtifactPath("gallery_lists_hover_themed.png"), hovered));
                   // The rows are not part of it.
                   EXPECT_NE(PixelAt(AsItIs(win), frame, list, 3, header + 2), kHot);
                   testkit::Leave();
                   double ms = 0;
                   EXPECT_TRUE(PollPicture(
                       win, [&](const RgbImage& s) { return at(s) == kWhite; }, &ms));
                   // The time is only printed. How long the header takes depends on the machine,
                   // so the test insists on the change but not on its speed.
                   std::printf("header item white again %.0f ms after the pointer left\n", ms);
               }});
}

TEST_F(ThemedListGallery, MouseMovesInvalidateOnlyTheHeaderBand) {
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    ui::test::RunScript(*g.w, {[](Window&) {},
                               [&](Window& win) {
                                   HWND list = win.ControlHandle(L::MARKERS);
                                   const int header = HeaderHeight(win, L::MARKERS);
                                   // The order matters, since what a move invalidates depends on
                                   // where the pointer was. Moving to the rows repaints the header
                                   // when coming from it, to take the hot title away, but not when
                                   // the pointer was already among the rows.
                                   struct Step {
                                       const char* what;
                                       int y;
                                       bool invalidates;
                                   };
                                   const Step steps[] = {{"over the rows", header + 20, false},
                                                         {"into the header", 5, true},
                                                         {"inside it", header - 3, true},
                                                         {"out to the rows", header + 20, true},
                                                         {"on in the rows", header + 30, false}};
                                   for (const Step& s : steps) {
                                       SCOPED_TRACE(s.what);
                                       // Clears what is still waiting to be painted, so that the
                                       // update rectangle read below comes from this one move.
                                       ValidateRect(list, nullptr);
                                       POINT p{20, s.y};
                                       ClientToScreen(list, &p);
                                       // The real pointer is moved as well, so that code asking
                                       // for its position finds the same point as the message
                                       // gives.
                                       SetCursorPos(p.x, p.y);
                                       SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(20, s.y));
                                       RECT r{};
                                       // Read straight after the sent message, before the message
                                       // loop can paint and empty the update region.
                                       const bool any = GetUpdateRect(list, &r, FALSE) != FALSE;
                                       EXPECT_EQ(any, s.invalidates);
                                       if (!any) continue;
                                       EXPECT_EQ(r.top, 0);
                                       // The invalid band ends one pixel above the full header
                                       // height. With a header of 20 it covers rows 0 to 18.
                                       EXPECT_EQ(r.bottom - r.top, header - 1);
                                   }
                                   // Takes the pointer off the list, so that no hot title is left
                                   // for what runs next.
                                   testkit::Leave();
                               }});
}

TEST_F(ThemedListGallery, AnotherCurrentWindowSeesTheCachedHeader) {
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND list = g.w->ControlHandle(L::MARKERS);
    const int header = HeaderHeight(*g.w, L::MARKERS);
    // Copies the header's pixels across the client width, row by row, so that two captures can be
    // compared with one ==.
    auto band = [&](const RgbImage& shot) {
        std::vector<std::uint32_t> px;
        RECT cr;
        GetClientRect(list, &cr);
        for (int y = 0; y < header; ++y)
            for (int x = 0; x < cr.right; ++x) px.push_back(PixelAt(shot, g.w->Handle(), list, x, y));
        return px;
    };
    // RDW_UPDATENOW makes the list paint inside this call. That matters when another window is
    // current: the painting must happen during its step and not after it has closed.
    auto widen = [&](Window& w, int px) {
        w.SetProp(0, Prop::Pixels, "1");
        w.SetProp(L::MARKERS, Prop::ColWidth, std::to_string(w.PropInt(L::MARKERS, Prop::ColWidth, 1) + px),
                  1);
        w.SetProp(0, Prop::Pixels, "0");
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    };
    std::vector<std::uint32_t> before, whileOther, after;
    const ControlDef other[] = {{ui::Kind::String, "?TEXT", "Another window", 4, 4, 0, 0, ui::F_NATURAL}};
    const ui::WindowDef otherLayout{"Other", 80, 20, "MS Sans Serif", 8, 0, other};
    ui::test::RunScript(*g.w, {[](Window&) {}, [&](Window& win) { before = band(AsItIs(win)); },
                               [&](Window& win) {
                                   auto second = Window::Open(otherLayout);
                                   ASSERT_NE(second, nullptr);
                                   SetWindowPos(second->Handle(), nullptr, 0, 0, 0, 0,
                                                SWP_NOSIZE | SWP_NOZORDER);
                                   second->Display();
                                   // A script inside the outer step makes the second window the
                                   // current one while the gallery stays open behind it. The
                                   // window is destroyed when the step ends, so the gallery is
                                   // current again in the next.
                                   ui::test::RunScript(*second, {[&](Window& current) {
                                       ASSERT_EQ(ui::CurrentWindow(), &current);
                                       widen(win, 30);
                                       whileOther = band(AsItIs(win));
                                   }});
                               },
                               [&](Window& win) {
                                   // The width is already set, but the header still shows the kept
                                   // bitmap. Only a repaint with the gallery current can bring the
                                   // new one.
                                   RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                   after = band(AsItIs(win));
                               }});
    // Guards the comparison below: had the steps not run, two empty vectors would be equal and
    // prove nothing.
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(whileOther == before);  // the kept bitmap, not a fresh paint with the wider column
    EXPECT_FALSE(after == before);      // current again: the new width shows
}

// How far a title's first dark pixel stands from the separator before it, on the header rows
// [top, bottom) of `list`: the columns between them that hold no part of the title.
int GapAfter(const RgbImage& shot, HWND frame, HWND list, int separator, int top, int bottom) {
    for (int x = separator + 1; x < separator + 40; ++x)
        for (int y = top; y < bottom; ++y) {
            const std::uint32_t p = PixelAt(shot, frame, list, x, y);
            if (std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 0xA0) return x - separator - 1;
        }
    return -1;
}

// Titles stand inside their items as the plain header's do: a left title of the group's lower
// line ("Name", after the fixed column's separator) keeps the plain header's clear columns (3
// pixels plus the glyph's own bearing at 96 DPI; at 144 the themed margin is scaled); and the
// separator of the group's first column, which the rows draw, shows under the group's title too.
TEST(ThemedList, TitlesKeepThePlainMarginAndGroupsTheirSeparators) {
    EngineScope engine;
    int gaps[2] = {-1, -1};
    for (Look look : {Look::Themed, Look::Classic}) {
        ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        const bool themed = look == Look::Themed;
        SCOPED_TRACE(themed ? "themed" : "classic");
        Gallery g(true);
        ASSERT_NE(g.w, nullptr);
        ASSERT_EQ(g.attached, themed);
        ui::test::RunScript(*g.w, {[](Window&) {}, [](Window&) {},
                                   [&](Window& win) {
                                       const RgbImage shot = AsItIs(win);
                                       HWND frame = win.Handle(), list = win.ControlHandle(L::MARKERS);
                                       const std::vector<ui::ColumnSpan> spans = Spans(win, L::MARKERS);
                                       const int header = HeaderHeight(win, L::MARKERS);
                                       // The lower half of the band: the group's own titles.
                                       gaps[themed ? 0 : 1] = GapAfter(shot, frame, list, spans[0].right - 1,
                                                                       header / 2 + 1, header - 2);
                                       if (!themed) return;
                                       // Name's separator: the rows' line, and the header's under the title.
                                       const int x = spans[1].right - 1;
                                       EXPECT_NE(PixelAt(shot, frame, list, x, header + 4), kWhite);
                                       int marked = 0;
                                       for (int y = header / 2 + 1; y < header - 2; ++y)
                                           marked += PixelAt(shot, frame, list, x, y) != kWhite;
                                       EXPECT_EQ(marked, header - 2 - (header / 2 + 1));
                                   }});
    }
    const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int v = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return v;
    }();
    // The plain header keeps 3 pixels at any resolution; the themed one scales them.
    EXPECT_GE(gaps[0], MulDiv(3, dpi, 96));
    EXPECT_EQ(gaps[0] - gaps[1], MulDiv(3, dpi, 96) - 3);
}

TEST(ThemedList, ClassicLookIsExactlyThePlainLook) {
    EngineScope engine;
    ScopedLook switched(Look::Classic);
    ASSERT_TRUE(switched.ok());
    // Each call opens and closes its own gallery, so the second starts from the same state as the
    // first. Not attaching is expected both times, once because no hooks were asked for and once
    // because of the look.
    auto capture = [](bool hooks) {
        Gallery g(hooks);
        RgbImage shot;
        EXPECT_FALSE(g.attached);
        ui::test::RunScript(*g.w, {[](Window&) {}, [&](Window& win) { shot = AsItIs(win); }});
        return shot;
    };
    const RgbImage plain = capture(false), hooked = capture(true);
    ASSERT_EQ(plain.width, hooked.width);
    ASSERT_EQ(plain.height, hooked.height);
    EXPECT_TRUE(plain.pixels == hooked.pixels);
}

TEST_F(ThemedListGallery, FiftyOpensLeaveNoGdiObjectBehind) {
    // The count is taken inside the script, while the window is open and painted. The gallery
    // closes when the lambda returns, so a count after the call shows only what stayed behind.
    auto openOnce = [](bool hooks, int* whileOpen) {
        Gallery g(hooks);
        ui::test::RunScript(*g.w, {[](Window&) {},
                                   [&](Window&) {
                                       if (whileOpen) *whileOpen = vk::test::LiveGdiObjects();
                                   }});
    };
    openOnce(true, nullptr);  // what the first open sets up for good (fonts, theme data)
    int plainOpen = 0, themedOpen = 0;
    openOnce(false, &plainOpen);
    openOnce(true, &themedOpen);
    // One header bitmap per themed list while the window is open.
    EXPECT_EQ(themedOpen - plainOpen, static_cast<int>(std::size(kLists)));
    // Taken after the opens above, so that one-time objects are in the base. One object lost per
    // open would then show as 50.
    const int before = vk::test::LiveGdiObjects();
    for (int i = 0; i < 50; ++i) openOnce(true, nullptr);
    EXPECT_EQ(vk::test::LiveGdiObjects(), before);
    EXPECT_EQ(ThemedControl::LiveCount(), 0);
}

}  // namespace
}  // namespace vk::theming::test
