// Helpers for the theming tests: the engine for the length of a test, and pictures of controls.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/png.h"
#include "theming/hooks.h"

namespace vk::ui {
class Window;
}

namespace vk::theming::test {

// The theme engine started for as long as the object lives, as the program does around its run.
class EngineScope {
  public:
    EngineScope() { StartEngine(); }
    ~EngineScope() { StopEngine(); }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
};

// A pixel of a capture of `frame` at a point given in `hwnd`'s client coordinates (0 outside).
std::uint32_t PixelAt(const RgbImage& shot, HWND frame, HWND hwnd, int x, int y);

// The sides (of four) whose every pixel one pixel outside the control's client area has the colour
// 0xRRGGBB: 4 when the control is ringed all round.
int RingSides(const RgbImage& shot, HWND frame, HWND control, std::uint32_t rgb);

// "#rrggbb" of the first pixel of the ring that is not `rgb`, with its place, for a failure message.
std::string RingFault(const RgbImage& shot, HWND frame, HWND control, std::uint32_t rgb);

// Where a look screenshot goes: vk::test::ArtifactPath(name), with "_<dpi>dpi" before ".png" when
// the screen is not at 96 DPI (a high-DPI run keeps the ordinary pictures).
std::string LookArtifactPath(const std::string& name);

// The window captured as it is on the screen (a failed capture fails the test).
RgbImage AsItIs(ui::Window& w);

// Runs the window's messages until `done` holds for a picture as it is, or two seconds pass; `ms`
// receives how long it took when it holds.
bool PollPicture(ui::Window& w, const std::function<bool(const RgbImage&)>& done, double* ms = nullptr);

inline constexpr std::uint32_t kEditRing = 0xAEAEAE;  // the light style's edit frame, RGB(174,174,174)

}  // namespace vk::theming::test
