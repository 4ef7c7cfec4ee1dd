#include "theming/hooks.h"

namespace vk::theming {

void WindowOpening(ThemedWindow&) {}
void WindowOpened(ThemedWindow&, ui::Window&) {}
void WindowClosing(ThemedWindow&) {}

}  // namespace vk::theming
