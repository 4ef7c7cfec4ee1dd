// Window runtime timings under Wine or Windows: opening and closing a window with every kind of
// control, and handing a page of rows to the list and painting it.
//   vk_bench_window.exe [opens] [pages]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "runtime/win32/window.h"

using Clock = std::chrono::steady_clock;

static double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int main(int argc, char** argv) {
    const int opens = argc > 1 ? std::atoi(argv[1]) : 50;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 500;
    using vk::GalleryCtl;
    using namespace vk::ui;

    Clock::duration opening{}, running{}, closing{};
    for (int i = 0; i < opens; ++i) {
        auto t0 = Clock::now();
        auto w = Window::Open(vk::kMainGalleryLayout);
        if (!w) return 1;
        auto t1 = Clock::now();
        w->Close();
        while (w->Accept()) {
        }
        auto t2 = Clock::now();
        w.reset();
        auto t3 = Clock::now();
        opening += t1 - t0;
        running += t2 - t1;
        closing += t3 - t2;
    }
    const double perOpen = Ms(opening + running + closing) / opens;

    auto w = Window::Open(vk::kMainGalleryLayout);
    if (!w) return 1;
    auto t0 = Clock::now();
    w->Select(GalleryCtl::SHEET, 2);
    const int rows = w->ListVisibleRows(GalleryCtl::LIST);
    std::vector<std::vector<std::vector<std::string>>> pagesData(2);
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < rows; ++r)
            pagesData[p].push_back({std::to_string(r + p),
                                    "Wayledger Backup_2024030" + std::to_string(r) + ".zip",
                                    std::to_string(12345 * (r + 1)), std::to_string(81000 + r + p),
                                    std::to_string(3240000 + r * 100), "Notes"});
    HWND list = w->ControlHandle(GalleryCtl::LIST);
    t0 = Clock::now();
    for (int i = 0; i < pages; ++i) {
        w->ListSetRows(GalleryCtl::LIST, pagesData[i % 2]);
        UpdateWindow(list);
    }
    const double perPage = Ms(Clock::now() - t0) / pages;
    std::printf(
        "open+close of the gallery window: %.2f ms (open %.2f, loop to its end %.2f, destroy %.2f; %d "
        "times)\n",
        perOpen, Ms(opening) / opens, Ms(running) / opens, Ms(closing) / opens, opens);
    std::printf("list page of %d rows handed in and painted: %.3f ms (%d times)\n", rows, perPage, pages);
    return 0;
}
