// The main window's first frame under Wine's real visual style: the theming hook run from
// Window::Open's beforeShown (as the program opens its main window) finds every control made and
// the window not yet shown, and the frame Open paints is already themed (the pane's white inside
// the sheet), with nothing pumped afterwards; a window attached only after it was shown was painted
// plain first.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

#include "resources/main_window_layout.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/window.h"
#include "support/themed_run.h"
#include "theming/engine.h"
#include "theming/hooks.h"

namespace vk::theming::test {
namespace {

using M = MainWindowCtl;

constexpr std::uint32_t kPane = 0xFFFFFF;  // inside the style's tab pane (Wine's light style)

// The colour most pixels of the sheet's client area have on the screen now, read straight from the
// window's surface: no message is pumped (a capture would run the pending paints first).
std::uint32_t MostInSheet(ui::Window& w) {
    HWND sheet = w.ControlHandle(M::SHEET1);
    RECT r{};
    GetClientRect(sheet, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    std::uint32_t* bits = nullptr;
    HDC screen = GetDC(sheet);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = win::CreateTopDownDib(screen, width, height, bits);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::map<std::uint32_t, int> count;
    const std::uint32_t* p = bits;
    for (int i = 0; p && i < width * height; ++i) ++count[p[i] & 0xFFFFFF];
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(sheet, screen);
    std::uint32_t most = 0;
    int best = -1;
    for (const auto& [colour, n] : count)
        if (n > best) best = n, most = colour;
    return most;
}

TEST(FirstFrame, ThemedBeforeShownPaintsTheStyleInTheFrameOpenDraws) {
    EngineScope engine;
    ASSERT_TRUE(Engine().ThemesActive()) << "the visual style is not in force";
    WindowTheming theming;
    bool ran = false, visible = true, controls = false, attached = false;
    std::unique_ptr<ui::Window> w = ui::Window::Open(kMainWindowLayout, [&](ui::Window& opened) {
        ran = true;
        visible = IsWindowVisible(opened.Handle()) != FALSE;
        controls = opened.ControlHandle(M::SHEET1) && opened.ControlHandle(M::EXIT);
        attached = theming.Opened(opened);
    });
    ASSERT_TRUE(w);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(visible) << "the hook ran after the window was shown";
    EXPECT_TRUE(controls);
    EXPECT_TRUE(attached);
    EXPECT_TRUE(IsWindowVisible(w->Handle()));
    // Nothing pumped: what the screen shows is the frame Open painted.
    EXPECT_EQ(MostInSheet(*w), kPane);
    theming.Close();
}

TEST(FirstFrame, AttachedOnceShownTheFirstFrameWasPlain) {
    EngineScope engine;
    ASSERT_TRUE(Engine().ThemesActive()) << "the visual style is not in force";
    WindowTheming theming;
    std::unique_ptr<ui::Window> w = ui::Window::Open(kMainWindowLayout);
    ASSERT_TRUE(w);
    EXPECT_NE(MostInSheet(*w), kPane);
    ASSERT_TRUE(theming.Opened(*w));
    theming.Close();
}

}  // namespace
}  // namespace vk::theming::test
