// The window runtime: windows opened from layouts, an Accept-style event loop yielding
// (event, control) pairs, properties by number, controls bound to program values.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/layout.h"

namespace vk::ui {

// Event numbers. NewSelection and TabChanging carry the runtime's own numbers; the rest are ours.
enum Event : int {
    EVENT_None = 0,
    EVENT_Accepted = 1,  // button pressed, entry accepted
    EVENT_NewSelection = 2,
    EVENT_ScrollUp = 3,  // list: line up past the first row held
    EVENT_ScrollDown = 4,
    EVENT_PageUp = 5,
    EVENT_PageDown = 6,
    EVENT_ScrollTop = 7,
    EVENT_ScrollBottom = 8,
    EVENT_ScrollDrag = 9,  // list: thumb dragged; Window::ThumbDragPosition() 0-100
    EVENT_AlertKey = 10,   // an armed key arrived; Window::LastKey(), Window::MouseRow()
    EVENT_Selected = 11,   // control got the focus
    EVENT_TabChanging = 21,
    EVENT_OpenWindow = 0x201,
    EVENT_GainFocus = 0x202,
    EVENT_Sized = 0x203,
    EVENT_Timer = 0x204,
    EVENT_Rejected = 0x205,  // input rejected by a control
    EVENT_CloseWindow = 0x206,
    EVENT_User = 0x400,  // EVENT_User + n: posted by a procedure to itself
};

// Keys that can be armed on a list and then arrive as EVENT_AlertKey.
enum Key : int { KEY_None = 0, KEY_MouseLeft2 = 1, KEY_MouseRight = 2, KEY_AppsKey = 3 };

// Property numbers read and written by the program and the theming layer.
enum class Prop : int {
    Type = 31745,
    Text = 31744,
    Parent = 31239,
    Handle = 31894,
    ClientHandle = 31915,
    Visible = 31911,
    Enabled = 31912,
    ReadOnly = 31867,
    Transparent = 31880,
    Flat = 31252,
    Background = 31994,
    HScroll = 31847,  // has a horizontal scroll bar (the list header reads it so)
    VScroll = 31883,  // has a vertical scroll bar
    Justify = 31750,
    JustifyOffset = 31752,
    JustifyMode = 31756,
    Layout = 31322,
    Layout2 = 31308,
    Pixels = 31774,
    Width = 31748,
    Height = 31749,
    HeaderHeight = 31235,
    LineHeight = 31997,
    HScrollPos = 31931,
    Selected = 31887,  // selected tab of a sheet (1-based)
    Sheet1 = 31913,
    Sheet2 = 31970,
    Sheet3 = 31971,
    TabHidden = 31845,
    TabDisabled = 31839,
    Icon = 31848,
    Drop = 31840,
    DropListControl = 31250,
    DropButtonControl = 31251,
    Appearance = 31833,  // kept for the theming layer, which sets it to 0
    ListColor = 31785,
    // Per-column properties of a list take the column index: 32258 .. 32333
    // (docs/list-format.md). Sizes follow the window's pixel mode (Pixels).
    ColumnFirst = 32258,
    ColRightBorder = 32258,
    ColTitle = 32259,
    ColWidth = 32260,
    ColResizable = 32261,
    ColFixed2 = 32262,
    ColPicture = 32263,
    ColLastOnLine = 32264,
    ColAlign = 32265,  // data alignment: L, C or R
    ColCount = 32266,  // of the list; no index
    ColIndent = 32267,
    ColGroup = 32269,
    ColTitleLeftOffset = 32281,
    ColTitleRight = 32282,
    ColTitleRightOffset = 32283,
    ColTitleCenter = 32284,
    ColGroupTitle = 32323,
    ColGroupWidth = 32324,
    ColFixed = 32326,
    ColGroupColumns = 32333,
    ColumnLast = 32333,
    TimerInterval = 0x7F01,
    StatusText = 0x7F02,  // index = zone number (1-based)
    AcceptAll = 0x7F03,
    Xpos = 0x7F04,
    Ypos = 0x7F05,
    VScrollPos = 0x7F06,  // list thumb position 0-100
    TextColor = 0x7F07,   // a control's text colour (COLORREF); set blank, the layout's colour again
};

struct FontInfo {
    std::string face;
    int size = 0;  // points
    COLORREF color = 0;
    int style = 0;  // weight (100 thin, 400 regular, 700 bold, ...) plus 0x1000 italic, 0x2000 underline,
                    // 0x4000 strike-out
    int charset = 0;
};

// Sent to a sheet's window (wParam and lParam 0) after the runtime has changed the shown tab.
inline constexpr unsigned kSheetTabShownMessage = 0xC1D3;

class Window;

// The window whose event loop is running (innermost), or nullptr.
Window* CurrentWindow();

// Tests only: called by Accept whenever the window's queue and the Win32 message queue are both
// empty, so a scripted scenario can act (post events, press buttons) without sleeping.
void SetIdleHook(std::function<void(Window&)> hook);

class Window {
  public:
    // Opens the window from its layout: frame, client area holding the controls, status bar. The
    // frame is owned by (and modal over) the current window, if any. nullptr on failure.
    // `beforeShown`, when given, runs once every control exists and before the window is shown and
    // painted: what changes the look (the theming layer) is in place for the first frame, which is
    // then painted once instead of plain first and again.
    static std::unique_ptr<Window> Open(const WindowDef& def,
                                        const std::function<void(Window&)>& beforeShown = {});
    virtual ~Window();  // destroys what is left of the window

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The event loop. Returns true with Event()/Field() set to the next pair; false once the window
    // has closed (after EVENT_CloseWindow has been handed out). EVENT_OpenWindow comes first.
    bool Accept();
    int Event() const;
    int Field() const;  // control number; 0 for window events

