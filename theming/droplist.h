// The themed drop list and drop combo: the visual style's edit frame round the control, the style's
// drop-down button at its right end (hot while the pointer is over the control or its button), a
// click that toggles the drop-down list, and a one-pixel themed border round that list. The
// runtime builds these controls from several windows (the control, a combo's drop button, the
// drop-down list); the object subclasses each of them.
#pragma once
#include <cstdint>

#include "theming/control.h"

namespace vk::theming {

inline constexpr char kChildProp[] = "XPT:ClassAddr";
inline constexpr int kDropButtonPart = 1;  // CP_DROPDOWNBUTTON
inline constexpr int kDropButtonFirst = 1;
inline constexpr int kDropButtonHot = 2;
inline constexpr int kDropButtonNormal = 0;
inline constexpr int kDropButtonDisabled = 4;

class ThemedDropList : public ThemedControl {
  public:
    std::int32_t BTNSTATE = 0;
    std::int32_t DROPSTATE = 0;
    ::HWND HBUTTONWND = nullptr;
    std::int32_t NBUTTONFEQ = 0;
    ::HWND HLISTWND = nullptr;
    std::int32_t NLISTFEQ = 0;
    std::uint8_t ISCOMBO = 0;
    std::int32_t BTNWIDTH = 0;
    WNDPROC OLDBTNWNDPROCADDR = nullptr;
    WNDPROC OLDLISTWNDPROCADDR = nullptr;

    ~ThemedDropList() override;
    std::uint8_t Init(std::int32_t control) override;
    void Kill() override;
    void Paint() override;
    void OnTimer() override;
    void Invalidate() override;
    LRESULT WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ThemeChanged() override;
    std::uint8_t Refresh() override;
    // The ninth operation: the themed border round the open drop-down list, in its window DC.
    virtual void PaintListBorder();

    // Serves the button and list windows: finds the object through kChildProp; 1 without it.
    static LRESULT CALLBACK ChildSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    HANDLE HTHEME2 = nullptr;  // "Combobox": the drop-down button

    // The button width (and a combo's button) read again, in pixels.
    void MeasureButton(ui::Window& w);
    // Whether the drop-down list is open now, asked of the window that answers for it.
    bool ListOpen(::HWND asked) const;
    // Opens a closed list and closes an open one through `target`'s CB_SHOWDROPDOWN.
    void Toggle(::HWND target);
    LRESULT CallButton(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallList(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace vk::theming
