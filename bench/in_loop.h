// What the paint benchmarks share: a clock span in milliseconds, and one measurement taken inside
// a window's own loop (the themed classes read the runtime's current window).
#pragma once
#include <chrono>
#include <functional>

#include "runtime/win32/window.h"
#include "theming/hooks.h"

namespace vk::bench {

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Opens `layout`, with the theming hooks when asked, runs `measure` once at the window's first idle
// moment and closes the window; true when the hooks attached (false too when it did not open).
inline bool MeasureInLoop(const ui::WindowDef& layout, bool themed,
                          const std::function<void(ui::Window&)>& measure) {
    theming::WindowTheming theming;
    auto w = ui::Window::Open(layout);
    if (!w) return false;
    const bool attached = themed && theming.Opened(*w);
    w->Display();
    bool done = false;
    ui::SetIdleHook([&](ui::Window& win) {
        if (done) return;
        done = true;
        measure(win);
        win.Close();
    });
    while (w->Accept()) {
    }
    ui::SetIdleHook(nullptr);
    theming.Close();
    return attached;
}

}  // namespace vk::bench
