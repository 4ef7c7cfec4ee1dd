// Drop lists, drop combos, spin boxes and the toolbar of the runtime's gallery under Wine's real
// visual style, driven by the mouse and keyboard as a user drives them: the drop button's hot and
// disabled looks, the click that opens and closes the list whatever closed it last, the border of
// the open list, the spin boxes' arrows, the plain toolbar, the classic look; screenshots of both
// looks are left as artefacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/control.h"
#include "theming/droplist.h"
#include "theming/edit.h"
#include "theming/hooks.h"
#include "theming/ux_api.h"
#include "theming/window.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using G = GalleryCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::Prop;
using ui::Window;

constexpr std::uint32_t kHotButton = 0xE5F2FE;  // the light style's drop button under the pointer

// The gallery window of one test, filled and on screen, with the theming hooks attached on
// request. Tests that need the themed look assert attached first, which also proves that the
// window opened, since a failed open returns before attached can become true.
struct Gallery {
    explicit Gallery(bool hooks) {
        w = Window::Open(kMainGalleryLayout);
        if (!w) return;
        // With hooks false the short circuit means Opened is not called at all, which gives the
        // plain run that the classic comparison needs. The hooks go on before the rows are filled
        // and before Display, so the first picture shown already comes from the themed controls.
        attached = hooks && theming.Opened(*w);
        for (int n : {G::DROPLIST, G::DROPLIST_DISABLED, G::DROPCOMBO, G::TOOLBAR_DROPLIST}) {
            w->ListSetRows(n, {{"First row"}, {"Second row"}, {"Third row"}});
            // Rows count from one here: the click test picks the second row and then expects a
            // selection of 2. Starting on 1 makes that choice visible as a change.
            w->ListSelect(n, 1);
        }
        w->Display();
    }
    // The body of a destructor runs before any member is destroyed, so the hooks are closed while
    // the window and its controls still exist. After that w goes first and theming last, the
    // reverse of their declaration.
    ~Gallery() { theming.Close(); }
    WindowTheming theming;
    std::unique_ptr<Window> w;
    bool attached = false;
};

// The frame with the open drop-down list (a window of its own) laid over it where it is on screen.
bool CaptureScreenRect(HWND frame, HWND list, RgbImage& out) {
    // Both captures must succeed before out is touched, so a false return leaves the caller's
    // image as it was.
    RgbImage f, l;
    if (!CaptureWindow(frame, f, Capture::AsItIs) || !CaptureWindow(list, l, Capture::AsItIs)) return false;
    RECT fr{}, lr{}, all{};
    GetWindowRect(frame, &fr);
    GetWindowRect(list, &lr);
    // The result covers the smallest rectangle holding both windows. A frame at
    // (100,100)-(500,400) with its list at (120,380)-(320,460) gives (100,100)-(500,460), a
    // picture of 400 x 360 in which the list starts at (20,280).
    UnionRect(&all, &fr, &lr);
    out.width = all.right - all.left;
    out.height = all.bottom - all.top;
    // Three bytes a pixel, all 0xFF, so the corners of the union that neither window covers come
    // out white.
    out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0xFF);
    // Copies one capture to its place in the union. There is no clipping: it relies on each
    // capture being no larger than the GetWindowRect rectangle passed with it, or the target index
    // would run out of its row or past the end of the buffer.
    auto paste = [&](const RgbImage& img, const RECT& at) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const std::size_t from = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                                          static_cast<std::size_t>(x)) *
                                         3;
                // Screen position less the union's origin gives the target pixel. Both offsets are
                // zero or more because the union contains at.
                const std::size_t to =
                    (static_cast<std::size_t>(y + at.top - all.top) * static_cast<std::size_t>(out.width) +
                     static_cast<std::size_t>(x + at.left - all.left)) *
                    3;
                for (int k = 0; k < 3; ++k)
                    out.pixels[to + static_cast<std::size_t>(k)] =
                        img.pixels[from + static_cast<std::size_t>(k)];
            }
    };
    paste(f, fr);
    // The list is pasted last so that it wins where it overlaps the frame, as the open list does
    // on screen.
    paste(l, lr);
    return true;
}

