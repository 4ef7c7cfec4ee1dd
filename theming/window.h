// The themed-window manager: one per application window. When visual styles are in force it walks
// the window's controls, makes one themed object per control that has a themed class (the factory
// table in factory.cpp), keeps them in its lists, and subclasses the window's client area so that
// sheets can keep their tabs out of the background erase and paint their pane under the controls.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "theming/control.h"

namespace vk::ui {
class Window;
}

namespace vk::theming {

class ThemeEngine;

inline constexpr char kWindowProp[] = "XPT:WClassAddr";

struct ControlRecord {
    ThemedControl* PCLASS = nullptr;  // empty in the exclusion and inclusion lists
    std::int32_t NFEQ = 0;            // control number; a type code in EXCLUDETYPEQ
    std::uint8_t AUTOCLEANUP = 0;
    std::uint8_t BTYPE = 0;
};

// What a sheet gives the window's background erase (the sheet class implements it).
class SheetEraseHooks {
  public:
    virtual void ClipTabStrip(HDC dc) = 0;
    virtual void DrawPaneOnParent(HDC dc) = 0;

  protected:
    ~SheetEraseHooks() = default;
};

// One row of the factory: which object a control of a type gets.
struct FactoryRow {
    int type;            // runtime control type code
    int dropDown;        // -1 any; 0 without a drop-down part; 1 with one
    std::uint8_t btype;  // the type the object is registered under
    // Makes the object (not yet initialised); null = the control gets none. May set the control's
    // properties first, as the spin box's row does.
    ThemedControl* (*make)(ThemedWindow& manager, ui::Window& window, std::int32_t control);
    // Runs after the object is registered (a sheet collects what lies on its tabs); may be null.
    void (*registered)(ThemedWindow& manager, ui::Window& window, ThemedControl* object,
                       std::int32_t control);
};
std::span<const FactoryRow> FactoryTable();

class ThemedWindow : public ObjectKeeper {
  public:
    std::vector<ControlRecord> CONTROLSQ;
    std::vector<ControlRecord> EXCLUDEQ;
    std::vector<ControlRecord> EXCLUDETYPEQ;
    std::vector<ControlRecord> SHEETQ;
    std::vector<ControlRecord> INCLUDEQ;
    ::HWND HWND = nullptr;
    WNDPROC WNDPROCADDR = nullptr;
    std::uint8_t BSETWNDCOLOR = 0;
    std::uint8_t BSETAPPFRAMECOLOR = 0;
    std::uint8_t COLORSTYLE = 0;
    std::uint8_t FORCEBUFFER = 0;
    std::int32_t NDEFAULTLINEHEIGHT = 0;
    std::int32_t NDEFAULTDROPLINEHEIGHT = 0;
    std::uint8_t LAYOUT = 0;
    ThemeEngine* PGLOBAL = nullptr;
    HBRUSH HBKGBRUSH = nullptr;
    // Ours: the runtime window managed, the class brush SetAppFrameColor replaced (given back at
    // close), the include-negative flag of the attach, and whether visual styles went off while
    // the window was open (the objects are gone, the subclass only listens for their return).
    ui::Window* UIWINDOW = nullptr;
    HBRUSH HPREVBRUSH = nullptr;
    std::uint8_t INCLUDENEGATIVE = 0;
    std::uint8_t DORMANT = 0;

    ThemedWindow() = default;
    ~ThemedWindow();  // closes what is still open
    ThemedWindow(const ThemedWindow&) = delete;
    ThemedWindow& operator=(const ThemedWindow&) = delete;

    void OpenThemedWindow();
    void AttachWindow(ui::Window& window, ThemeEngine* engine, std::uint8_t includeNegative);
    void AddControl(std::int32_t control, std::uint8_t autoCleanup, std::uint8_t isEip);
    void RegisterControl(ThemedControl* object, std::int32_t control, std::uint8_t type);
    ThemedControl* FindControl(std::int32_t control) const;
    void SetAppFrameColor();
    void CloseThemedWindow();
    static LRESULT CALLBACK WindowSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // True while attached: the client area carries the manager's procedure.
    bool Attached() const { return WNDPROCADDR != nullptr; }
    // An object that destroyed itself with its control leaves the lists.
    void Forget(ThemedControl* object) override;

  private:
    void Subclass(::HWND hwnd);
    void DetachObjects();
    static bool InList(const std::vector<ControlRecord>& list, std::int32_t value);
};

}  // namespace vk::theming
