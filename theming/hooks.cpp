#include "theming/hooks.h"

#include <windows.h>

#include "runtime/win32/window.h"
#include "theming/engine.h"
#include "theming/window.h"

namespace vk::theming {

void StartEngine() {
    ThemeEngine& engine = Engine();
    engine.Destroy();  // from a cleared state, as at program start
    engine = ThemeEngine{};
    engine.Construct();
}

void StopEngine() {
    Engine().Destroy();
}

void WindowOpening(ThemedWindow& themed) {
    themed.OpenThemedWindow();
}

bool WindowOpened(ThemedWindow& themed, ui::Window& window) {
    ThemeEngine& engine = Engine();
    if (!engine.ThemesActive()) return false;
    themed.NDEFAULTLINEHEIGHT = 11;
    themed.AttachWindow(window, &engine, 0);
    if (!themed.Attached()) return false;
    // A window that was shown and painted plain when it opened is painted again themed: one that
    // shows progress during one long call (its loop not running) would otherwise keep the plain
    // background wherever nothing of it changes, the themed pane only under the controls. A window
    // attached before it is shown (Window::Open's beforeShown) paints themed from its first frame.
    if (IsWindowVisible(window.Handle()))
        RedrawWindow(window.Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return true;
}

void WindowClosing(ThemedWindow& themed) {
    themed.CloseThemedWindow();
}

WindowTheming::WindowTheming() : manager_(std::make_unique<ThemedWindow>()) {
    WindowOpening(*manager_);
}

WindowTheming::~WindowTheming() {
    Close();
}

bool WindowTheming::Opened(ui::Window& window) {
    return WindowOpened(*manager_, window);
}

void WindowTheming::Close() {
    if (closed_) return;
    closed_ = true;
    WindowClosing(*manager_);
}

bool WindowTheming::Attached() const {
    return manager_->Attached();
}

}  // namespace vk::theming