HWND HandleOf(const Window& w, int control) {
    // The handle property comes as decimal text. Text that is no number converts to 0 and so gives
    // a null window handle.
    const std::string v = w.Prop(control, Prop::Handle);
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::strtoll(v.c_str(), nullptr, 10)));
}
HWND ListOf(const Window& w, int control) {
    // Two steps: the combo's property names the control number of its list, and that control's own
    // handle property then gives the window.
    return HandleOf(w, w.PropInt(control, Prop::DropListControl));
}
bool IsOpen(HWND control) {
    return SendMessageA(control, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// What the style draws for a part in a state over white, w x h, as 0xRRGGBB row by row.
std::vector<std::uint32_t> Rendered(const char* cls, int part, int state, int w, int h) {
    std::vector<std::uint32_t> out;
    // An empty size returns before any GDI object is made. Misses turns the empty result into -1,
    // so a rectangle that collapsed can't pass for a perfect match.
    if (w <= 0 || h <= 0) return out;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the new memory DC: a fresh memory DC
    // holds a one-pixel monochrome bitmap, and a bitmap compatible with it would lose all colour.
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    // Themed parts may leave pixels undrawn or blend their edges with what lies beneath, so the
    // result depends on the background. White matches what the themed controls have under their
    // buttons.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HANDLE theme = ux::Open(nullptr, cls);
    ux::DrawBackground(theme, dc, part, state, &r, &r);
    ux::Close(theme);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A COLORREF keeps red in the low byte, while PixelAt and the colour constants use
            // 0xRRGGBB, so red and blue change places: the COLORREF 0x00FEF2E5 becomes 0xE5F2FE.
            out.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected. This runs on each poll of a picture, so an object left over here would
    // soon add up.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

// Pixels of `r` (the control's client coordinates) in the capture that differ from the style's
// own picture of the part in that state.
int Misses(const RgbImage& shot, HWND frame, HWND control, const RECT& r, const char* cls, int part,
           int state, int fromColumn = 0) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The expected picture is drawn afresh on each call, with the same size as the rectangle,
    // because the style stretches its parts to the size asked for.
    const auto want = Rendered(cls, part, state, w, h);
    // The value -1 means nothing could be compared. Callers test for exactly 0, so this counts as
    // a failure and not as a match.
    if (want.empty()) return -1;
    int misses = 0;
    // Columns before fromColumn are skipped, but the index still uses the full width because the
    // expected picture includes them. A point outside the capture reads as 0 and so counts as a
    // miss wherever the style draws anything but black.
    for (int y = 0; y < h; ++y)
        for (int x = fromColumn; x < w; ++x)
            misses += PixelAt(shot, frame, control, r.left + x, r.top + y) !=
                      want[static_cast<std::size_t>(y * w + x)];
    return misses;
}

// The drop button's place: one pixel inside the frame at the right end, as wide as the control is
// high less one (the white pre-fill takes the first column).
RECT ButtonRect(HWND control) {
    RECT c{}, r{};
    GetClientRect(control, &c);
    GetWindowRect(control, &r);
    // The window's height is used, frame included, not the client's. With a window 24 high and a
    // client area of 198 x 22 the button runs from x = 198 + 1 - 24 = 175 to 198: 23 wide and 22
    // high.
    const int width = r.bottom - r.top;
    return RECT{c.right + 1 - width, 0, c.right, c.bottom};
}

int ButtonMisses(const RgbImage& shot, HWND frame, HWND control, int state) {
    return Misses(shot, frame, control, ButtonRect(control), "Combobox", kDropButtonPart, state);
}

// A combo's button: D over the entry's right end, drawn over the entry's own last column (which the
// comparison leaves out: the part's corners are blended with what lies beneath).
RECT ComboButtonRect(ThemedDropList& drop) {
    RECT c{};
    GetClientRect(drop.HWND, &c);
    // One column wider than BTNWIDTH, to take in the entry's last column. With a client width of
    // 150 and a BTNWIDTH of 17 it spans x = 132 to 150, of which ComboButtonMisses compares the 17
    // columns from 133 on.
    return RECT{c.right - drop.BTNWIDTH - 1, 0, c.right, c.bottom};
}

int ComboButtonMisses(const RgbImage& shot, HWND frame, ThemedDropList& drop, int state) {
    return Misses(shot, frame, drop.HWND, ComboButtonRect(drop), "Combobox", kDropButtonPart, state, 1);
}

// The spin box's arrows in its client coordinates (they lie over the runtime's arrow strip).
struct Arrows {
    RECT up, down;
};
Arrows ArrowRects(HWND spin) {
    RECT c{};
    GetClientRect(spin, &c);
    // A client height of 18 gives half 13, m 9 and width 13; a height of 38 gives half 20, m 19
    // and width 20. In both cases the left edge falls exactly on c.right, so the arrows lie just
    // outside the client area. With an odd height the lower arrow gets the extra row.
    const int ch = c.bottom, half = std::max(13, (ch + 2) / 2), m = ch / 2;
    const int right = c.right + half;  // the buffer's right edge less two, in client coordinates
    const int width = ch + 2 > 28 ? m + 1 : 13;
    return {RECT{right - width, 0, right, m}, RECT{right - width, m, right, ch}};
}

int ArrowMisses(const RgbImage& shot, HWND frame, HWND spin, int up, int down) {
    const Arrows a = ArrowRects(spin);
    const int u = Misses(shot, frame, spin, a.up, "Spin", 1, up),
              d = Misses(shot, frame, spin, a.down, "Spin", 2, down);
    // The two counts can't simply be added: -1 from one arrow and a single wrong pixel in the
    // other would sum to 0 and read as a match.
    return u < 0 || d < 0 ? -1 : u + d;
}

// Gives null both when the manager holds no object for the control and when the object is of
// another kind, so one null check in a test covers both.
ThemedDropList* DropObject(WindowTheming& theming, int control) {
    return dynamic_cast<ThemedDropList*>(theming.Manager().FindControl(control));
}

// Stands between a themed control and its own procedure, counting the clicks that reach it.
WNDPROC below = nullptr;
// A window procedure is a plain function with no room for test state, so the counter and the
// procedure to pass on to are globals. The test that uses them sets both before it puts CountDowns
// in place.
int downs = 0;
LRESULT CALLBACK CountDowns(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
    // Counts only; the message still goes on to the procedure underneath, so the control behaves
    // as it would without the counter.
    if (m == WM_LBUTTONDOWN) ++downs;
    return CallWindowProcW(below, hwnd, m, wp, lp);
}

// Each test gets its own engine. As a member of the fixture it starts before the test body and
// stops after the body's locals are gone, so it outlives each Gallery and each ScopedLook.
class ThemedDropGallery : public ::testing::Test {
  protected:
    EngineScope engine;
};

// Hot while the pointer is over the control (or its button end), normal again soon after it left;
// disabled on a disabled drop list; each exactly the style's own picture of the button.
TEST_F(ThemedDropGallery, TheDropButtonIsHotUnderThePointerAndDisabledWithTheControl) {
    // The look is chosen before the gallery opens and, being declared first, is given back only
    // after the gallery has closed. The other tests keep the same order.
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND frame = g.w->Handle(), h = g.w->ControlHandle(G::DROPLIST),
         off = g.w->ControlHandle(G::DROPLIST_DISABLED);
    ThemedDropList* drop = DropObject(g.theming, G::DROPLIST);
    ASSERT_NE(drop, nullptr);
    const RECT b = ButtonRect(h);
    // The top left pixel of the button is enough to tell hot from not hot, and it is much cheaper
    // than comparing the whole part. The full comparison follows once the corner has settled.
    auto corner = [&](const RgbImage& s) { return PixelAt(s, frame, h, b.left, b.top); };
    ui::test::RunScript(
        *g.w,
        {[](Window& win) {
             // A known start: the pointer away from every control and the focus on the close
             // button, so neither can change how the drop list looks.
             testkit::Leave();
             win.Select(G::CLOSE);
         },
         [&](Window& win) {
             RgbImage shot;
             ASSERT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                 // Keeps the very picture the condition was judged on. The checks after the poll
                 // and the saved file then speak of the same moment, not of a later capture.
                 shot = s;
                 return ButtonMisses(s, frame, off, kDropButtonDisabled) == 0;
             })) << "disabled button";
             EXPECT_EQ(RingSides(shot, frame, h, kEditRing), 4) << RingFault(shot, frame, h, kEditRing);
             EXPECT_EQ(RingSides(shot, frame, off, kEditRing), 4) << RingFault(shot, frame, off, kEditRing);
             // Compared in the state the object itself reports, so this checks that picture and
             // state agree. That the state isn't the hot one is left to the corner check that
             // follows.
             EXPECT_EQ(ButtonMisses(shot, frame, h, drop->BTNSTATE), 0);
             EXPECT_NE(corner(shot), kHotButton);
             EXPECT_TRUE(WritePng(LookArtifactPath("droplist_normal_themed.png"), shot));

             ASSERT_TRUE(testkit::Hover(h));
             RgbImage hot;
             EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                 hot = s;
                 return corner(s) == kHotButton;
             }));
             EXPECT_EQ(ButtonMisses(hot, frame, h, kDropButtonHot), 0);
             EXPECT_TRUE(WritePng(LookArtifactPath("droplist_hot_themed.png"), hot));
             // Over the button end, still hot; the disabled one stays disabled under the pointer.
             ASSERT_TRUE(testkit::Hover(h, b.left + 3, 3));
             // The condition is the fault, so the poll has to fail: it runs its full two seconds
             // without seeing one picture in which the button is not hot. A single capture could
             // miss a flicker between two repaints.
             EXPECT_FALSE(PollPicture(win, [&](const RgbImage& s) { return corner(s) != kHotButton; }));
             ASSERT_TRUE(testkit::Hover(off));
             // One condition for both controls: the list just left must cool down while the
             // disabled one, now under the pointer, keeps its disabled picture.
             EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                 return corner(s) != kHotButton && ButtonMisses(s, frame, off, kDropButtonDisabled) == 0;
             }));
             // Made hot once more, so that the time measured after Leave starts from a hot button
             // and the poll can't succeed on a button that was normal all along.
             ASSERT_TRUE(testkit::Hover(h));
             EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) { return corner(s) == kHotButton; }));
             testkit::Leave();
             double ms = 0;
             EXPECT_TRUE(PollPicture(
                 win, [&](const RgbImage& s) { return ButtonMisses(s, frame, h, kDropButtonNormal) == 0; },
                 &ms));
             // The time is printed for information only. The limit that can fail the test is the
             // two seconds of the poll.
             std::printf("drop button normal again %.0f ms after the pointer left\n", ms);
             // The timer stops (the repaint of the normal look starts it once more).
             EXPECT_TRUE(PollPicture(win, [&](const RgbImage&) { return drop->HTIMER == 0; }));
         }});
}

