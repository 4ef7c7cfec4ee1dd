// The three theming hooks every application window runs. The theming layer fills them in; until
// then they leave windows with their plain look.
#pragma once

namespace vk::ui {
class Window;
}

namespace vk::theming {

// One per application window.
struct ThemedWindow {
    void* impl = nullptr;
};

void WindowOpening(ThemedWindow& tw);
void WindowOpened(ThemedWindow& tw, ui::Window& window);
void WindowClosing(ThemedWindow& tw);

}  // namespace vk::theming
