/*
 * Copies a window's pixels, frame included, into an RGB image and optionally on to a PNG. A window
 * on screen first gets its pending messages dispatched, then is blitted from its window DC into a
 * memory bitmap; a hidden or minimised one, or a failed blit, goes through PrintWindow instead.
 * The rows are then repacked without padding. The caller's image is changed only on success.
 */
#include "runtime/win32/screenshot.h"

#include <cstring>

#include "runtime/win32/scoped_win.h"

namespace vk {
namespace {

// Dispatches messages for any window of the calling thread, so its handlers run inside the
// capture.
void PumpPaints(HWND hwnd, Capture mode) {
    if (mode == Capture::Repainted)
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Timers and posted repaints of themed controls run from the message queue.
    MSG msg;
    // The cap ends the loop even if handlers keep posting new messages.
    for (int i = 0; i < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // PM_REMOVE has taken the quit message off the queue; it is posted again so that the
        // caller's own loop still ends.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    GdiFlush();
}

}  // namespace

bool CaptureWindow(HWND hwnd, RgbImage& image, Capture mode) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return false;
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return false;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    const bool onScreen = IsWindowVisible(hwnd) && !IsIconic(hwnd);
    if (onScreen) PumpPaints(hwnd, mode);

    win::WindowDC screen(nullptr);
    if (!screen) return false;
    win::UniqueDC mem(CreateCompatibleDC(screen.Get()));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win::UniqueBitmap dib(mem ? CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0)
                              : nullptr);
    bool ok = false;
    if (dib && bits != nullptr) {
        {
            win::SelectIn withDib(mem.Get(), dib.Get());
            if (onScreen) {
                win::WindowDC wdc(hwnd, true);
                if (wdc) ok = BitBlt(mem.Get(), 0, 0, w, h, wdc.Get(), 0, 0, SRCCOPY | CAPTUREBLT) != FALSE;
            }
            if (!ok) ok = PrintWindow(hwnd, mem.Get(), 0) != FALSE;
            // GDI may batch drawing calls; they must be finished before the bitmap's memory is
            // read directly below.
            GdiFlush();
        }
        if (ok) {
            // DIB rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of
            // pixels and a stride of 16.
            const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~static_cast<std::size_t>(3);
            image.width = w;
            image.height = h;
            image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
            const auto* src = static_cast<const std::uint8_t*>(bits);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
                std::uint8_t* d =
                    &image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3];
                for (int x = 0; x < w; ++x) {  // the DIB holds blue, green, red
                    d[x * 3] = s[x * 3 + 2];
                    d[x * 3 + 1] = s[x * 3 + 1];
                    d[x * 3 + 2] = s[x * 3];
                }
            }
        }
    }
    return ok;
}

bool CaptureWindowPng(HWND hwnd, const std::string& path, Capture mode) {
    RgbImage image;
    return CaptureWindow(hwnd, image, mode) && WritePng(path, image);
}

}  // namespace vk