// A click opens, a second one closes; after the list closed by Escape, by a chosen row, by a click
// elsewhere or by the focus moving away, the next click opens it at once. The control's own
// procedure never sees a click.
TEST_F(ThemedDropGallery, AClickOpensTheListWhateverClosedItLast) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND h = g.w->ControlHandle(G::DROPLIST);
    ThemedDropList* drop = DropObject(g.theming, G::DROPLIST);
    ASSERT_NE(drop, nullptr);
    downs = 0;
    // The counter is slipped in under the themed procedure by swapping the address the object
    // forwards to, so it sees only what the themed procedure passes on. The old address must be
    // stored first, because CountDowns calls through it from its first message.
    below = drop->OLDWNDPROCADDR;
    drop->OLDWNDPROCADDR = &CountDowns;
    // A failed ASSERT inside a lambda leaves only the lambda, so the step goes on and the check in
    // the next step reports the list's state as well.
    auto click = [&] {
        ASSERT_TRUE(testkit::Hover(h));
        ASSERT_TRUE(testkit::Press());
        ASSERT_TRUE(testkit::Release());
    };
    // Both the combo's own answer and the object's DROPSTATE must say open; the two could drift
    // apart when the list is closed by something other than a click.
    auto opened = [&](const char* after) {
        EXPECT_TRUE(IsOpen(h)) << after;
        EXPECT_EQ(drop->DROPSTATE, 1) << after;
    };
    auto closed = [&](const char* by) { EXPECT_FALSE(IsOpen(h)) << "closed by " << by; };
    std::string chosen;
    ui::test::RunScript(*g.w, {[](Window& win) { win.Select(G::CLOSE); }, [&](Window&) { click(); },
                               [&](Window&) {
                                   opened("the first click");
                                   // The click ends the step and its effect is checked at the
                                   // start of the next one, so that the window can handle its
                                   // messages in between. The whole script alternates in this way.
                                   click();
                               },
                               [&](Window&) {
                                   closed("a second click");
                                   click();
                               },
                               [&](Window&) {
                                   opened("a click after a click");
                                   ASSERT_TRUE(testkit::Key(h, VK_ESCAPE));
                               },
                               [&](Window&) {
                                   closed("Escape");
                                   click();
                               },
                               [&](Window& win) {
                                   opened("Escape");
                                   HWND list = ListOf(win, G::DROPLIST);
                                   const int row =
                                       static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
                                   // One and a half rows down lands in the middle of the second
                                   // row: with rows 16 high, y = 24 lies between 16 and 31.
                                   ASSERT_TRUE(testkit::Hover(list, 10, row + row / 2));
                                   ASSERT_TRUE(testkit::Press());
                                   ASSERT_TRUE(testkit::Release());
                               },
                               [&](Window& win) {
                                   closed("a chosen row");
                                   EXPECT_EQ(win.ListSelection(G::DROPLIST), 2);
                                   click();
                               },
                               [&](Window& win) {
                                   opened("a chosen row");
                                   ASSERT_TRUE(testkit::Hover(win.ControlHandle(G::STRING)));
                                   ASSERT_TRUE(testkit::Press());
                                   ASSERT_TRUE(testkit::Release());
                               },
                               [&](Window&) {
                                   closed("a click elsewhere");
                                   click();
                               },
                               [&](Window& win) {
                                   opened("a click elsewhere");
                                   // Moves the focus without any mouse input, so the list has to
                                   // close on the change of focus alone.
                                   win.Select(G::ENTRY);
                               },
                               [&](Window&) {
                                   closed("the focus moving away");
                                   click();
                               },
                               [&](Window&) {
                                   opened("the focus moved away");
                                   SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
                                   testkit::Leave();
                               }});
    // The object gets its real procedure back before the gallery closes and detaches it, so the
    // counter can't stay behind in the control's chain.
    drop->OLDWNDPROCADDR = below;
    EXPECT_EQ(downs, 0);
}

