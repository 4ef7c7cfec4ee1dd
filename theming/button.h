// A check box or radio button on a themed sheet: drawn entirely by the object (the control's own
// procedure never paints it), with the visual style's box or circle over the sheet's pane.
#pragma once
#include <windows.h>

#include <cstdint>

#include "theming/control.h"
#include "theming/sheet.h"

namespace vk::theming {

inline constexpr int kRadioPart = 2;                                      // BP_RADIOBUTTON
inline constexpr int kCheckBoxPart = 3;                                   // BP_CHECKBOX
inline constexpr UINT kButtonCaptionFormat = DT_VCENTER | DT_SINGLELINE;  // 0x24, left-aligned

class ThemedButton : public ThemedControl, public SheetPart {
  public:
    std::int32_t BUTTONTYPE = 0;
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
    void SheetGone() override;

  private:
    std::uint8_t LMBFLAG = 0;
    std::uint8_t DONOTTHEME = 0;
};

// The factory's step for a themed sheet once registered: the check boxes and radio buttons on its
// tabs get themed objects (not the flat ones, those with an icon, or those that have one already).
void ButtonsOnSheet(ThemedWindow& manager, ui::Window& window, ThemedControl* object, std::int32_t control);

}  // namespace vk::theming
