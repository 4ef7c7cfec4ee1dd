// Leak checks for GUI tests: live GDI objects of the process, and window properties the theming
// layer must not leave behind.
#pragma once
#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>

namespace vk::test {

// GDI objects this process holds now: the process's limit less the solid brushes that can still
// be made (each made until one fails, then all freed). Needs no help from the code under test and
// counts exactly where GetGuiResources answers 0 (Wine). About a quarter of a second.
int LiveGdiObjects();
// The limit it counts against (65,480 under Wine).
int GdiObjectLimit();

// Names of the properties of the window (and its descendants, unless told otherwise) that begin
// with one of the prefixes ("PXP", "XPT" by default: the theming layer's), each as "name@class".
std::vector<std::string> PropertiesWithPrefix(HWND top,
                                              const std::vector<std::string>& prefixes = {"PXP", "XPT"},
                                              bool descendants = true);

}  // namespace vk::test
#endif