// The open list: a one-pixel border of the edit frame's colour all round; screenshots of it.
TEST_F(ThemedDropGallery, TheOpenListHasAOnePixelThemedBorder) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND h = g.w->ControlHandle(G::DROPLIST);
    ui::test::RunScript(
        *g.w, {[](Window& win) { win.Select(G::CLOSE); },
               [&](Window&) {
                   ASSERT_TRUE(testkit::Hover(h));
                   ASSERT_TRUE(testkit::Press());
                   ASSERT_TRUE(testkit::Release());
               },
               [](Window&) {},
               [&](Window& win) {
                   ASSERT_TRUE(IsOpen(h));
                   HWND list = ListOf(win, G::DROPLIST);
                   RgbImage shot;
                   ASSERT_TRUE(CaptureWindow(list, shot, Capture::AsItIs));
                   int misses = 0, inside = 0;
                   for (int x = 0; x < shot.width; ++x) {
                       // A corner is counted by its row and by its column. That does no harm,
                       // since the only count accepted is 0.
                       misses += (shot.At(x, 0) != kEditRing) + (shot.At(x, shot.height - 1) != kEditRing);
                       // Looks at the second row without its two end columns, which belong to the
                       // border. In a list 100 wide that is 98 pixels; a border two pixels thick
                       // would make all 98 match, and the check below demands fewer.
                       if (x > 0 && x < shot.width - 1) inside += shot.At(x, 1) == kEditRing;
                   }
                   for (int y = 0; y < shot.height; ++y)
                       misses += (shot.At(0, y) != kEditRing) + (shot.At(shot.width - 1, y) != kEditRing);
                   EXPECT_EQ(misses, 0);
                   EXPECT_LT(inside, shot.width - 2);  // one pixel, not two
                   RgbImage all;
                   ASSERT_TRUE(CaptureScreenRect(win.Handle(), list, all));
                   EXPECT_TRUE(WritePng(LookArtifactPath("droplist_open_themed.png"), all));
                   SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
                   testkit::Leave();
               }});
}

