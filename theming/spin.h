// The themed spin box: the visual style's edit frame round the whole control, the entry's own
// text inside it, and the style's up and down arrows over the runtime's own, hot under the
// pointer and disabled with the control.
#pragma once
#include <cstdint>

#include "theming/control.h"

namespace vk::theming {

inline constexpr int kSpinUpPart = 1;    // SPNP_UP
inline constexpr int kSpinDownPart = 2;  // SPNP_DOWN
inline constexpr int kSpinNormal = 0;
inline constexpr int kSpinHot = 2;
inline constexpr int kSpinDisabled = 4;

class ThemedSpin : public ThemedControl {
  public:
    std::int32_t UPBTNSTATE = 0;
    std::int32_t DOWNBTNSTATE = 0;

    ~ThemedSpin() override;
    std::uint8_t Init(std::int32_t control) override;
    void Kill() override;
    void Paint() override;
    void OnTimer() override;
    LRESULT WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ThemeChanged() override;

  private:
    HANDLE HTHEMESPIN = nullptr;

    // Both arrows back to normal; a repaint only when one of them changes.
    void ArrowsNormal();
};

}  // namespace vk::theming
