// Driven mouse and keyboard, as a user gives them: the pointer moved with SetCursorPos, the left
// button and keys through SendInput (keys with their scan codes, so that the Tab key arrives with
// lParam & 0xFFFFF = 0xF0001, as from a keyboard). For tests and the UI driver.
#pragma once
#include <windows.h>

#include <string>

namespace vk::testkit {

// Moves the pointer over the control at (x, y) of its client area; its centre when x or y is -1.
bool Hover(HWND control, int x = -1, int y = -1);
// The left button down and up, where the pointer is.
bool Press();
bool Release();
// Gives the control the keyboard focus (its window brought to the front), then presses and
// releases the key, with Shift and Ctrl held when asked.
bool Key(HWND control, UINT virtualKey, bool shift = false, bool ctrl = false);
// The pointer to the screen's bottom-right corner, away from every window.
void Leave();
// A key by name: "tab", "enter", "escape", "space", "left", "right", "up", "down", "home",
// "end", "pageup", "pagedown", "delete", "backspace", "f1"-"f12", or one letter or digit; 0 when
// unknown.
UINT KeyByName(const std::string& name);

}  // namespace vk::testkit
