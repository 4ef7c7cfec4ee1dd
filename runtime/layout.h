// Window layouts: plain data tables (see resources/), one row per control in control order; a
// control's number is its 1-based place in the table.
#pragma once
#include <cstdint>
#include <span>

namespace vk::ui {

// Runtime control type codes, as the theming layer reads them (property TYPE).
enum class Kind : int {
    String = 1,     // text string (label)
    StringAlt = 2,  // text string, second form
    Button = 3,
    Image = 4,
    Progress = 5,
    Entry = 8,
    Prompt = 10,
    OptionGroup = 11,
    Check = 12,
    Group = 13,
    List = 14,
    Combo = 15,
    Spin = 16,
    Text = 17,  // multi-line text box
    Radio = 21,
    Toolbar = 26,
    DropList = 33,
    DropCombo = 34,
    Sheet = 37,
    Tab = 38,
};

enum Flag : std::uint32_t {
    F_HIDDEN = 1u << 0,
    F_DISABLED = 1u << 1,
    F_READONLY = 1u << 2,
    F_BOLD = 1u << 3,
    F_COLOR = 1u << 4,       // text colour given in `color`
    F_BUTTONFACE = 1u << 5,  // button-face background (read-only entries)
    F_TRANSPARENT = 1u << 6,
    F_FLAT = 1u << 7,
    F_WIZARD = 1u << 8,   // sheet: draw no tab row
    F_NATURAL = 1u << 9,  // labels and images: take the natural size, ignore w/h
    F_CENTER = 1u << 10,
    F_RIGHT = 1u << 11,
    F_VSCROLL = 1u << 12,
    F_HSCROLL = 1u << 13,
    F_DEFAULT = 1u << 14,  // default push button
    // Sheets: F_HSCROLL puts a scroll arrow at each end of the tab row, F_ARROWSRIGHT both arrows at
    // its right end, F_TABSONLY shows the tab row without a body.
    F_ARROWSRIGHT = 1u << 15,
    F_TABSONLY = 1u << 16,
    F_THREESTATE = 1u << 17,  // check box: checked, unchecked and indeterminate (value 2)
    F_DROPDOWN = 1u << 18,    // combo box: its list drops down (without it the list is always shown)
    // Label: its text wraps over the lines it needs, the label growing up and down from the middle of
    // its layout rectangle to at most three times the layout's height.
    F_GROWLINES = 1u << 19,
};

struct ControlDef {
    Kind kind;
    const char* name;  // "?LOC:DESTINATIONFOLDER"
    const char* text;  // caption, label text; "" for none
    int x, y, w, h;    // dialog units; w/h ignored with F_NATURAL
    std::uint32_t flags = 0;
    const char* tip = nullptr;      // tool tip; '\n' separates lines
    int icon = 0;                   // resource id of an image or a button's image
    int parent = 0;                 // control number of the tab (or sheet) it lies on; 0 = the window
    const char* picture = nullptr;  // display picture of an entry ("s255")
    const char* format = nullptr;   // list format string
    std::uint32_t color = 0;        // COLORREF with F_COLOR
    // Font style as the font query answers it: the weight (100 thin, 400 regular, 700 bold, or any
    // other weight) plus 0x1000 italic, 0x2000 underline, 0x4000 strike-out. 0 = regular, or bold
    // with F_BOLD.
    int fontStyle = 0;
    // Spin box: the range its arrows and the Up/Down keys step the value through; both 0 = any
    // whole number.
    int low = 0, high = 0;
};

inline constexpr int kFontItalic = 0x1000;
inline constexpr int kFontUnderline = 0x2000;
inline constexpr int kFontStrikeOut = 0x4000;
inline constexpr int kFontWeightMask = 0x0FFF;

struct WindowDef {
    const char* caption;
    int w, h;  // dialog units
    const char* font = "MS Sans Serif";
    int fontSize = 8;  // points
    int icon = 0;      // resource id
    std::span<const ControlDef> controls;
    std::span<const int> statusZones = {};  // widths in pixels of each zone; -1 = rest; empty = no bar
    int timer = 0;                          // hundredths of a second; 0 = none
};

}  // namespace vk::ui