// Opening and closing the list a thousand times, each with its non-client paint, leaves no GDI
// object behind.
TEST_F(ThemedDropGallery, AThousandOpeningsLeaveNoGdiObjectBehind) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND h = g.w->ControlHandle(G::DROPLIST);
    auto toggle = [&](int times) {
        HWND list = ListOf(*g.w, G::DROPLIST);
        for (int i = 0; i < times; ++i) {
            SendMessageA(h, CB_SHOWDROPDOWN, TRUE, 0);
            // Forces the frame to be painted at once while the list is still open. RDW_FRAME has
            // an effect only together with RDW_INVALIDATE, and RDW_UPDATENOW keeps the paint from
            // being put off until after the list is hidden.
            RedrawWindow(list, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
            SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
        }
        // Empties the queue before the caller counts objects, so work still pending from the
        // openings is not left out of the count.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    int before = 0, after = 0;
    ui::test::RunScript(*g.w, {[](Window& win) { win.Select(G::CLOSE); },
                               [&](Window&) {
                                   toggle(10);  // caches of the first openings
                                   before = vk::test::LiveGdiObjects();
                                   toggle(1000);
                                   after = vk::test::LiveGdiObjects();
                               }});
    // Equality, with no tolerance: one object lost per opening would show as a difference of 1000,
    // and even a single stray one fails.
    EXPECT_EQ(after, before);
}

// Spin boxes 20 and 40 pixels high: the style's arrows exactly over the runtime's strip (no pixel of
// the runtime's own arrows left beside them), hot under the pointer, both disabled on a disabled spin.
TEST_F(ThemedDropGallery, SpinArrowsAreTheStylesOwnHotUnderThePointerAndDisabledWithTheControl) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    HWND frame = g.w->Handle();
    struct Case {
        int control;
        const char* name;
    } const cases[] = {{G::SPIN_SMALL, "spin_20px"}, {G::SPIN_TALL, "spin_40px"}};
    std::vector<std::function<void(Window&)>> steps{[](Window& win) {
        testkit::Leave();
        win.Select(G::CLOSE);
    }};
    // The step holds references to the locals of the test, such as cases and frame. They stay
    // valid because RunScript is called at the end of the same body.
    steps.push_back([&](Window& win) {
        HWND off = win.ControlHandle(G::SPIN_DISABLED);
        RgbImage shot;
        EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
            shot = s;
            return ArrowMisses(s, frame, off, 4, 4) == 0;
        })) << "disabled";
        EXPECT_TRUE(WritePng(LookArtifactPath("spin_disabled_themed.png"), shot));
        ASSERT_TRUE(testkit::Hover(off, ArrowRects(off).up.left + 3, 3));
        // As with the hot button, the poll looks for the fault and must run out: for two seconds
        // no picture may show the disabled arrows changing under the pointer.
        EXPECT_FALSE(
            PollPicture(win, [&](const RgbImage& s) { return ArrowMisses(s, frame, off, 4, 4) != 0; }));
        testkit::Leave();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            HWND spin = win.ControlHandle(c.control);
            const Arrows a = ArrowRects(spin);
            // Where to put the pointer and the state then expected of each arrow: 0 for normal, 2
            // for hot. A negative x means the pointer leaves instead.
            struct State {
                int x, y, up, down;
                const char* shot;
            } const states[] = {{-1, -1, 0, 0, "normal"},
                                {a.up.left + 3, a.up.top + 2, 2, 0, "upper_hot"},
                                {a.down.left + 3, a.down.bottom - 3, 0, 2, "lower_hot"}};
            // The pointer goes from the upper arrow straight to the lower one. The last case
            // therefore also proves that the upper arrow cools down when only the arrow under the
            // pointer changes, not the control.
            for (const State& s : states) {
                SCOPED_TRACE(s.shot);
                if (s.x < 0)
                    testkit::Leave();
                else
                    ASSERT_TRUE(testkit::Hover(spin, s.x, s.y));
                RgbImage pic;
                EXPECT_TRUE(PollPicture(win,
                                        [&](const RgbImage& p) {
                                            pic = p;
                                            return ArrowMisses(p, frame, spin, s.up, s.down) == 0;
                                        }))
                    << ArrowMisses(pic, frame, spin, s.up, s.down) << " pixels differ";
                // Gives names such as spin_20px_upper_hot_themed.png, which pair with the classic
                // pictures of the same moments.
                std::string name = c.name;
                name.append("_").append(s.shot).append("_themed.png");
                EXPECT_TRUE(WritePng(LookArtifactPath(name), pic));
            }
            testkit::Leave();
        }
    });
    ui::test::RunScript(*g.w, steps);
}

// With the pointer away from every spin box, no spin box paints in two seconds of idling.
TEST_F(ThemedDropGallery, IdleSpinBoxesDoNotPaint) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    // Starts at -1 so that the test fails if the counting step never runs; 0 is set only just
    // before the counted period.
    int paints = -1, ticks = 0;
    ui::test::RunScript(
        *g.w, {[](Window& win) {
                   testkit::Leave();
                   win.Select(G::CLOSE);
               },
               [&](Window& win) {
                   std::vector<HWND> spins;
                   for (int n : {G::SPIN_SMALL, G::SPIN_TALL, G::SPIN_DISABLED, G::SPIN_READONLY})
                       spins.push_back(win.ControlHandle(n));
                   auto isSpin = [&](HWND hwnd) {
                       return std::find(spins.begin(), spins.end(), hwnd) != spins.end();
                   };
                   // A message loop of its own, because each message has to be looked at before it
                   // is dispatched. Only messages taken from the queue for one of the four spin
                   // boxes are counted.
                   auto drain = [&](int ms, bool count) {
                       const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                       while (std::chrono::steady_clock::now() < until) {
                           MSG msg;
                           if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                               // Sleeps until input arrives or 10 ms pass, so an empty queue
                               // neither burns processor time nor keeps the loop from noticing its
                               // deadline.
                               MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                               continue;
                           }
                           if (count && isSpin(msg.hwnd)) {
                               paints += msg.message == WM_PAINT;
                               ticks += msg.message == WM_TIMER;
                           }
                           TranslateMessage(&msg);
                           DispatchMessageA(&msg);
                       }
                   };
                   // Half a second uncounted lets the first paints and the effects of moving the
                   // pointer and the focus die down.
                   drain(500, false);
                   paints = 0;
                   drain(2000, true);
               }});
    EXPECT_EQ(paints, 0);
    EXPECT_GT(ticks, 0);  // their timers run: the quiet is the timer's, not a stopped clock
}

