#include "theming/hooks.h"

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
    return themed.Attached();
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
