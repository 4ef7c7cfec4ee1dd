// The themed entry: the entry paints its own text, caret and selection; the object then draws the
// visual style's edit frame one pixel outside the client area around that image.
#pragma once
#include <cstdint>

#include "theming/control.h"

namespace vk::theming {

inline constexpr int kEditPart = 1;  // EP_EDITTEXT
inline constexpr int kEditStateEditable = 6;
inline constexpr int kEditStateDisabled = 4;

class ThemedEdit : public ThemedControl {
  public:
    std::uint8_t Init(std::int32_t control) override;
    void Paint() override;
};

}  // namespace vk::theming
