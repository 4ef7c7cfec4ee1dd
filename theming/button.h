// A check box or radio button on a themed sheet: drawn entirely by the object (the control's own
// procedure never paints it), with the visual style's box or circle over the sheet's pane.
#pragma once
#include <windows.h>

#include <cstdint>

#include "theming/control.h"

namespace vk::theming {

class ThemedSheet;

inline constexpr int kRadioPart = 2;                                      // BP_RADIOBUTTON
inline constexpr int kCheckBoxPart = 3;                                   // BP_CHECKBOX
inline constexpr UINT kButtonCaptionFormat = DT_VCENTER | DT_SINGLELINE;  // 0x24, left-aligned

class ThemedButton : public ThemedControl {
  public:
    std::uint8_t LMBFLAG = 0;
    std::int32_t BUTTONTYPE = 0;
    std::uint8_t DONOTTHEME = 0;
    ThemedSheet* PSHEET = nullptr;

    ~ThemedButton() override;

    std::uint8_t Init(std::int32_t control) override;
    void Kill() override;
    void Paint() override;
    void OnTimer() override;
    LRESULT WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The state drawn: checked or not, then disabled, pressed, hot or normal.
    static std::int32_t StateFor(bool checked, bool disabled, bool pressed, bool hot);
    // Its sheet lets go: the button goes back to its plain look.
    void SheetGone();
};

}  // namespace vk::theming
