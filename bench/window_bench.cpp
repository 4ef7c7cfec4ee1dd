// Window runtime timings under Wine or Windows: opening and closing a window with every kind of
// control, plain, themed once shown (painted plain first, then again themed) and themed before it is
// shown (Window::Open's beforeShown, as the main window opens); handing a page of rows to the list and
// painting it; the cost of one paint of an entry, a drop list and a spin box, plain and themed; and what an
// idle themed window paints.
//   vk_bench_window.exe [opens] [pages] [paints]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "resources/main_window_layout.h"
#include "resources/restore_window_layout.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"
#include "tools/testkit/input.h"

using Clock = std::chrono::steady_clock;
using vk::GalleryCtl;
using namespace vk::ui;

// Turns a clock duration into fractional milliseconds, so times below one millisecond are not cut
// to zero.
static double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Entries alone on the window, one under the other: the themed entry without anything around it.
const ControlDef kEntryControls[] = {
    {Kind::Entry, "?E1", "", 10, 10, 150, 11},  {Kind::Entry, "?E2", "", 10, 26, 150, 11},
    {Kind::Entry, "?E3", "", 10, 42, 150, 11},  {Kind::Entry, "?E4", "", 10, 58, 150, 11},
    {Kind::Entry, "?E5", "", 10, 74, 150, 11},  {Kind::Entry, "?E6", "", 10, 90, 150, 11},
    {Kind::Entry, "?E7", "", 10, 106, 150, 11}, {Kind::Entry, "?E8", "", 10, 122, 150, 11},
};
const WindowDef kEntriesLayout{"Entries", 170, 140, "MS Sans Serif", 8, 0, kEntryControls};

// A drop list and a spin box alone on a window.
const ControlDef kDropSpinControls[] = {
    {Kind::DropList, "?DROP", "", 10, 10, 80, 12},
    {Kind::Spin, "?SPIN", "", 10, 30, 50, 12},
};
const WindowDef kDropSpinLayout{"Drop list and spin box", 120, 60, "MS Sans Serif", 8, 0, kDropSpinControls};

// Averages in milliseconds per opening. perOpen is the sum of the three parts: opening, running
// the loop down, and destroying.
struct OpenTimes {
    double perOpen, open, loop, destroy;
};

enum class Look { Plain, ThemedOnceShown, ThemedBeforeShown };

// Handles whatever is queued and returns as soon as the queue is empty; it never waits for new
// messages.
static void Drain() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Opens and closes a window `opens` times, with the three theming hooks when asked; "open" counts
// until every paint it asked for has run.
static bool OpenClose(const WindowDef& def, int opens, Look look, OpenTimes& out) {
    Clock::duration opening{}, running{}, closing{};
    for (int i = 0; i < opens; ++i) {
        auto t0 = Clock::now();
        vk::theming::WindowTheming theming;
        bool attached = false;
        auto w = look == Look::ThemedBeforeShown
                     ? Window::Open(def, [&](Window& opened) { attached = theming.Opened(opened); })
                     : Window::Open(def);
        if (!w) return false;
        if (look == Look::ThemedOnceShown) attached = theming.Opened(*w);
        if (look != Look::Plain && !attached) return false;
        Drain();  // the paints asked for once it is shown (all of them themed when attached before)
        auto t1 = Clock::now();
        w->Close();
        while (w->Accept()) {
        }
        auto t2 = Clock::now();
        theming.Close();
        w.reset();
        auto t3 = Clock::now();
        opening += t1 - t0;
        running += t2 - t1;
        closing += t3 - t2;
    }
    out = {Ms(opening + running + closing) / opens, Ms(opening) / opens, Ms(running) / opens,
           Ms(closing) / opens};
    return true;
}

// Milliseconds per paint of a control (its own painting, and the themed look when on).
static double EntryPaint(const WindowDef& def, int control, int paints, bool themed) {
    vk::theming::WindowTheming theming;
    auto w = Window::Open(def);
    // The caller gets -1 in place of a time when the window or the themed look cannot be had.
    if (!w || (themed && !theming.Opened(*w))) return -1;
    HWND entry = w->ControlHandle(control);
    // The messages left over from opening are handled first, so the window's first paint does not
    // fall into the timed loop.
    Drain();
    auto t0 = Clock::now();
    for (int i = 0; i < paints; ++i) {
        // UpdateWindow sends the paint straight away, so every pass costs one paint. Without it
        // the invalidations would merge into a single later WM_PAINT and the average would mean
        // nothing.
        InvalidateRect(entry, nullptr, TRUE);
        UpdateWindow(entry);
    }
    const double ms = Ms(Clock::now() - t0) / paints;
    theming.Close();
    return ms;
}

// WM_PAINT messages that reach the gallery's controls in two seconds of idling with the pointer
// away, and the timer ticks meanwhile.
static void Idle(int& paints, int& ticks) {
    vk::theming::WindowTheming theming;
    auto w = Window::Open(vk::kMainGalleryLayout);
    // Both results stay -1 if the window cannot be opened with its theming, which tells a failed
    // run from a window that painted nothing.
    paints = ticks = -1;
    if (!w || !theming.Opened(*w)) return;
    vk::testkit::Leave();
    // Half a second of handling messages lets the paints and timers caused by opening, and by the
    // pointer leaving, pass before the count starts.
    for (auto until = Clock::now() + std::chrono::milliseconds(500); Clock::now() < until;) Drain();
    paints = ticks = 0;
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        MSG msg;
        // With an empty queue the loop sleeps until a message comes or 10 ms are over, so it
        // neither spins nor misses the two-second limit by much.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        // Counts direct children of the client area; the window itself, its client area and
        // anything nested deeper are left out. Paints sent by UpdateWindow do not pass through the
        // queue, so they are not counted either.
        const bool control = msg.hwnd && msg.hwnd != w->Handle() && msg.hwnd != w->ClientHandle() &&
                             GetParent(msg.hwnd) == w->ClientHandle();
        if (msg.message == WM_PAINT && control) ++paints;
        if (msg.message == WM_TIMER && control) ++ticks;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    theming.Close();
}