// The value steps on clicks on the arrows and on the Up and Down keys, in both looks.
TEST_F(ThemedDropGallery, SpinBoxesStepInBothLooks) {
    for (Look l : {Look::Themed, Look::Classic}) {
        SCOPED_TRACE(l == Look::Themed ? "themed" : "classic");
        ScopedLook look(l);
        ASSERT_TRUE(look.ok());
        Gallery g(true);
        // The hooks are asked for in both rounds, yet they attach only in the themed look.
        EXPECT_EQ(g.attached, l == Look::Themed);
        HWND spin = g.w->ControlHandle(G::SPIN_SMALL);
        const Arrows a = ArrowRects(spin);
        int start = 0;
        ui::test::RunScript(
            *g.w, {[&](Window& win) {
                       win.SetText(G::SPIN_SMALL, "5");
                       // Read back rather than assumed, so the later checks are relative to what
                       // the control really holds. If it reads 5, the script goes 6, 5, 6, 5:
                       // upper arrow, lower arrow, Up, Down.
                       start = std::atoi(win.Text(G::SPIN_SMALL).c_str());
                       ASSERT_TRUE(testkit::Hover(spin, a.up.left + 3, a.up.top + 2));
                       ASSERT_TRUE(testkit::Press());
                       ASSERT_TRUE(testkit::Release());
                   },
                   [&](Window& win) {
                       EXPECT_EQ(std::atoi(win.Text(G::SPIN_SMALL).c_str()), start + 1) << "upper arrow";
                       ASSERT_TRUE(testkit::Hover(spin, a.down.left + 3, a.down.bottom - 3));
                       ASSERT_TRUE(testkit::Press());
                       ASSERT_TRUE(testkit::Release());
                   },
                   [&](Window& win) {
                       EXPECT_EQ(std::atoi(win.Text(G::SPIN_SMALL).c_str()), start) << "lower arrow";
                       ASSERT_TRUE(testkit::Key(spin, VK_UP));
                   },
                   [&](Window& win) {
                       EXPECT_EQ(std::atoi(win.Text(G::SPIN_SMALL).c_str()), start + 1) << "Up";
                       ASSERT_TRUE(testkit::Key(spin, VK_DOWN));
                   },
                   [&](Window& win) {
                       EXPECT_EQ(std::atoi(win.Text(G::SPIN_SMALL).c_str()), start) << "Down";
                       testkit::Leave();
                   }});
    }
}

// Controls on the toolbar keep their plain look, carry no theming property and keep their window
// procedure; handed to the factory directly they are still refused, and an object attached to one
// by hand paints into the toolbar and does not refresh from the window.
TEST_F(ThemedDropGallery, ControlsOnTheToolbarStayPlain) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    // Opened by hand and not through Gallery, because the window procedures have to be noted
    // before the hooks attach.
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    const int bar[] = {G::TOOLBAR_ENTRY, G::TOOLBAR_DROPLIST};
    std::vector<LONG_PTR> procs;
    for (int n : bar) procs.push_back(GetWindowLongPtrW(w->ControlHandle(n), GWLP_WNDPROC));
    WindowTheming theming;
    ASSERT_TRUE(theming.Opened(*w));
    ThemedEdit direct;
    ui::test::RunScript(
        *w, {[](Window& win) { win.Select(G::CLOSE); },
             [&](Window& win) {
                 for (std::size_t i = 0; i < std::size(bar); ++i) {
                     HWND h = win.ControlHandle(bar[i]);
                     EXPECT_TRUE(vk::test::PropertiesWithPrefix(h, {"PXP", "XPT"}, false).empty());
                     EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), procs[i]);
                     EXPECT_EQ(theming.Manager().FindControl(bar[i]), nullptr);
                     // Asks the manager directly, past its own choice of controls. The second
                     // lookup must still find nothing, so the refusal lies in adding the control
                     // and not only in the walk over the window.
                     theming.Manager().AddControl(bar[i], 1, 0);
                     EXPECT_EQ(theming.Manager().FindControl(bar[i]), nullptr);
                 }
                 RgbImage shot = AsItIs(win);
                 // Fewer than four sides, not none: a line of the toolbar or of a neighbour may
                 // happen to have the ring's colour along one side.
                 EXPECT_LT(RingSides(shot, win.Handle(), win.ControlHandle(G::TOOLBAR_ENTRY), kEditRing), 4);
                 EXPECT_TRUE(WritePng(LookArtifactPath("toolbar_themed.png"), shot));
                 // The object made by hand has no manager to fill it in, so it is told its window
                 // before Init.
                 direct.UIWINDOW = &win;
                 ASSERT_EQ(direct.Init(G::TOOLBAR_ENTRY), 1);
                 HWND toolbar = win.ControlHandle(G::TOOLBAR);
                 EXPECT_EQ(direct.HPARENTWND, toolbar);
                 EXPECT_EQ(direct.Refresh(), 0);
                 // Detached inside the step, while the entry's window still exists.
                 direct.Detach();
             }});
    theming.Close();
}

