// What the program asks of the theming layer: the theme engine's start and release around the
// program's run, and the three hooks every application window runs (being opened, opened,
// closing), paired by a scope object so that none is forgotten on an early way out.
#pragma once
#include <memory>

namespace vk::ui {
class Window;
}

namespace vk::theming {

class ThemedWindow;

// The theme engine: started once when the program starts, released when it ends. Windows opened
// without a started engine keep their plain look.
void StartEngine();
void StopEngine();

// Hook 1, before the window is opened from its layout.
void WindowOpening(ThemedWindow& themed);
// Hook 2, right after the window has opened and before its event loop, or from Window::Open's
// beforeShown so that the first frame is already themed: attaches the manager when visual styles are
// in force. True when it attached.
bool WindowOpened(ThemedWindow& themed, ui::Window& window);
// Hook 3, after the event loop has ended and before the window is destroyed.
void WindowClosing(ThemedWindow& themed);

// One application window's manager and its three hooks: hook 1 at construction, hook 2 by
// Opened, hook 3 by Close or, at the latest, at destruction.
class WindowTheming {
  public:
    WindowTheming();
    ~WindowTheming();
    WindowTheming(const WindowTheming&) = delete;
    WindowTheming& operator=(const WindowTheming&) = delete;

    bool Opened(ui::Window& window);
    // Hook 3 now (once); call it before the window is destroyed.
    void Close();
    bool Attached() const;
    ThemedWindow& Manager() { return *manager_; }

  private:
    std::unique_ptr<ThemedWindow> manager_;
    bool closed_ = false;
};

}  // namespace vk::theming
