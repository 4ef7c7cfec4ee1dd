// The themed sheet: it switches the runtime's own tab row off (the wizard attribute) and draws
// the sheet itself: the pane, its own row of tabs in a strip at the top with hot, selected,
// disabled and hidden tabs and scroll arrows, and answers clicks and the Tab key on that row.
// The inside of the pane on the screen belongs to the window's background erase, which the sheet
// paints through DrawPaneOnParent, and to the controls on its tabs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "theming/control.h"
#include "theming/part_image.h"
#include "theming/window.h"

namespace vk::theming {

inline constexpr char kSheetProp[] = "PXP:ClassAddr";

// What a sheet paints its pane under besides itself (the check boxes and radio buttons on its
// tabs): told when the sheet lets go, before the pane goes.
class SheetPart {
  public:
    virtual void SheetGone() = 0;

  protected:
    ~SheetPart() = default;
};

// Parts and states of the "Tab" and "Scrollbar" classes the sheet draws.
inline constexpr int kTabItemBothEdge = 4;  // TABP_TABITEMBOTHEDGE
inline constexpr int kTopTabItem = 5;       // TABP_TOPTABITEM
inline constexpr int kTopTabItemLeft = 6;   // TABP_TOPTABITEMLEFTEDGE
inline constexpr int kTabPane = 9;          // TABP_PANE
inline constexpr int kTabNormal = 0;
inline constexpr int kTabHot = 2;       // TIS_HOT
inline constexpr int kTabSelected = 3;  // TIS_SELECTED
inline constexpr int kTabDisabled = 4;  // TIS_DISABLED
inline constexpr int kArrowButton = 1;  // SBP_ARROWBTN
inline constexpr int kLeftNormal = 9, kLeftHot = 10, kLeftDisabled = 12;
inline constexpr int kRightNormal = 13, kRightHot = 14, kRightDisabled = 16;

struct TabRecord {
    std::int32_t NFEQ = 0;
    std::string STEXT;         // 255 characters at most
    RECT RMOUSE{-1, 0, 0, 0};  // where the last PaintTabs drew it; LEFT -1 = not drawn
    std::uint8_t ISVISIBLE = 1;
    std::uint8_t ISENABLED = 1;
    std::string SZFONT;
    std::uint8_t BSIZE = 0;
    std::uint32_t CTEXT = 0;
};

class ThemedSheet : public ThemedControl, public SheetEraseHooks {
  public:
    // Read by tests and the sheet's parts.
    std::int32_t HOVEREDTAB = 0;
    std::int32_t ACTIVETAB = 0;
    std::int32_t SCROLLPOS = 0;
    std::uint8_t SCROLLING = 0;
    std::int32_t LTABHEIGHT = 0;
    UINT_PTR LTIMER = 0;
    RECT RSCROLLLEFT{};
    RECT RSCROLLRIGHT{};
    ThemedSheet* LPPARENTSHEET = nullptr;
    std::vector<TabRecord> TABQ;

    ThemedSheet();  // DRAWBACKGROUND 1, FIRSTPAINT 0
    ~ThemedSheet() override;

    std::uint8_t Init(std::int32_t control) override;
    void Kill() override;
    void Paint() override;
    void OnTimer() override;
    void ThemeChanged() override;
    std::uint8_t Refresh() override;

    void AddTab(std::int32_t control);
    void PaintTabs(HDC dc);
    void PaintScrollArrows(HDC dc);
    void DrawPaneFor(HDC dc, ::HWND target, const RECT& clip);
    void ClipTabStrip(HDC dc) override;
    void DrawPaneOnParent(HDC dc) override;
    std::int32_t NextSelectableTab(bool wrap = true) const;
    std::int32_t PreviousSelectableTab(bool wrap = true) const;
    void TrackHover(POINT point);
    void HandleClick(POINT point);
    static LRESULT CALLBACK SheetSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void AddPart(SheetPart* part) { BUTTONS.push_back(part); }
    void ForgetPart(SheetPart* part);

  private:
    friend void SheetRegistered(ThemedWindow& manager, ui::Window& window, ThemedControl* object,
                                std::int32_t control);

    std::uint8_t ISWIZARD = 0;
    std::uint8_t DRAWBACKGROUND = 0;
    std::int32_t NUMVISIBLE = 0;
    std::int32_t NUMMAXVISIBLE = 0;
    std::uint8_t FIRSTPAINT = 0;
    std::int32_t PARENTSHEET = 0;
    HANDLE HTHEME2 = nullptr;
    std::uint32_t CBGCOLOR = 0;
    std::int32_t SCROLLLEFTSTATE = 0;
    std::int32_t SCROLLRIGHTSTATE = 0;
    // Ours: what Init changed on the sheet window, put back when the sheet lets go, and the
    // check boxes and radio buttons painted over this sheet's pane.
    std::uint8_t FORCEDWIZARD = 0;
    std::uint8_t ADDEDCLIPCHILDREN = 0;
    std::vector<SheetPart*> BUTTONS;
    std::vector<std::int32_t> MADETRANSPARENT;  // labels, prompts and group boxes on its tabs
    PartImage pane_;                            // the pane at the sheet's size, drawn once

    bool TabPass(HDC dc, bool draw);  // one layout of the row; true when it scrolled forward
    bool Selectable(std::int32_t tab) const;
    // The sheet has the focus and its window shows keyboard cues.
    bool ShowsFocus() const;
    void UpdateCues(WPARAM change);  // WM_UPDATEUISTATE's change of the focus cue
    std::uint8_t hideFocus_ = 0;     // the window hides the focus cue
    bool IsCurrentWindow() const;
    // The Tab key on the focused sheet: the tab it moves to, 0 when it does not change tabs.
    std::int32_t TabKeyTarget(bool shift, bool control) const;
    void OnTabKey(bool shift, bool control);
};

// The factory's step for a sheet once registered: the sheet's erase hooks, and transparent labels,
// prompts and group boxes on its tabs (the check boxes and radio buttons there: ButtonsOnSheet).
void SheetRegistered(ThemedWindow& manager, ui::Window& window, ThemedControl* object, std::int32_t control);
// Whether the control lies on one of the sheet's tabs, at any depth.
bool OnSheetTabs(ui::Window& window, std::int32_t control, std::int32_t sheet);
// A tab handed to the factory: its sheet, when themed, takes it.
ThemedControl* TabToSheet(ThemedWindow& manager, ui::Window& window, std::int32_t control);

}  // namespace vk::theming
