// What the window runtime paints for the theming layer's sake: the flat one-pixel frame of entries,
// transparent controls that repaint what lies beneath them, the window's own background colour, and
// the capture that shows the screen as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "window_fixture.h"

namespace vk::ui::test {
namespace {

// Opens a small window of entries and labels and checks its painting by geometry and by pixels.
// Outer and ClientOnScreen measure how thick a control's frame is. The other tests change
// something inside RunScript, capture the frame window and read the image at screen positions made
// relative to the frame's corner. An AsItIs capture has to come before a plain one, since the
// plain one repaints and wipes out the evidence. The numbers in P are the positions in kControls,
// counted from 1, and must follow its order.
struct P {
    enum : int { ENTRY = 1, SPIN = 2, LABEL = 3, FIXEDLABEL = 4 };
};

// The first label has no size and takes it from its text (F_NATURAL), so it shrinks when the text
// gets shorter. The second keeps its 150 by 10, which makes the two leave old text behind in
// different ways.
const ControlDef kControls[] = {
    {Kind::Entry, "?ENTRY", "", 10, 10, 80, 11},
    {Kind::Spin, "?SPIN", "", 10, 26, 80, 11},
    {Kind::String, "?LABEL", "", 10, 44, 0, 0, F_NATURAL | F_TRANSPARENT},
    {Kind::String, "?FIXEDLABEL", "", 10, 60, 150, 10, F_BOLD | F_TRANSPARENT},
};
const WindowDef kPaintLayout{"Paint", 200, 80, "MS Sans Serif", 8, 0, kControls};

RECT Outer(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

RECT ClientOnScreen(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners; the null target
    // means the screen.
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(RuntimePaint, FlatEntriesHaveAOnePixelFrameInTheSameOuterRectangle) {
    auto w = Window::Open(kPaintLayout);
    ASSERT_NE(w, nullptr);
    for (int n : {P::ENTRY, P::SPIN}) {
        SCOPED_TRACE(n);
        HWND h = w->ControlHandle(n);
        // Both rectangles are taken before Flat is set, as the reference for the change and for
        // the way back.
        const RECT outer = Outer(h), edged = ClientOnScreen(h);
        w->SetProp(n, Prop::Flat, "1");
        EXPECT_EQ(w->Prop(n, Prop::Flat), "1");
        const RECT flat = ClientOnScreen(h);
        const RECT outerFlat = Outer(h);
        EXPECT_TRUE(EqualRect(&outer, &outerFlat));
        // One pixel of frame: the client area is a pixel larger on every side than with the edge.
        EXPECT_EQ(flat.left, edged.left - 1);
        EXPECT_EQ(flat.top, edged.top - 1);
        EXPECT_EQ(flat.right, edged.right + 1);
        EXPECT_EQ(flat.bottom, edged.bottom + 1);
        // The flat frame is one pixel, and its client area starts one pixel further out than
        // before, so the normal edge takes two.
        EXPECT_EQ(flat.left - outer.left, 1);
        // Switching Flat off has to restore both rectangles exactly.
        w->SetProp(n, Prop::Flat, "0");
        const RECT back = ClientOnScreen(h);
        const RECT outerBack = Outer(h);
        EXPECT_TRUE(EqualRect(&back, &edged));
        EXPECT_TRUE(EqualRect(&outer, &outerBack));
    }
}

// The pixels of a capture inside a rectangle given on the screen.
std::vector<std::uint32_t> Pixels(const RgbImage& shot, HWND frame, const RECT& screen) {
    RECT fr;
    GetWindowRect(frame, &fr);
    std::vector<std::uint32_t> out;
    // The right and bottom edges are exclusive, as in any RECT. Pixels are collected row by row,
    // so two results compare equal only for the same area in the same order.
    for (int y = screen.top; y < screen.bottom; ++y)
        for (int x = screen.left; x < screen.right; ++x) out.push_back(shot.At(x - fr.left, y - fr.top));
    return out;
}

TEST(RuntimePaint, ATransparentLabelShowsOnlyItsNewText) {
    struct Case {
        const char* how;
        int label;
        // The lambdas capture nothing, which lets them convert to plain function pointers.
        void (*change)(Window&, int);
    } const cases[] = {
        {"SetText, natural size", P::LABEL, [](Window& w, int n) { w.SetText(n, "ii"); }},
        {"SetText, fixed size", P::FIXEDLABEL, [](Window& w, int n) { w.SetText(n, "ii"); }},
        {"text property", P::FIXEDLABEL, [](Window& w, int n) { w.SetProp(n, Prop::Text, "ii"); }},
        {"hidden", P::FIXEDLABEL, [](Window& w, int n) { w.Hide(n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case gets a new window, so no change carries over into the next one.
        auto w = Window::Open(kPaintLayout);
        ASSERT_NE(w, nullptr);
        w->SetText(c.label, "WWWWWWWWWWWWWWWW");
        RECT wide{};
        RgbImage asItIs, repainted;
        // The area is measured while the label still holds the wide text. After the change the
        // natural-size label is narrower, and its new rectangle would miss the place where old
        // letters could remain.
        RunScript(*w, {[&](Window& win) { wide = Outer(win.ControlHandle(c.label)); },
                       [&](Window& win) { c.change(win, c.label); },
                       [&](Window& win) {
                           // An ASSERT inside a lambda leaves just that lambda; the test itself
                           // goes on to the comparison.
                           ASSERT_TRUE(CaptureWindow(win.Handle(), asItIs, Capture::AsItIs));
                           ASSERT_TRUE(CaptureWindow(win.Handle(), repainted));
                       }});
        // On screen exactly what a fresh paint of the new state shows: no old W left beneath.
        EXPECT_TRUE(Pixels(asItIs, w->Handle(), wide) == Pixels(repainted, w->Handle(), wide));
    }
}

TEST(RuntimePaint, TheWindowsBackgroundColourIsWhatTheClientAreaErasesWith) {
    auto w = Window::Open(kPaintLayout);
    ASSERT_NE(w, nullptr);
    RgbImage shot;
    const COLORREF green = RGB(20, 180, 60);
    // The colour is written as the decimal form of a COLORREF, here 3978260.
    RunScript(*w, {[&](Window& win) { win.SetProp(0, Prop::Background, std::to_string(green)); },
                   [&](Window& win) { ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs)); }});
    RECT cr;
    GetClientRect(w->ClientHandle(), &cr);
    // Three pixels in from the bottom right corner lies outside the controls, which end at 160 of
    // 200 across and 70 of 80 down.
    POINT p{cr.right - 3, cr.bottom - 3};
    ClientToScreen(w->ClientHandle(), &p);
    RECT fr;
    GetWindowRect(w->Handle(), &fr);
    // The same colour in the image's order, red first: 20, 180 and 60 are 14, B4 and 3C.
    EXPECT_EQ(shot.At(p.x - fr.left, p.y - fr.top), 0x14B43Cu);
}

TEST(RuntimePaint, TheCaptureAsItIsKeepsWhatARepaintWouldHide) {
    auto w = Window::Open(kPaintLayout);
    ASSERT_NE(w, nullptr);
    RgbImage asItIs, repainted;
    RunScript(*w, {[](Window&) {},
                   [&](Window& win) {
                       // Painted beside the window's own painting, with nothing invalidated.
                       HDC dc = GetDC(win.ClientHandle());
                       HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
                       RECT r{150, 5, 160, 15};
                       FillRect(dc, &r, red);
                       // The brush may go once FillRect has returned, as it was not selected into
                       // the DC.
                       DeleteObject(red);
                       ReleaseDC(win.ClientHandle(), dc);
                       ASSERT_TRUE(CaptureWindow(win.Handle(), asItIs, Capture::AsItIs));
                       ASSERT_TRUE(CaptureWindow(win.Handle(), repainted));
                   }});
    // The middle of the red square, in client coordinates like the square itself.
    POINT p{155, 10};
    ClientToScreen(w->ClientHandle(), &p);
    RECT fr;
    GetWindowRect(w->Handle(), &fr);
    EXPECT_EQ(asItIs.At(p.x - fr.left, p.y - fr.top), 0xFF0000u);
    // Without this check a plain capture that merely copied the screen would go unnoticed.
    EXPECT_NE(repainted.At(p.x - fr.left, p.y - fr.top), 0xFF0000u);
}

}  // namespace
}  // namespace vk::ui::test
