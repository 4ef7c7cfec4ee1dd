/*
 * Helpers that judge a themed window by its pixels: they capture it, read colours at a control's
 * client coordinates and check the one-pixel ring around it. The ring checks go through PixelAt,
 * which maps coordinates with the windows' present positions, so the frame and control must not
 * move between capture and check.
 */
#include "themed_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "support/test_env.h"

namespace vk::theming::test {

// With the frame at (100,80) and the client origin at (108,110), (-1,-1) is screen (107,109) and
// image (7,29). Points outside the image give 0, which looks the same as a black pixel.
std::uint32_t PixelAt(const RgbImage& shot, HWND frame, HWND hwnd, int x, int y) {
    RECT fr{};
    GetWindowRect(frame, &fr);
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    const int ix = p.x - fr.left, iy = p.y - fr.top;
    if (ix < 0 || iy < 0 || ix >= shot.width || iy >= shot.height) return 0;
    return shot.At(ix, iy);
}

namespace {

// Calls f(x, y, side) for each pixel of the ring one pixel outside the client area.
template <class F>
void ForRing(HWND control, F f) {
    // The right and bottom of a client rectangle are exclusive, so they already lie one pixel
    // outside. Both loops include the corners: each belongs to two sides, and one wrong corner
    // spoils both.
    RECT c{};
    GetClientRect(control, &c);
    for (int x = -1; x <= c.right; ++x) {
        f(x, -1, 0);
        f(x, c.bottom, 1);
    }
    for (int y = -1; y <= c.bottom; ++y) {
        f(-1, y, 2);
        f(c.right, y, 3);
    }
}

}  // namespace

int RingSides(const RgbImage& shot, HWND frame, HWND control, std::uint32_t rgb) {
    bool good[4] = {true, true, true, true};
    ForRing(control, [&](int x, int y, int side) {
        if (PixelAt(shot, frame, control, x, y) != rgb) good[side] = false;
    });
    // Counts the sides whose pixels all match, from 0 to 4.
    return good[0] + good[1] + good[2] + good[3];
}

std::string RingFault(const RgbImage& shot, HWND frame, HWND control, std::uint32_t rgb) {
    std::string fault;
    ForRing(control, [&](int x, int y, int) {
        const std::uint32_t p = PixelAt(shot, frame, control, x, y);
        // Keeps the first mismatch only, in the order ForRing visits.
        if (!fault.empty() || p == rgb) return;
        char text[64];
        std::snprintf(text, sizeof text, "#%06x at (%d,%d)", static_cast<unsigned>(p), x, y);
        fault = text;
    });
    return fault.empty() ? "ringed" : fault;
}

// At 120 dpi "main.png" becomes "main_120dpi.png", so runs at different scales do not overwrite
// each other; at 96 dpi, or without ".png", the name stays.
std::string LookArtifactPath(const std::string& name) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::string file = name;
    const std::size_t dot = file.rfind(".png");
    if (dpi != 96 && dot != std::string::npos) {
        // Built by appending: GCC 12 at Release warns falsely (-Wrestrict) on "_" + std::string.
        std::string suffix = "_";
        suffix += std::to_string(dpi);
        suffix += "dpi";
        file.insert(dot, suffix);
    }
    return vk::test::ArtifactPath(file);
}

RgbImage AsItIs(ui::Window& w) {
    RgbImage shot;
    EXPECT_TRUE(CaptureWindow(w.Handle(), shot, Capture::AsItIs));
    return shot;
}

// Tests at least one picture, and gives up once one taken after 2000 ms also fails. `ms` is
// written only on success.
bool PollPicture(ui::Window& w, const std::function<bool(const RgbImage&)>& done, double* ms) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const RgbImage shot = AsItIs(w);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (done(shot)) {
            if (ms) *ms = elapsed;
            return true;
        }
        if (elapsed > 2000) return false;
        // Waits up to 10 ms, less if new input arrives, but takes no message off the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

}  // namespace vk::theming::test
