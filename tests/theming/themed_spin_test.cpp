// The themed spin box with the fake visual-styles library: the arrows' rectangles by height, the
// hot arrow under the pointer, the disabled look, the repaint on release and the quiet timer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/fake_theme.h"
#include "support/themed_run.h"
#include "test_layout.h"
#include "theming/spin.h"
#include "theming/window.h"

namespace vk::theming::test {
namespace {

using C = KindsCtl;
using ui::Prop;
using ui::Window;

class SpinFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = std::make_unique<FakeThemeApi>();
        w = Window::Open(kKindsLayout);
        ASSERT_NE(w, nullptr);
        ui::test::Pump(*w);
        w->SetProp(0, Prop::Pixels, "1");
    }
    void TearDown() override {
        spin.reset();
        w.reset();
        fake.reset();
    }
    HWND H() const { return w->ControlHandle(C::SPIN); }
    // A themed spin box whose client area is `clientHeight` pixels high.
    void Attach(int clientHeight = 20) {
        spin = std::make_unique<ThemedSpin>();
        spin->UIWINDOW = w.get();
        ASSERT_EQ(spin->Init(C::SPIN), 1);
        w->SetProp(C::SPIN, Prop::Height, std::to_string(clientHeight + 2));  // flat: one pixel each side
        RECT c{};
        GetClientRect(H(), &c);
        ASSERT_EQ(c.bottom, clientHeight);
    }
    std::vector<ThemeCall> SpinDraws() const {
        std::vector<ThemeCall> out;
        for (const ThemeCall& c : fake->Calls(Fn::DrawThemeBackground))
            if (c.themeClass == "spin") out.push_back(c);  // the fake keeps class names in lower case
        return out;
    }
    void PaintNow() {
        fake->ClearCalls();
        InvalidateRect(H(), nullptr, TRUE);
        UpdateWindow(H());
    }
    // The hit test at a client row of the arrow strip.
    LRESULT HitRow(int y) {
        RECT c{};
        GetClientRect(H(), &c);
        POINT p{c.right + 3, y};
        ClientToScreen(H(), &p);
        return SendMessageA(H(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }

    EngineScope engine;
    std::unique_ptr<FakeThemeApi> fake;
    std::unique_ptr<Window> w;
    std::unique_ptr<ThemedSpin> spin;
};

// 20 pixels: half 13, arrows 13 wide; 40: half 21, arrows m + 1 = 21 wide. The arrows end one
// pixel inside the window's right edge, which is exactly where the runtime's strip ends.
TEST_F(SpinFixture, ArrowRectanglesFollowTheHeight) {
    struct Case {
        int clientHeight, arrowWidth;
    };
    for (const Case& k : {Case{20, 13}, Case{40, 21}, Case{10, 13}}) {
        SCOPED_TRACE(k.clientHeight);
        Attach(k.clientHeight);
        PaintNow();
        RECT win{};
        GetWindowRect(H(), &win);
        const int right = win.right - win.left - 1, m = k.clientHeight / 2;
        const auto draws = SpinDraws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].part, kSpinUpPart);
        EXPECT_EQ(draws[1].part, kSpinDownPart);
        const RECT up{right - k.arrowWidth, 1, right, 1 + m},
            down{right - k.arrowWidth, 1 + m, right, k.clientHeight + 1};
        EXPECT_TRUE(EqualRect(&draws[0].rect, &up)) << draws[0].rect.left << "," << draws[0].rect.top << ","
                                                    << draws[0].rect.right << "," << draws[0].rect.bottom;
        EXPECT_TRUE(EqualRect(&draws[1].rect, &down)) << draws[1].rect.left << "," << draws[1].rect.top << ","
                                                      << draws[1].rect.right << "," << draws[1].rect.bottom;
        EXPECT_TRUE(EqualRect(&draws[0].clip, &draws[0].rect));
        spin.reset();
    }
}

// Rows 0 and h - 1 make neither arrow hot; the upper half the upper one, the rest the lower one.
TEST_F(SpinFixture, HotArrowFollowsTheHitTest) {
    Attach(20);
    struct Case {
        int y, up, down;
    };
    const Case cases[] = {{0, 0, 0}, {1, 2, 0}, {9, 2, 0}, {10, 0, 2}, {18, 0, 2}, {19, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(HitRow(c.y), HTVSCROLL);
        EXPECT_EQ(spin->UPBTNSTATE, c.up);
        EXPECT_EQ(spin->DOWNBTNSTATE, c.down);
    }
    // The text part takes the hot look off both.
    HitRow(1);
    SendMessageA(H(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(spin->UPBTNSTATE, 0);
    EXPECT_EQ(spin->DOWNBTNSTATE, 0);
}

TEST_F(SpinFixture, DisabledShowsBothArrowsDisabledWhateverThePointerDoes) {
    Attach(20);
    w->Disable(C::SPIN);
    HitRow(1);
    PaintNow();
    const auto draws = SpinDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].state, kSpinDisabled);
    EXPECT_EQ(draws[1].state, kSpinDisabled);
}

TEST_F(SpinFixture, ReleaseOverAnArrowPaintsAtOnce) {
    Attach(20);
    fake->ClearCalls();
    SendMessageA(H(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(SpinDraws().size(), 2u);  // without waiting for a paint message
}

// With the pointer elsewhere, the timer repaints only when an arrow was hot.
TEST_F(SpinFixture, TimerRepaintsOnlyWhenAnArrowChanges) {
    Attach(20);
    SetCursorPos(0, 0);
    PaintNow();
    ValidateRect(H(), nullptr);
    spin->OnTimer();
    EXPECT_FALSE(GetUpdateRect(H(), nullptr, FALSE));
    spin->UPBTNSTATE = kSpinHot;
    spin->OnTimer();
    EXPECT_EQ(spin->UPBTNSTATE, 0);
    EXPECT_TRUE(GetUpdateRect(H(), nullptr, FALSE));
}

// A disabled spin box keeps both arrows disabled: its timer never repaints it, nor does the pointer.
TEST_F(SpinFixture, ADisabledSpinBoxIsNeverRepaintedByItsTimer) {
    Attach(20);
    w->Disable(C::SPIN);
    SetCursorPos(0, 0);
    PaintNow();
    ValidateRect(H(), nullptr);
    for (int i = 0; i < 3; ++i) spin->OnTimer();
    HitRow(1);
    EXPECT_FALSE(GetUpdateRect(H(), nullptr, FALSE));
    EXPECT_EQ(spin->UPBTNSTATE, kSpinDisabled);
    EXPECT_EQ(spin->DOWNBTNSTATE, kSpinDisabled);
}

TEST_F(SpinFixture, WithoutTheSpinClassTheControlStaysPlain) {
    fake->FailClass("Spin");
    const auto proc = GetWindowLongPtrW(H(), GWLP_WNDPROC);
    auto p = std::make_unique<ThemedSpin>();
    p->UIWINDOW = w.get();
    EXPECT_EQ(p->Init(C::SPIN), 0);
    EXPECT_EQ(GetWindowLongPtrW(H(), GWLP_WNDPROC), proc);
    p.reset();
    EXPECT_EQ(fake->OpenBalance(), 0);
}

}  // namespace
}  // namespace vk::theming::test
