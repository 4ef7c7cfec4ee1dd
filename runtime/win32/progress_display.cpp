#include "runtime/win32/progress_display.h"

// <commctrl.h> needs the types of <windows.h>.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <string>

#include "runtime/datetime.h"
#include "runtime/text.h"
#include "runtime/win32/ui_internal.h"

namespace vk::ui {

ProgressDisplay::ProgressDisplay(Window& window, int bar, int percentLine, int fileLine)
    : window_(window), bar_(bar), percentLine_(percentLine), fileLine_(fileLine) {
    if (bar_) SendMessageW(window_.ControlHandle(bar_), PBM_SETRANGE32, 0, 100);
}

void ProgressDisplay::Percent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    if (bar_) SendMessageW(window_.ControlHandle(bar_), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    if (percentLine_) window_.SetText(percentLine_, Format(percent, "N3") + "%");
}

void ProgressDisplay::File(std::string_view name) {
    if (fileLine_) window_.SetText(fileLine_, CutCharacters(name, kFileNameShown));
}

void ProgressDisplay::Repaint() {
    DWORD now = GetTickCount();
    // A themed window takes milliseconds to paint, and a long call reports hundreds of steps: what
    // changed is painted at most every kPaintEveryMs, the first and the last step (100 %) always.
    if (!painted_ || percent_ >= 100 || now - lastPaint_ >= kPaintEveryMs) {
        window_.Repaint();
        lastPaint_ = now;
        painted_ = true;
    }
    if (now - lastPeek_ > 500) {
        MSG peeked;
        PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
        lastPeek_ = now;
    }
}

InputBlocked::InputBlocked(Window& window) : window_(window) {
    EnableWindow(window_.Handle(), FALSE);
}

InputBlocked::~InputBlocked() {
    EnableWindow(window_.Handle(), TRUE);
}

}  // namespace vk::ui