// The drop combo: the edit frame round the entry, the style's button over the drop-button window,
// hot under the pointer (entry or button); a click on the button toggles the list, one on the
// entry places the caret. A combo box with a drop-down part is themed the same; one without is not.
TEST_F(ThemedDropGallery, TheDropComboShowsTheStylesButtonAndTogglesFromIt) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    ASSERT_TRUE(g.attached);
    EXPECT_NE(DropObject(g.theming, G::COMBO_DROPDOWN), nullptr);
    EXPECT_EQ(g.theming.Manager().FindControl(G::COMBO_SIMPLE), nullptr);
    ThemedDropList* drop = DropObject(g.theming, G::DROPCOMBO);
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(drop->ISCOMBO, 1);
    HWND frame = g.w->Handle(), entry = g.w->ControlHandle(G::DROPCOMBO), button = drop->HBUTTONWND;
    ASSERT_NE(button, nullptr);
    // The dropped state is asked of the button's window, not the entry's: in a drop combo these
    // are two windows, and the list belongs to the button.
    auto isOpen = [&] { return SendMessageA(button, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    auto click = [](HWND h, int x, int y) {
        ASSERT_TRUE(testkit::Hover(h, x, y));
        ASSERT_TRUE(testkit::Press());
        ASSERT_TRUE(testkit::Release());
    };
    ui::test::RunScript(
        *g.w, {[](Window& win) {
                   testkit::Leave();
                   win.Select(G::CLOSE);
               },
               [&](Window& win) {
                   RgbImage shot;
                   EXPECT_TRUE(PollPicture(win,
                                           [&](const RgbImage& s) {
                                               shot = s;
                                               return ComboButtonMisses(s, frame, *drop, drop->BTNSTATE) == 0;
                                           }))
                       << ComboButtonMisses(shot, frame, *drop, drop->BTNSTATE) << " pixels differ";
                   EXPECT_EQ(RingSides(shot, frame, entry, kEditRing), 4)
                       << RingFault(shot, frame, entry, kEditRing);
                   EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_normal_themed.png"), shot));
                   // Both windows must make the same button hot. The pointer passes from the
                   // button to the entry without leaving the control in between.
                   for (HWND over : {button, entry}) {
                       ASSERT_TRUE(testkit::Hover(over, 3, 3));
                       RgbImage hot;
                       EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                           hot = s;
                           return ComboButtonMisses(s, frame, *drop, kDropButtonHot) == 0;
                       })) << (over == button ? "over the button" : "over the entry");
                       if (over == button) {
                           EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_hot_themed.png"), hot));
                       }
                   }
                   testkit::Leave();
                   EXPECT_TRUE(PollPicture(win, [&](const RgbImage& s) {
                       return ComboButtonMisses(s, frame, *drop, kDropButtonNormal) == 0;
                   }));
                   click(button, -1, -1);
               },
               [&](Window& win) {
                   EXPECT_TRUE(isOpen()) << "a click on the button";
                   // The click went to the button's window, but the focus has to end up in the
                   // entry, where the user types.
                   EXPECT_EQ(GetFocus(), entry);
                   RgbImage all;
                   ASSERT_TRUE(CaptureScreenRect(win.Handle(), drop->HLISTWND, all));
                   EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_open_themed.png"), all));
                   RgbImage list;
                   ASSERT_TRUE(CaptureWindow(drop->HLISTWND, list, Capture::AsItIs));
                   int misses = 0;
                   for (int x = 0; x < list.width; ++x)
                       misses += (list.At(x, 0) != kEditRing) + (list.At(x, list.height - 1) != kEditRing);
                   EXPECT_EQ(misses, 0) << "the open list's border";
                   click(button, -1, -1);
               },
               [&](Window&) {
                   EXPECT_FALSE(isOpen()) << "a second click on the button";
                   click(button, -1, -1);
               },
               [&](Window&) {
                   EXPECT_TRUE(isOpen()) << "a third click";
                   ASSERT_TRUE(testkit::Key(entry, VK_ESCAPE));
               },
               [&](Window&) {
                   EXPECT_FALSE(isOpen()) << "Escape";
                   click(button, -1, -1);
               },
               [&](Window& win) {
                   EXPECT_TRUE(isOpen()) << "a click after Escape";
                   SendMessageA(button, CB_SHOWDROPDOWN, FALSE, 0);
                   // The entry needs some text before the click on it, or the caret could be
                   // nowhere but at position 0 and the last check would prove nothing.
                   win.SetText(G::DROPCOMBO, "Second row");
               },
               [&](Window&) { click(entry, 30, -1); },
               [&](Window&) {
                   EXPECT_FALSE(isOpen()) << "a click on the entry";
                   EXPECT_EQ(GetFocus(), entry);
                   DWORD from = 0, to = 0;
                   SendMessageA(entry, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                                reinterpret_cast<LPARAM>(&to));
                   // Equal ends mean a caret with nothing selected, so the click placed it and did
                   // not select the whole text.
                   EXPECT_EQ(from, to);
                   EXPECT_GT(from, 0u);  // the caret where the click was
                   testkit::Leave();
               }});
}

