// The main window: shows the data and backup folders, starts backup runs and the restore window,
// and ends the program when it closes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::ui {
class Window;
}

namespace vk {

// Runs the main window from its preparation to its end.
void MainWindow();
// Runs the closing sequence of the main window and ends the program (exit code 0).
[[noreturn]] void CloseMainWindow(ui::Window& window);
// Hands a file or folder to the Windows shell (its default action).
void ShellOpen(HWND owner, std::string_view path);

// The status-bar texts for a day number and a time value: zone 2 and zone 3.
std::string StatusDateText(std::int32_t day);
std::string StatusTimeText(std::int32_t time);

}  // namespace vk
