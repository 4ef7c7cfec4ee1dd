// The themed list's costs under Wine or Windows: a header composed and a kept header shown again,
// for the restore window's list and the list gallery's six-column list, and a page of rows handed to
// the restore list and painted, plain against themed.
//   vk_bench_list_paint.exe [pages] [header paints]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/in_loop.h"
#include "resources/list_gallery_layout.h"
#include "resources/restore_window_layout.h"
#include "runtime/win32/window.h"
#include "theming/control.h"
#include "theming/hooks.h"
#include "theming/list.h"

using Clock = std::chrono::steady_clock;
using namespace vk;
using bench::Ms;
using ui::Window;

namespace {

std::vector<std::vector<std::string>> Page(int rows, int shift) {
    std::vector<std::vector<std::string>> page;
    for (int r = 0; r < rows; ++r)
        page.push_back({std::to_string(81000 - r - shift), std::to_string(3240000 + 100 * r),
                        "Wayledger Backup_2024030" + std::to_string(r + shift) + "_090500.zip", "0"});
    return page;
}

struct Figures {
    double page = 0, header = 0, kept = 0;
    int rows = 0;
    bool themed = false;
};

// Runs inside the window's own loop (the themed header reads the runtime's current window).
Figures Measure(const ui::WindowDef& layout, int list, bool themed, int pages, int headers) {
    Figures f;
    f.themed = bench::MeasureInLoop(layout, themed, [&](Window& win) {
        HWND hwnd = win.ControlHandle(list);
        f.rows = win.ListVisibleRows(list);
        const auto a = Page(f.rows, 0), b = Page(f.rows, 1);
        auto t0 = Clock::now();
        for (int i = 0; i < pages; ++i) {
            win.ListSetRows(list, i % 2 ? b : a);
            UpdateWindow(hwnd);
        }
        f.page = Ms(Clock::now() - t0) / pages;
        if (auto* object = static_cast<theming::ThemedList*>(GetPropA(hwnd, theming::kControlProp))) {
            t0 = Clock::now();
            for (int i = 0; i < headers; ++i) object->Paint();
            f.kept = Ms(Clock::now() - t0) / headers;
            // A column one pixel wider, then back: the header is composed afresh each time.
            win.SetProp(0, ui::Prop::Pixels, "1");
            const int width = win.PropInt(list, ui::Prop::ColWidth, 1);
            Clock::duration composing{};
            for (int i = 0; i < headers; ++i) {
                win.SetProp(list, ui::Prop::ColWidth, std::to_string(width + i % 2), 1);
                ValidateRect(hwnd, nullptr);
                t0 = Clock::now();
                object->Paint();
                composing += Clock::now() - t0;
            }
            win.SetProp(0, ui::Prop::Pixels, "0");
            f.header = Ms(composing) / headers;
        }
    });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    const int headers = argc > 2 ? std::atoi(argv[2]) : 50;
    theming::StartEngine();
    const Figures plain = Measure(kRestoreWindowLayout, RestoreWindowCtl::LIST, false, pages, headers);
    const Figures themed = Measure(kRestoreWindowLayout, RestoreWindowCtl::LIST, true, pages, headers);
    const Figures gallery = Measure(kListGalleryLayout, ListGalleryCtl::MARKERS, true, 1, headers);
    theming::StopEngine();
    if (!themed.themed) std::printf("visual styles are not in force: the themed figures are plain ones\n");
    std::printf(
        "restore list page handed in and painted: plain %.3f ms (%d rows), themed %.3f ms (%d rows), "
        "%.2fx\n",
        plain.page, plain.rows, themed.page, themed.rows, plain.page > 0 ? themed.page / plain.page : 0.0);
    std::printf(
        "header composed: restore list (3 columns) %.2f ms, gallery list (6 columns) %.2f ms; the kept "
        "header shown again: %.2f and %.2f ms (%d times)\n",
        themed.header, gallery.header, themed.kept, gallery.kept, headers);
    return 0;
}
