// Progress shown in a window while one long call runs on the user-interface thread: a bar, a percentage
// line ("N3" then "%") and the name of the file being handled. The window's own loop does not run
// meanwhile, so changes are painted by the display itself (up to ten times a second), input is kept
// off for the length of the call, and the queue is peeked now and then (nothing removed) so that
// Windows does not mark the window as not responding. The backup's progress window and the
// restore's use it, so both look alike.
#pragma once
#include <cstdint>
#include <string_view>

#include "runtime/win32/window.h"

namespace vk::ui {

class ProgressDisplay {
  public:
    // The three controls of `window` that show the progress; 0 leaves one out.
    ProgressDisplay(Window& window, int bar, int percentLine, int fileLine);
    // The step (0-100): the bar and the percentage line are set by the next Repaint that paints.
    void Percent(int percent);
    void File(std::string_view name);  // the file line, at once
    // Sets and paints what changed (at most every kPaintEveryMs; the first step, a step back and
    // 100 % at once), and keeps the window responsive.
    void Repaint();
    Window& Owner() { return window_; }

    static constexpr std::size_t kFileNameShown = 126;
    static constexpr std::uint32_t kPaintEveryMs = 100;

  private:
    void Show();

    Window& window_;
    int bar_, percentLine_, fileLine_;
    int percent_ = -1, shownPercent_ = -1;  // the step, and the one the controls show
    bool steppedBack_ = false;              // since the last paint
    std::uint32_t lastPeek_ = 0;
    std::uint32_t lastPaint_ = 0;
    bool painted_ = false;
};

// Keeps a window's frame disabled for input for its lifetime.
class InputBlocked {
  public:
    explicit InputBlocked(Window& window);
    ~InputBlocked();
    InputBlocked(const InputBlocked&) = delete;
    InputBlocked& operator=(const InputBlocked&) = delete;

  private:
    Window& window_;
};

}  // namespace vk::ui
