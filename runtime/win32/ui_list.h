// The page-loaded list: a window of our own class that paints a plain header and the rows the
// program hands it, keeps one highlighted row and reports moves past its rows as events.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "runtime/win32/ui_listformat.h"
#include "runtime/win32/ui_listlayout.h"

namespace vk::ui {

class ListHost {
  public:
    // An event of the list: scrolling past its rows, thumb drag, new selection, armed key.
    virtual void OnListEvent(int control, int event, int thumb, int key, int mouseRow) = 0;

  protected:
    ~ListHost() = default;
};

class ListControl {
  public:
    ListControl(ListHost& host, int control, ListFormat format, int baseX, int baseY);
    ~ListControl();
    ListControl(const ListControl&) = delete;
    ListControl& operator=(const ListControl&) = delete;

    static bool RegisterClass(HINSTANCE instance);
    [[nodiscard]] bool Create(HWND parent, const RECT& r, HFONT font, bool hscroll);
    HWND Hwnd() const { return hwnd_; }

    void SetRows(std::vector<std::vector<std::string>> rows);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    std::string Cell(int row, int column) const;  // 1-based, as shown
    int VisibleRows() const;
    void Select(int row);
    int Selection() const { return selected_; }
    void ShowVScroll(bool show);
    bool VScrollShown() const { return vscroll_; }
    void SetThumb(int position);
    int Thumb() const { return thumb_; }
    void ArmKeys(std::vector<int> keys) { armed_ = std::move(keys); }

    int HeaderHeight() const { return headerHeight_; }
    void SetHeaderHeight(int px);
    int LineHeight() const { return lineHeight_; }
    void SetLineHeight(int px);
    int HScrollPos() const { return hscroll_; }
    void SetHScrollPos(int columns);
    void SetColor(COLORREF c);  // CLR_INVALID = the system highlight colour
    COLORREF Color() const { return color_; }
    void SetFlat(bool flat) { flat_ = flat; }
    bool Flat() const { return flat_; }

    const ListFormat& Format() const { return format_; }
    int ColumnCount() const { return static_cast<int>(format_.columns.size()); }
    int ColumnWidthPx(int index) const;  // 0-based
    void SetColumnWidthPx(int index, int px);
    int GroupWidthPx(int group) const;  // 1-based group number
    int DuToPxX(int du) const { return MulDiv(du, baseX_, 4); }

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT, WPARAM, LPARAM);
    void Paint(HDC dc, const RECT& client);
    void PaintHeader(HDC dc, const RECT& client, const std::vector<ColumnSpan>& spans);
    std::vector<ColumnSpan> Spans() const;  // where the columns stand now
    int RowAt(int y) const;                 // 1-based, 0 = none
    int BorderAt(int x, int y) const;       // index of the column whose right border is under (x, y), -1
    int HeaderLines() const;
    void Post(int event, int thumb = 0, int key = 0, int mouseRow = 0);
    bool Armed(int key) const;
    void KeyDown(WPARAM key);
    void Invalidate();

    ListHost& host_;
    int control_;
    ListFormat format_;
    std::vector<int> widthPx_;
    int baseX_, baseY_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;                        // not owned
    std::vector<std::vector<std::string>> rows_;  // as shown
    int selected_ = 0;
    bool vscroll_ = true;
    int thumb_ = 0;
    std::vector<int> armed_;
    int headerHeight_ = 0;
    int lineHeight_ = 0;
    int hscroll_ = 0;
    COLORREF color_ = CLR_INVALID;
    bool flat_ = false;
    int sizing_ = -1;  // column being resized with the mouse
    int sizingStartX_ = 0, sizingStartW_ = 0;
};

}  // namespace vk::ui
