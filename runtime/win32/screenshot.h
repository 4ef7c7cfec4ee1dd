// Pictures of windows as they are on screen, for test artefacts and pixel checks.
#pragma once
#include <windows.h>

#include <string>

#include "runtime/png.h"

namespace vk {

enum class Capture {
    Repainted,  // the whole window is repainted first: what it shows when painted afresh
    AsItIs,     // only what is already queued is dispatched: stale painting stays in the picture
};

// The window, frame included, as 24-bit pixels. A visible window is copied from the screen (so
// what subclassed controls draw over their parents is in the picture); a hidden or minimised one
// is asked to print itself. False when nothing could be captured.
[[nodiscard]] bool CaptureWindow(HWND hwnd, RgbImage& image, Capture mode = Capture::Repainted);
// CaptureWindow written to `path` as PNG.
[[nodiscard]] bool CaptureWindowPng(HWND hwnd, const std::string& path, Capture mode = Capture::Repainted);

}  // namespace vk