int main(int argc, char** argv) {
    const int opens = argc > 1 ? std::atoi(argv[1]) : 50;
    const int pages = argc > 2 ? std::atoi(argv[2]) : 500;
    const int paints = argc > 3 ? std::atoi(argv[3]) : 500;

    struct Subject {
        const char* name;
        const WindowDef* def;
        OpenTimes plain, themed, before;
    } subjects[] = {{"gallery", &vk::kMainGalleryLayout, {}, {}, {}},
                    {"main window", &vk::kMainWindowLayout, {}, {}, {}},
                    {"restore window", &vk::kRestoreWindowLayout, {}, {}, {}},
                    {"eight entries", &kEntriesLayout, {}, {}, {}}};
    // Plain and themed taken in turns, each after one opening that is not counted (caches, classes).
    vk::theming::StartEngine();
    for (Subject& s : subjects) {
        OpenTimes warm{};
        if (!OpenClose(*s.def, 1, Look::Plain, warm) || !OpenClose(*s.def, 1, Look::ThemedOnceShown, warm) ||
            !OpenClose(*s.def, 1, Look::ThemedBeforeShown, warm)) {
            std::printf("the themed look is not in force: no themed figures\n");
            return 1;
        }
        OpenTimes plain{}, themed{}, before{};
        for (int i = 0; i < opens; ++i) {
            if (!OpenClose(*s.def, 1, Look::Plain, plain) ||
                !OpenClose(*s.def, 1, Look::ThemedOnceShown, themed) ||
                !OpenClose(*s.def, 1, Look::ThemedBeforeShown, before))
                return 1;
            s.plain.perOpen += plain.perOpen / opens;
            s.themed.perOpen += themed.perOpen / opens;
            s.before.perOpen += before.perOpen / opens;
            s.themed.open += themed.open / opens;
            s.themed.destroy += themed.destroy / opens;
        }
    }
    struct Painted {
        const char* name;
        double plain, themed;
    } painted[] = {
        {"an entry alone", EntryPaint(kEntriesLayout, 1, paints, false),
         EntryPaint(kEntriesLayout, 1, paints, true)},
        {"the gallery's entry, on a sheet",
         EntryPaint(vk::kMainGalleryLayout, GalleryCtl::ENTRY, paints, false),
         EntryPaint(vk::kMainGalleryLayout, GalleryCtl::ENTRY, paints, true)},
        {"a drop list alone", EntryPaint(kDropSpinLayout, 1, paints, false),
         EntryPaint(kDropSpinLayout, 1, paints, true)},
        {"a spin box alone", EntryPaint(kDropSpinLayout, 2, paints, false),
         EntryPaint(kDropSpinLayout, 2, paints, true)},
        {"the gallery's drop list", EntryPaint(vk::kMainGalleryLayout, GalleryCtl::DROPLIST, paints, false),
         EntryPaint(vk::kMainGalleryLayout, GalleryCtl::DROPLIST, paints, true)},
        {"the gallery's spin box", EntryPaint(vk::kMainGalleryLayout, GalleryCtl::SPIN_SMALL, paints, false),
         EntryPaint(vk::kMainGalleryLayout, GalleryCtl::SPIN_SMALL, paints, true)},
    };
    int idlePaints = 0, idleTicks = 0;
    Idle(idlePaints, idleTicks);
    vk::theming::StopEngine();

    auto w = Window::Open(vk::kMainGalleryLayout);
    if (!w) return 1;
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
    auto t0 = Clock::now();
    for (int i = 0; i < pages; ++i) {
        w->ListSetRows(GalleryCtl::LIST, pagesData[i % 2]);
        UpdateWindow(list);
    }
    const double perPage = Ms(Clock::now() - t0) / pages;
    for (const Subject& s : subjects)
        std::printf(
            "open+close of the %s: plain %.2f ms, themed %.2f ms (%+.1f %%; themed open %.2f, destroy %.2f), "
            "themed before shown %.2f ms (%+.1f %%; %d times)\n",
            s.name, s.plain.perOpen, s.themed.perOpen, (s.themed.perOpen / s.plain.perOpen - 1) * 100,
            s.themed.open, s.themed.destroy, s.before.perOpen, (s.before.perOpen / s.plain.perOpen - 1) * 100,
            opens);
    for (const Painted& p : painted)
        std::printf("paint of %s: plain %.3f ms, themed %.3f ms (the frame: %.3f ms; %d times)\n", p.name,
                    p.plain, p.themed, p.themed - p.plain, paints);
    std::printf("idle themed gallery, pointer away: %d paints of controls in 2 s (%d timer ticks)\n",
                idlePaints, idleTicks);
    std::printf("list page of %d rows handed in and painted: %.3f ms (%d times)\n", rows, perPage, pages);
    return 0;
}
