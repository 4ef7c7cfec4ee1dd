// Spin boxes: the arrow strip (its width, its hit test, its clicks and repeats) and the value
// stepped by arrows and keys within the range of the layout.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "resources/gallery_layout.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"

namespace vk::ui {
namespace {

using G = GalleryCtl;

struct Geometry {
    RECT window, client;  // screen coordinates
};

Geometry GeometryOf(HWND h) {
    Geometry g{};
    GetWindowRect(h, &g.window);
    GetClientRect(h, &g.client);
    MapWindowPoints(h, HWND_DESKTOP, reinterpret_cast<POINT*>(&g.client), 2);
    return g;
}

LRESULT HitAt(HWND h, int x, int y) {
    return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

class SpinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        test::Pump(*w);
    }
    std::unique_ptr<Window> w;
};

// The strip is max(13, (client height + 2) / 2) pixels, between the client area and the right
// edge of the frame, flat or not, and stays whatever the scroll-bar properties say.
TEST_F(SpinTest, ArrowStripIsHalfTheHeightAndAnswersAsAScrollBar) {
    for (int control : {G::SPIN_SMALL, G::SPIN_TALL}) {
        for (const char* flat : {"", "1"}) {
            SCOPED_TRACE(testing::Message() << control << " flat " << flat);
            w->SetProp(control, Prop::Flat, flat);
            w->SetProp(control, Prop::VScroll, "0");
            w->SetProp(control, Prop::HScroll, "0");
            HWND h = w->ControlHandle(control);
            const Geometry g = GeometryOf(h);
            const int ch = g.client.bottom - g.client.top;
            const int frame = g.client.left - g.window.left;
            const int want = std::max(13, (ch + 2) / 2);
            EXPECT_EQ(g.window.right - frame - g.client.right, want);
            EXPECT_EQ(frame, *flat ? 1 : 2);
            const int mid = g.client.top + ch / 2;
            EXPECT_EQ(HitAt(h, g.client.right, mid), HTVSCROLL);
            EXPECT_EQ(HitAt(h, g.client.right + want - 1, g.client.top), HTVSCROLL);
            EXPECT_EQ(HitAt(h, g.client.right - 1, mid), HTCLIENT);
            EXPECT_NE(HitAt(h, g.client.right + want, mid), HTVSCROLL);  // the frame
        }
    }
    // A 20-pixel spin box has the smallest strip, a 40-pixel one half its height.
    w->SetProp(0, Prop::Pixels, "1");
    w->SetProp(G::SPIN_SMALL, Prop::Flat, "1");
    for (auto [height, want] : {std::pair{20, 13}, std::pair{40, 20}, std::pair{10, 13}}) {
        SCOPED_TRACE(height);
        w->SetProp(G::SPIN_SMALL, Prop::Height, std::to_string(height));
        const Geometry g = GeometryOf(w->ControlHandle(G::SPIN_SMALL));
        EXPECT_EQ(g.window.right - 1 - g.client.right, want);
    }
}

enum class Act { Up, Down, UpArrow, DownArrow };

// Presses an arrow as the mouse does: the press on the strip, then the release, which arrives
// as a client message because the spin box holds the mouse.
void ClickArrow(HWND h, bool upper) {
    const Geometry g = GeometryOf(h);
    const int x = g.client.right + 3;
    const int y = upper ? g.client.top + 2 : g.client.bottom - 3;
    SendMessageA(h, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, y));
    EXPECT_EQ(GetCapture() == h, IsWindowEnabled(h) != FALSE);  // a disabled one takes nothing
    POINT p{x, y};
    ScreenToClient(h, &p);
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_NE(GetCapture(), h);
}

TEST_F(SpinTest, ArrowsAndKeysStepTheValueWithinTheRange) {
    struct Case {
        int control;
        const char* start;
        Act act;
        const char* want;
    };
    const Case cases[] = {
        {G::SPIN_SMALL, "5", Act::Up, "6"},
        {G::SPIN_SMALL, "5", Act::Down, "4"},
        {G::SPIN_SMALL, "5", Act::UpArrow, "6"},
        {G::SPIN_SMALL, "5", Act::DownArrow, "4"},
        {G::SPIN_SMALL, "10", Act::Up, "10"},  // the ends of the range hold
        {G::SPIN_SMALL, "0", Act::DownArrow, "0"},
        {G::SPIN_TALL, "-5", Act::Down, "-5"},
        {G::SPIN_TALL, "-1", Act::UpArrow, "0"},
        {G::SPIN_SMALL, "abc", Act::Up, "0"},  // no number: the low end
        {G::SPIN_TALL, "", Act::UpArrow, "-5"},
        {G::SPIN_SMALL, "42", Act::Down, "10"},  // outside the range: back inside it
        {G::SPIN_DISABLED, "5", Act::UpArrow, "5"},
        {G::SPIN_READONLY, "5", Act::Up, "5"},
        {G::SPIN_READONLY, "5", Act::UpArrow, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.control << " '" << c.start << "' " << static_cast<int>(c.act));
        HWND h = w->ControlHandle(c.control);
        w->SetText(c.control, c.start);
        SendMessageA(h, EM_SETMODIFY, FALSE, 0);
        switch (c.act) {
            case Act::Up:
            case Act::Down:
                SendMessageA(h, WM_KEYDOWN, c.act == Act::Up ? VK_UP : VK_DOWN, 0x00480001);
                break;
            case Act::UpArrow:
            case Act::DownArrow:
                ClickArrow(h, c.act == Act::UpArrow);
                break;
        }
        test::Pump(*w);
        EXPECT_EQ(w->Text(c.control), c.want);
        // A step is a change, accepted as typed text is.
        EXPECT_EQ(SendMessageA(h, EM_GETMODIFY, 0, 0) != 0, std::string(c.start) != c.want);
    }
}

// Held on an arrow, the value goes on stepping until the button comes up.
TEST_F(SpinTest, HeldArrowRepeats) {
    HWND h = w->ControlHandle(G::SPIN_SMALL);
    w->SetText(G::SPIN_SMALL, "0");
    const Geometry g = GeometryOf(h);
    const int x = g.client.right + 3, y = g.client.top + 2;
    SetCursorPos(x, y);
    SendMessageA(h, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, y));
    const DWORD until = GetTickCount() + 5000;
    while (std::atoi(w->Text(G::SPIN_SMALL).c_str()) < 3 && GetTickCount() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        test::Pump(*w);
    }
    EXPECT_GE(std::atoi(w->Text(G::SPIN_SMALL).c_str()), 3);
    SendMessageA(h, WM_LBUTTONUP, 0, 0);
    test::Pump(*w);
    const std::string after = w->Text(G::SPIN_SMALL);
    EXPECT_NE(GetCapture(), h);
    // No repeat comes after the release: the timer is gone.
    EXPECT_FALSE(KillTimer(h, 0x5350));
    EXPECT_EQ(w->Text(G::SPIN_SMALL), after);
}

}  // namespace
}  // namespace vk::ui
