// The themed sheet's costs under Wine or Windows, plain against themed: the repaint a hover change
// asks of the restore window's sheet, a full repaint of the restore window and of the gallery, and
// a hundred queued mouse moves over a sheet's row handled with the click queued after them.
//   vk_bench_sheet_paint.exe [repaints]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "bench/in_loop.h"
#include "resources/gallery_layout.h"
#include "resources/restore_window_layout.h"
#include "runtime/layout.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"
#include "theming/sheet.h"

using Clock = std::chrono::steady_clock;
using namespace vk;
using bench::Ms;
using ui::Window;

namespace {

struct Figures {
    bool themed = false;
    double hover = 0;   // one repaint of the sheet after a hover change
    double full = 0;    // the whole window, erase and every control
    double sheets = 0;  // of it: every sheet's own paint
    double erase = 0;   // the window's erase alone (with the themed panes drawn in it)
    double moves = 0;   // a hundred mouse moves over the row and the click after them
};

// Runs inside the window's own loop (the themed sheet reads the runtime's current window).
Figures Measure(const ui::WindowDef& layout, int sheetControl, bool themed, int repaints) {
    Figures f;
    f.themed = bench::MeasureInLoop(layout, themed, [&](Window& win) {
        HWND sheet = win.ControlHandle(sheetControl);
        auto* object = static_cast<theming::ThemedSheet*>(GetPropA(sheet, theming::kSheetProp));
        RedrawWindow(win.Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // A hover change: the themed sheet marks another tab hot and invalidates itself; the
        // plain tab control repaints its own row.
        auto t0 = Clock::now();
        for (int i = 0; i < repaints; ++i) {
            if (object) {
                object->HOVEREDTAB = i % 2;
                object->Invalidate();
            } else {
                InvalidateRect(sheet, nullptr, TRUE);
            }
            UpdateWindow(sheet);
        }
        GdiFlush();
        f.hover = Ms(Clock::now() - t0) / repaints;
        const int fulls = repaints / 10 > 0 ? repaints / 10 : 1;
        t0 = Clock::now();
        for (int i = 0; i < fulls; ++i)
            RedrawWindow(win.Handle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        GdiFlush();
        f.full = Ms(Clock::now() - t0) / fulls;
        // The parts of a full repaint that are the sheets': their own paints and the erase that
        // draws their panes beneath the controls.
        t0 = Clock::now();
        for (int i = 0; i < fulls; ++i)
            for (int c = 1; c <= win.ControlCount(); ++c)
                if (win.PropInt(c, ui::Prop::Type) == static_cast<int>(ui::Kind::Sheet) &&
                    IsWindowVisible(win.ControlHandle(c)))
                    RedrawWindow(win.ControlHandle(c), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
        f.sheets = Ms(Clock::now() - t0) / fulls;
        t0 = Clock::now();
        for (int i = 0; i < fulls; ++i)
            RedrawWindow(win.ClientHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        GdiFlush();
        f.erase = Ms(Clock::now() - t0) / fulls;
        // A hundred moves along the row queued at once, then a click beside the row; timed until
        // the queue holds nothing more and the sheet is painted.
        RECT cr;
        GetClientRect(sheet, &cr);
        t0 = Clock::now();
        for (int i = 0; i < 100; ++i)
            PostMessageA(sheet, WM_MOUSEMOVE, 0, MAKELPARAM(2 + i * (cr.right - 4) / 100, 8));
        PostMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(cr.right - 2, 8));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        UpdateWindow(sheet);
        GdiFlush();
        f.moves = Ms(Clock::now() - t0);
        if (object) {
            object->HOVEREDTAB = 0;
            KillTimer(sheet, reinterpret_cast<UINT_PTR>(static_cast<theming::ThemedControl*>(object)));
            object->LTIMER = 0;
        }
    });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int repaints = argc > 1 ? std::atoi(argv[1]) : 200;
    theming::StartEngine();
    const Figures restorePlain = Measure(kRestoreWindowLayout, RestoreWindowCtl::SHEET1, false, repaints);
    const Figures restoreThemed = Measure(kRestoreWindowLayout, RestoreWindowCtl::SHEET1, true, repaints);
    const Figures galleryPlain = Measure(kMainGalleryLayout, GalleryCtl::SHEET, false, repaints);
    const Figures galleryThemed = Measure(kMainGalleryLayout, GalleryCtl::SHEET, true, repaints);
    theming::StopEngine();
    if (!restoreThemed.themed)
        std::printf("visual styles are not in force: the themed figures are plain ones\n");
    std::printf("hover repaint of the restore window's sheet: plain %.3f ms, themed %.3f ms (%d times)\n",
                restorePlain.hover, restoreThemed.hover, repaints);
    for (const auto& [name, plain, themed] : {std::tuple{"restore window", restorePlain, restoreThemed},
                                              std::tuple{"gallery", galleryPlain, galleryThemed}})
        std::printf(
            "full repaint of the %s: plain %.1f ms, themed %.1f ms; of it the sheets' own paints %.1f / %.1f "
            "ms "
            "and the window's erase %.1f / %.1f ms\n",
            name, plain.full, themed.full, plain.sheets, themed.sheets, plain.erase, themed.erase);
    std::printf(
        "100 queued mouse moves over the row and a click: restore %.1f ms, gallery %.1f ms (themed)\n",
        restoreThemed.moves, galleryThemed.moves);
    return 0;
}
