/*
 * Opens windows of its own class that fill themselves with one flat colour each, captures them and
 * compares single pixels of the picture with those colours. The fixture builds a top window and a
 * child before each of its tests. A test shows the top window or leaves it hidden, captures it,
 * and converts client points to picture points before reading pixels. Failing captures are tested
 * without the fixture.
 */
#include "runtime/win32/screenshot.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/test_env.h"

namespace vk {
namespace {

// The three channels of a colour differ, so a capture that swaps red and blue cannot pass.
constexpr COLORREF kBack = RGB(10, 200, 30);
constexpr COLORREF kChild = RGB(200, 20, 140);

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        // The user data picks the colour: 0, the default, for the top window, anything else for
        // the child.
        HBRUSH b = CreateSolidBrush(GetWindowLongPtrA(hwnd, GWLP_USERDATA) != 0 ? kChild : kBack);
        FillRect(reinterpret_cast<HDC>(wp), &r, b);
        DeleteObject(b);
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

std::uint32_t Rgb(COLORREF c) {
    // COLORREF keeps red in its low byte, pictures are compared as 0xRRGGBB: kBack, 0x1EC80A as
    // stored, becomes 0x0AC81E.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VkScreenshotTest";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        // Without WS_VISIBLE the window starts hidden, which HiddenWindowPrintsItself relies on.
        top_ = CreateWindowExA(0, wc.lpszClassName, "Screenshot", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(top_, nullptr);
        child_ = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top_,
                                 nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(child_, GWLP_USERDATA, 1);
    }
    void TearDown() override {
        if (top_ != nullptr) DestroyWindow(top_);
    }
    // Client point (x, y) of the top window as a pixel of its whole-window picture.
    POINT InPicture(int x, int y) const {
        // The picture includes frame and caption: with a client area starting 8 right and 31 down,
        // (25, 20) becomes (33, 51).
        POINT p{x, y};
        ClientToScreen(top_, &p);
        RECT w;
        GetWindowRect(top_, &w);
        return {p.x - w.left, p.y - w.top};
    }
    HWND top_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(ScreenshotTest, VisibleWindowWithItsChildren) {
    ShowWindow(top_, SW_SHOWNORMAL);
    UpdateWindow(top_);
    SetForegroundWindow(top_);
    RgbImage image;
    ASSERT_TRUE(CaptureWindow(top_, image));
    RECT w;
    GetWindowRect(top_, &w);
    EXPECT_EQ(image.width, w.right - w.left);
    EXPECT_EQ(image.height, w.bottom - w.top);
    const POINT back = InPicture(200, 100);
    // The child covers client x 10 to 49 and y 10 to 39, so this point lies inside it and (200,
    // 100) outside.
    const POINT child = InPicture(25, 20);
    EXPECT_EQ(image.At(back.x, back.y), Rgb(kBack));
    EXPECT_EQ(image.At(child.x, child.y), Rgb(kChild));

    const std::string path = test::ArtifactPath("runtime_screenshot_visible.png");
    ASSERT_TRUE(CaptureWindowPng(top_, path)) << path;
    RgbImage back_from_file;
    ASSERT_TRUE(ReadPng(path, back_from_file));
    EXPECT_EQ(back_from_file.pixels, image.pixels);
}

TEST_F(ScreenshotTest, HiddenWindowPrintsItself) {
    RgbImage image;
    ASSERT_TRUE(CaptureWindow(top_, image));
    const POINT back = InPicture(200, 100);
    EXPECT_EQ(image.At(back.x, back.y), Rgb(kBack));
}

TEST(ScreenshotErrorsTest, NoWindowNoPicture) {
    RgbImage image;
    EXPECT_FALSE(CaptureWindow(nullptr, image));
    EXPECT_FALSE(CaptureWindowPng(reinterpret_cast<HWND>(0x7777), test::ArtifactPath("never.png")));
}

}  // namespace
}  // namespace vk
