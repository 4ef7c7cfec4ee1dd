// A small window for the runtime's tests, and helpers that run its event loop for a script.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/win32/window.h"

namespace vk::ui::test {

struct Ev {
    int event;
    int control;
    bool operator==(const Ev&) const = default;
};

inline constexpr int kSentinel = EVENT_User + 999;

// Events the window raises on its own (activation, focus) that a scripted test does not ask about.
inline bool Noise(int e) {
    return e == EVENT_GainFocus || e == EVENT_Selected || e == EVENT_Sized;
}

// Idle hooks of nested loops: each run installs its own and puts back the one it replaced.
inline std::vector<std::function<void(Window&)>>& HookStack() {
    static std::vector<std::function<void(Window&)>> stack;
    return stack;
}
inline void PushHook(std::function<void(Window&)> hook) {
    HookStack().push_back(hook);
    SetIdleHook(std::move(hook));
}
inline void PopHook() {
    HookStack().pop_back();
    SetIdleHook(HookStack().empty() ? nullptr : HookStack().back());
}

// Runs the loop until the messages pending now have been handled; returns the events that came,
// without noise. Never blocks: the idle hook posts a sentinel once nothing else is pending.
inline std::vector<Ev> Pump(Window& w, bool keepNoise = false) {
    bool posted = false;
    PushHook([&](Window& win) {
        if (!posted) win.Post(kSentinel);
        posted = true;
    });
    std::vector<Ev> got;
    while (w.Accept()) {
        if (w.Event() == kSentinel) break;
        if (keepNoise || !Noise(w.Event())) got.push_back({w.Event(), w.Field()});
    }
    PopHook();
    return got;
}

// Runs the loop to its end; each time it goes idle the next step runs, and after the last one the
// window is closed. Returns every event handed out, noise left out.
inline std::vector<Ev> RunScript(Window& w, std::vector<std::function<void(Window&)>> steps,
                                 std::function<void(Window&)> onEvent = nullptr) {
    std::size_t next = 0;
    PushHook([&](Window& win) {
        if (next < steps.size())
            steps[next++](win);
        else
            win.Close();
    });
    std::vector<Ev> got;
    while (w.Accept()) {
        if (!Noise(w.Event())) got.push_back({w.Event(), w.Field()});
        if (onEvent) onEvent(w);
    }
    PopHook();
    return got;
}

}  // namespace vk::ui::test
