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
    steppedBack_ = steppedBack_ || percent < percent_;
    percent_ = percent;
}

void ProgressDisplay::File(std::string_view name) {
    if (fileLine_) window_.SetText(fileLine_, CutCharacters(name, kFileNameShown));
}

void ProgressDisplay::Repaint() {
    DWORD now = GetTickCount();
    // A long call reports hundreds of steps, and every change shown costs milliseconds (a themed
    // window paints slowly; under Wine setting the bar paints it at once, and a line measures its
    // text and repaints what lies beneath it): the bar and its percentage are set, and the window
    // painted, at most every kPaintEveryMs. The first step, a step back (the next phase of the
    // work) and the last step (100 %) are shown at once. The file line holds its text from the
    // step on, so that it names the file being handled whenever it is read.
    const bool first = !painted_ || (percent_ >= 0 && shownPercent_ < 0);
    if (first || steppedBack_ || percent_ >= 100 || now - lastPaint_ >= kPaintEveryMs) {
        Show();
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

void ProgressDisplay::Show() {
    steppedBack_ = false;
    if (percent_ >= 0 && percent_ != shownPercent_) {
        shownPercent_ = percent_;
        if (bar_) SendMessageW(window_.ControlHandle(bar_), PBM_SETPOS, static_cast<WPARAM>(percent_), 0);
        if (percentLine_) window_.SetText(percentLine_, Format(percent_, "N3") + "%");
    }
}

InputBlocked::InputBlocked(Window& window) : window_(window) {
    EnableWindow(window_.Handle(), FALSE);
}

InputBlocked::~InputBlocked() {
    EnableWindow(window_.Handle(), TRUE);
}

}  // namespace vk::ui