    void Post(int event, int control = 0);
    // Asks the window to close: EVENT_CloseWindow arrives, then Accept returns false.
    void Close();

    // Binding of a control to a program value: entries, text lines, multi-line text. Display copies
    // the value into the control; an accepted entry copies what was typed back into the value
    // (cut at `capacity`).
    void Bind(int control, std::string* value, std::size_t capacity);
    void Display(int control = 0);  // 0 = all controls; skipped while accepting all
    void Update(int control = 0);   // control text -> bound value

    void Select(int control, int tab = 0);  // focus; for a sheet, optionally choose a tab
    void Enable(int control);
    void Disable(int control);
    void Hide(int control);
    void Unhide(int control);
    void SetText(int control, std::string_view text);  // also the caption of buttons and labels
    std::string Text(int control) const;
    // False when a label's text needs more room than the label has (its end is not shown).
    bool TextWhole(int control) const;
    void SetImage(int control, int iconResource);
    // Progress bars: the value 0-100 (also reachable as SetText/SetProp(Prop::Text) with digits).
    void SetProgress(int control, int value);
    void SetCaption(std::string_view caption);
    std::string Caption() const;
    void SetStatus(int zone, std::string_view text);
    std::string Status(int zone) const;
    void SetTimer(int hundredths);
    int Timer() const;
    void WaitCursor(bool on);
    // Paints now whatever of the window and its controls waits to be painted (long work in the
    // program's own thread shows its latest texts this way).
    void Repaint();

    // Properties by number; a control number with no control answers blank.
    std::string Prop(int control, ui::Prop p, int index = 0) const;
    int PropInt(int control, ui::Prop p, int index = 0) const;  // blank -> 0
    void SetProp(int control, ui::Prop p, std::string_view value, int index = 0);
    FontInfo Font(int control) const;

    HWND Handle() const;        // the frame
    HWND ClientHandle() const;  // the client area holding the controls
    HWND ControlHandle(int control) const;
    int ControlCount() const;
    const WindowDef& Def() const;

    // The list (kind List): a page of rows handed in by the program, raw values per column
    // (dates and times as numbers in decimal); the list applies each column's picture.
    void ListSetRows(int control, std::vector<std::vector<std::string>> rows);
    int ListVisibleRows(int control) const;                        // rows it can show, at least 1
    void ListSelect(int control, int row);                         // 1-based; 0 = none
    int ListSelection(int control) const;                          // 1-based; 0 = none
    std::string ListCell(int control, int row, int column) const;  // 1-based, as shown
    void ListShowVScroll(int control, bool show);
    void ListSetThumb(int control, int position);  // 0-100
    void ListArmKeys(int control, std::vector<int> keys);
    int ThumbDragPosition() const;  // with EVENT_ScrollDrag
    int LastKey() const;            // with EVENT_AlertKey; KEY_None otherwise
    void ForgetKey();
    int MouseRow() const;  // row under the mouse when the last key arrived; 0 = none

    // Screenshot of the frame into a PNG file (tests and look artefacts). False on failure.
    [[nodiscard]] bool SaveScreenshot(const std::string& path) const;

    struct Impl;  // the runtime's own state of the window (runtime/win32/ui_internal.h)

  protected:
    Window();
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk::ui
