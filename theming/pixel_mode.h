#pragma once
#include <string>

#include "runtime/win32/window.h"

namespace vk::theming {

// The window's pixel mode set to 1 for as long as the object lives, then put back as it was.
// The runtime answers the mode as a number ("0" when never set) and reads a blank one as 0, so
// the value read back is always one it takes again unchanged.
class PixelMode {
  public:
    explicit PixelMode(ui::Window& w) : w_(w), saved_(w.Prop(0, ui::Prop::Pixels)) {
        w_.SetProp(0, ui::Prop::Pixels, "1");
    }
    ~PixelMode() { w_.SetProp(0, ui::Prop::Pixels, saved_); }
    PixelMode(const PixelMode&) = delete;
    PixelMode& operator=(const PixelMode&) = delete;

  private:
    ui::Window& w_;
    std::string saved_;
};

}  // namespace vk::theming