// In the classic look the gallery with its filled drop lists and spin values is the same with the
// hooks as without them.
TEST_F(ThemedDropGallery, ClassicLookIsThePlainLookWithRowsAndValues) {
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    // Opens a fresh gallery, brings it to fixed values, takes its picture and closes it again.
    // Neither run may attach: the first doesn't ask for hooks, the second asks in a look that has
    // no themes.
    auto capture = [](bool hooks) {
        Gallery g(hooks);
        EXPECT_FALSE(g.attached);
        RgbImage shot;
        ui::test::RunScript(*g.w, {[](Window& win) {
                                       testkit::Leave();
                                       win.SetText(G::SPIN_SMALL, "7");
                                       win.ListSelect(G::DROPLIST, 2);
                                       win.Select(G::CLOSE);
                                   },
                                   [](Window&) {}, [&](Window& win) { shot = AsItIs(win); }});
        return shot;
    };
    // The plain run finishes and closes its window before the hooked one opens, so the two windows
    // never overlap or compete for the focus.
    const RgbImage plain = capture(false), hooked = capture(true);
    // The sizes are checked first because the pixels are one flat array: 200 x 100 and 100 x 200
    // both have 60000 bytes.
    ASSERT_EQ(plain.width, hooked.width);
    ASSERT_EQ(plain.height, hooked.height);
    // Compared as a plain condition, so a failure does not print the contents of the arrays.
    EXPECT_TRUE(plain.pixels == hooked.pixels);
}

// Screenshots of the same moments in the classic look, where nothing is themed.
TEST_F(ThemedDropGallery, ClassicScreenshots) {
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    Gallery g(true);
    EXPECT_FALSE(g.attached);
    HWND h = g.w->ControlHandle(G::DROPLIST);
    ui::test::RunScript(
        *g.w, {[](Window& win) {
                   testkit::Leave();
                   win.Select(G::CLOSE);
               },
               [&](Window& win) {
                   // These pictures are taken at once, without a poll, since the classic look has
                   // no themed picture to wait for.
                   EXPECT_TRUE(WritePng(LookArtifactPath("droplist_normal_classic.png"), AsItIs(win)));
                   ASSERT_TRUE(testkit::Hover(h));
                   EXPECT_TRUE(WritePng(LookArtifactPath("droplist_hot_classic.png"), AsItIs(win)));
                   ASSERT_TRUE(testkit::Press());
                   ASSERT_TRUE(testkit::Release());
               },
               [&](Window& win) {
                   EXPECT_TRUE(IsOpen(h));
                   RgbImage all;
                   ASSERT_TRUE(CaptureScreenRect(win.Handle(), ListOf(win, G::DROPLIST), all));
                   EXPECT_TRUE(WritePng(LookArtifactPath("droplist_open_classic.png"), all));
                   SendMessageA(h, CB_SHOWDROPDOWN, FALSE, 0);
                   testkit::Leave();
                   EXPECT_TRUE(WritePng(LookArtifactPath("spin_normal_classic.png"), AsItIs(win)));
                   EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_normal_classic.png"), AsItIs(win)));
                   EXPECT_TRUE(WritePng(LookArtifactPath("toolbar_classic.png"), AsItIs(win)));
                   for (int n : {G::SPIN_SMALL, G::SPIN_TALL}) {
                       HWND spin = win.ControlHandle(n);
                       // ArrowRects works from the control's size alone, so it also finds the
                       // arrows when nothing is themed.
                       const Arrows a = ArrowRects(spin);
                       const std::string size = n == G::SPIN_SMALL ? "spin_20px" : "spin_40px";
                       ASSERT_TRUE(testkit::Hover(spin, a.up.left + 3, a.up.top + 2));
                       EXPECT_TRUE(WritePng(LookArtifactPath(size + "_upper_hot_classic.png"), AsItIs(win)));
                       ASSERT_TRUE(testkit::Hover(spin, a.down.left + 3, a.down.bottom - 3));
                       EXPECT_TRUE(WritePng(LookArtifactPath(size + "_lower_hot_classic.png"), AsItIs(win)));
                   }
                   HWND combo = win.ControlHandle(G::DROPCOMBO);
                   // No themed object exists in this look to hold the button's window, so it is
                   // found through the runtime's own property. The next step looks it up again,
                   // because the variable ends with this one.
                   HWND button = HandleOf(win, win.PropInt(G::DROPCOMBO, Prop::DropButtonControl));
                   ASSERT_TRUE(testkit::Hover(button));
                   EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_hot_classic.png"), AsItIs(win)));
                   ASSERT_TRUE(testkit::Press());
                   ASSERT_TRUE(testkit::Release());
                   (void)combo;
               },
               [&](Window& win) {
                   HWND button = HandleOf(win, win.PropInt(G::DROPCOMBO, Prop::DropButtonControl));
                   EXPECT_TRUE(SendMessageA(button, CB_GETDROPPEDSTATE, 0, 0) != 0);
                   RgbImage all;
                   ASSERT_TRUE(CaptureScreenRect(win.Handle(), ListOf(win, G::DROPCOMBO), all));
                   EXPECT_TRUE(WritePng(LookArtifactPath("dropcombo_open_classic.png"), all));
                   // Closes the list through the button's window, the one that owns it, so the
                   // test doesn't end with a list still open.
                   SendMessageA(button, CB_SHOWDROPDOWN, FALSE, 0);
                   testkit::Leave();
               }});
}

}  // namespace
}  // namespace vk::theming::test
