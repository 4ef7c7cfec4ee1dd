#include "runtime/win32/ui_list.h"

#include <algorithm>

#include "runtime/win32/ui_internal.h"
#include "runtime/win32/ui_listlayout.h"
#include "runtime/win32/wide.h"

namespace vk::ui {

namespace {

constexpr int kBorderGrip = 3;  // pixels either side of a header border that start a resize
// The floor for a drag with the mouse, so that a column never shrinks until its border can't be
// gripped; SetColumnWidthPx itself accepts 0.
constexpr int kMinColumn = 4;

using win::SelectIn;

// An off-screen bitmap of the target's kind, selected into a DC of its own; the members go in reverse
// order (bitmap deselected, then deleted, then the DC), so every paint path releases what it made.
struct MemoryCanvas {
    win::UniqueDC dc;
    win::UniqueBitmap bmp;
    SelectIn selected;
    // The bitmap is made from the target, not from the new DC, which starts with a monochrome
    // bitmap and would give a monochrome one. Sizes are raised to 1 because a zero size also
    // yields a monochrome bitmap.
    MemoryCanvas(HDC target, int w, int h)
        : dc(CreateCompatibleDC(target)),
          bmp(CreateCompatibleBitmap(target, std::max(w, 1), std::max(h, 1))),
          selected(bmp ? dc.Get() : nullptr, bmp.Get()) {}
    // False when the DC, the bitmap or the selection failed; WM_PAINT then draws straight to the
    // window.
    bool Ok() const { return dc && bmp && selected; }
};

// A title without its sort marker; `order` 1 ascending, 2 descending, 0 none.
std::string StripSortMarker(const std::string& t, int& order) {
    order = 0;
    const std::size_t n = t.size();
    // Bracketed titles are tested before the single '<' below, or "<Name>" would count as
    // descending and lose its bracket. "<+Name>" gives order 1 and "Name"; "<Name>" comes back
    // whole with order 0.
    if (n >= 2 && t.front() == '<' && t.back() == '>') {
        if (n >= 3 && (t[1] == '+' || t[1] == '-')) {
            order = t[1] == '+' ? 1 : 2;
            return t.substr(2, n - 3);
        }
        return t;
    }
    if (n >= 1 && t[0] == '>') return order = 1, t.substr(1);
    if (n >= 1 && t[0] == '<') return order = 2, t.substr(1);
    // The cast matters where char is signed: without it a byte from 0x80 up is negative and never
    // equals 0xBB.
    if (n >= 1 && static_cast<unsigned char>(t[0]) == 0xBB) return order = 1, t.substr(1);
    if (n >= 1 && static_cast<unsigned char>(t[0]) == 0xAB) return order = 2, t.substr(1);
    // A marker at the end: "Size[+]" gives "Size" and order 1.
    if (n >= 3 && t.compare(n - 3, 3, "[+]") == 0) return order = 1, t.substr(0, n - 3);
    if (n >= 3 && t.compare(n - 3, 3, "[-]") == 0) return order = 2, t.substr(0, n - 3);
    return t;
}

// A small triangle: pointing up for ascending, down for descending; (x, midY) is its left middle.
void DrawSortGlyph(HDC dc, int x, int midY, int size, int order) {
    // With size 10 and midY 20, the ascending triangle has its base at y 22 from x to x + 10, and
    // its tip at (x + 5, 17).
    const int half = size / 2;
    POINT p[3];
    if (order == 1) {
        p[0] = {x, midY + half / 2};
        p[1] = {x + size, midY + half / 2};
        p[2] = {x + half, midY - half / 2 - 1};
    } else {
        p[0] = {x, midY - half / 2};
        p[1] = {x + size, midY - half / 2};
        p[2] = {x + half, midY + half / 2 + 1};
    }
    win::UniqueBrush brush(CreateSolidBrush(RGB(128, 128, 128)));
    win::UniquePen pen(CreatePen(PS_SOLID, 1, RGB(128, 128, 128)));
    // Declared after the brush and pen, so both are deselected before they are deleted.
    SelectIn withBrush(dc, brush.Get()), withPen(dc, pen.Get());
    Polygon(dc, p, 3);
}

// Letters other than 'R' and 'C' align left.
UINT AlignFlag(char a) {
    return a == 'R' ? DT_RIGHT : a == 'C' ? DT_CENTER : DT_LEFT;
}

}  // namespace

ListControl::ListControl(ListHost& host, int control, ListFormat format, int baseX, int baseY)
    : host_(host), control_(control), format_(std::move(format)), baseX_(baseX), baseY_(baseY) {
    // Reads the member, since the parameter has been moved from. From here on the pixel widths are
    // the ones in use: a resize changes them and leaves the format's own widths alone.
    for (const auto& c : format_.columns) widthPx_.push_back(DuToPxX(c.width));
}

ListControl::~ListControl() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, 0, 0);
        DestroyWindow(hwnd_);
    }
}

bool ListControl::RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ListControl::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.cbWndExtra = sizeof(LONG_PTR);  // the object, where subclassers do not reach
    wc.lpszClassName = kListClass;
    return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool ListControl::Create(HWND parent, const RECT& r, HFONT font, bool hscroll) {
    font_ = font;
    TEXTMETRICA tm{};
    {
        win::WindowDC dc(parent);
        SelectIn s(dc.Get(), font);
        GetTextMetricsA(dc.Get(), &tm);
    }
    lineHeight_ = tm.tmHeight + 2;
    headerHeight_ = HeaderLines() * (tm.tmHeight + 4) + 1;
    DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS;
    if (hscroll) style |= WS_HSCROLL;
    hwnd_ = CreateWindowExW(0, kListClass, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_)),
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 100, 1, 0, 0};
    SetScrollInfo(hwnd_, SB_VERT, &si, FALSE);
    if (hscroll) {
        SCROLLINFO hi{sizeof(hi), SIF_RANGE | SIF_POS | SIF_PAGE, 0, MaxSideScroll(format_), 1, 0, 0};
        SetScrollInfo(hwnd_, SB_HORZ, &hi, FALSE);
    }
    return true;
}

// One line without groups. A group needs a line for its title and one for each line of its
// columns: with four columns, the second marked lastOnLine, that is 1 + 2 = 3. The tallest group
// decides.
int ListControl::HeaderLines() const {
    int lines = 1;
    for (const auto& g : format_.groups) {
        int inGroup = 1;
        // Stops before the group's last column, which ends the line anyway; counting its mark
        // would add an empty line.
        for (int i = g.first; i < g.first + g.count - 1; ++i)
            if (format_.columns[static_cast<std::size_t>(i)].lastOnLine) ++inGroup;
        lines = std::max(lines, 1 + inGroup);
    }
    return lines;
}

// Replaces the whole page and stores the text as displayed, with each column's picture applied. A
// short row is filled with blanks and surplus cells are dropped, so every stored row has exactly
// one cell per column; Cell and Paint index the rows relying on that.
void ListControl::SetRows(std::vector<std::vector<std::string>> rows) {
    rows_.clear();
    rows_.reserve(rows.size());
    for (auto& raw : rows) {
        std::vector<std::string> shown;
        shown.reserve(format_.columns.size());
        for (std::size_t c = 0; c < format_.columns.size(); ++c)
            shown.push_back(c < raw.size() ? ApplyPicture(raw[c], format_.columns[c].picture)
                                           : std::string());
        rows_.push_back(std::move(shown));
    }
    // The selection keeps its row number where it can: row 8 becomes 5 when five rows arrive, and
    // 0 when none do. No event is raised for this.
    if (selected_ > RowCount()) selected_ = RowCount();
    Invalidate();
}

// Row and column both count from 1. The result is the text after its picture, not the raw value;
// blank when out of range.
std::string ListControl::Cell(int row, int column) const {
    if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount()) return {};
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

int ListControl::VisibleRows() const {
    if (!hwnd_ || lineHeight_ <= 0) return 1;
    RECT r;
    GetClientRect(hwnd_, &r);
    // Counts whole rows: a client height of 200 less a header of 21 leaves 179, which holds 9 rows
    // of 18. At least 1, even in a window too low for a row.
    return std::max(1, static_cast<int>(r.bottom - r.top - headerHeight_) / lineHeight_);
}

void ListControl::Select(int row) {
    // Row 0 clears the selection. No event is raised here, so a selection made by the program
    // stays silent; the key and mouse handlers post theirs after calling this.
    selected_ = std::clamp(row, 0, RowCount());
    Invalidate();
}

void ListControl::ShowVScroll(bool show) {
    if (show == vscroll_) return;
    vscroll_ = show;
    if (hwnd_) ShowScrollBar(hwnd_, SB_VERT, show);
    Invalidate();
}

void ListControl::SetThumb(int position) {
    // Moves the thumb without an event; EVENT_ScrollDrag comes from the user's own drag.
    thumb_ = std::clamp(position, 0, 100);
    if (hwnd_) SetScrollPos(hwnd_, SB_VERT, thumb_, TRUE);
}

void ListControl::SetHeaderHeight(int px) {
    // A height of 0 removes the header: nothing is painted there and BorderAt finds no border to
    // drag.
    headerHeight_ = std::max(px, 0);
    Invalidate();
}

void ListControl::SetLineHeight(int px) {
    // At least 1, since row positions are found by dividing by this height.
    lineHeight_ = std::max(px, 1);
    Invalidate();
}

void ListControl::SetHScrollPos(int columns) {
    hscroll_ = std::clamp(columns, 0, MaxSideScroll(format_));
    if (hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_HSCROLL))
        SetScrollPos(hwnd_, SB_HORZ, hscroll_, TRUE);
    Invalidate();
}

void ListControl::SetColor(COLORREF c) {
    color_ = c;
    Invalidate();
}

int ListControl::ColumnWidthPx(int index) const {
    if (index < 0 || index >= ColumnCount()) return 0;
    return widthPx_[static_cast<std::size_t>(index)];
}

void ListControl::SetColumnWidthPx(int index, int px) {
    if (index < 0 || index >= ColumnCount()) return;
    widthPx_[static_cast<std::size_t>(index)] = std::max(px, 0);
    Invalidate();
}

int ListControl::GroupWidthPx(int group) const {
    return GroupWidth(format_, widthPx_, group);
}

// Computed afresh at each call from the widths, side scroll and client width, so there is no
// stored layout to keep in step. Without a window the client width is taken as 0.
std::vector<ColumnSpan> ListControl::Spans() const {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    return LayColumns(format_, widthPx_, hscroll_, r.right);
}

void ListControl::Invalidate() {
    // FALSE skips the erase: Paint fills the whole client area, and erasing first would flicker.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// With a header of 21 and rows of 18, y 57 gives 36 / 18 + 1 = row 3. The header and the space
// below the last row give 0.
int ListControl::RowAt(int y) const {
    if (y < headerHeight_ || lineHeight_ <= 0) return 0;
    const int row = (y - headerHeight_) / lineHeight_ + 1;
    return row <= RowCount() ? row : 0;
}

// Index of the column whose right border lies under the point, or -1. The border is the column's
// last pixel: with a right end of 100 it is at 99 and answers from 96 to 102. Where two ranges
// overlap, the lower index wins.
int ListControl::BorderAt(int x, int y) const {
    if (y < 0 || y >= headerHeight_) return -1;
    const std::vector<ColumnSpan> spans = Spans();
    for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
        if (!spans[static_cast<std::size_t>(i)].shown ||
            !format_.columns[static_cast<std::size_t>(i)].resizable)
            continue;
        const int right = spans[static_cast<std::size_t>(i)].right - 1;
        if (x >= right - kBorderGrip && x <= right + kBorderGrip) return i;
    }
    return -1;
}

// Calls the host directly, within the message being handled. Callers therefore change the list's
// state first, so that the host finds the new selection or thumb position already in place.
void ListControl::Post(int event, int thumb, int key, int mouseRow) {
    host_.OnListEvent(control_, event, thumb, key, mouseRow);
}

bool ListControl::Armed(int key) const {
    return std::find(armed_.begin(), armed_.end(), key) != armed_.end();
}

void ListControl::KeyDown(WPARAM key) {
    switch (key) {
        case VK_UP:
            if (selected_ > 1) {
                Select(selected_ - 1);
                Post(EVENT_NewSelection);
            } else {
                Post(EVENT_ScrollUp);
            }
            break;
        case VK_DOWN:
            if (selected_ >= 1 && selected_ < RowCount()) {
                Select(selected_ + 1);
                Post(EVENT_NewSelection);
            } else if (selected_ == 0 && RowCount() > 0) {
                Select(1);
                Post(EVENT_NewSelection);
            } else {
                Post(EVENT_ScrollDown);
            }
            break;
        case VK_PRIOR:
            Post(EVENT_PageUp);
            break;
        case VK_NEXT:
            Post(EVENT_PageDown);
            break;
        case VK_HOME:  // with or without Ctrl: the page holds no rows beyond the ends
            Post(EVENT_ScrollTop);
            break;
        case VK_END:
            Post(EVENT_ScrollBottom);
            break;
        case VK_LEFT:
            if (!(GetWindowLongW(hwnd_, GWL_STYLE) & WS_HSCROLL)) SetHScrollPos(hscroll_ - 1);
            break;
        case VK_RIGHT:
            if (!(GetWindowLongW(hwnd_, GWL_STYLE) & WS_HSCROLL)) SetHScrollPos(hscroll_ + 1);
            break;
        default:
            break;
    }
}

LRESULT CALLBACK ListControl::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<ListControl*>(cs->lpCreateParams)->hwnd_ = h;
    }
    auto* self = reinterpret_cast<ListControl*>(GetWindowLongPtrW(h, 0));
    if (!self) return DefWindowProcW(h, m, w, l);
    return self->Handle(m, w, l);
}

LRESULT ListControl::Handle(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_NCDESTROY: {
            // Destroyed with its window: the object must not destroy it again. The state goes at
            // WM_NCDESTROY, not WM_DESTROY, which a themed object may swallow.
            HWND h = hwnd_;
            hwnd_ = nullptr;
            SetWindowLongPtrW(h, 0, 0);
            return DefWindowProcW(h, m, w, l);
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT r;
            GetClientRect(hwnd_, &r);
            MemoryCanvas canvas(dc, r.right, r.bottom);
            if (canvas.Ok()) {
                Paint(canvas.dc.Get(), r);
                BitBlt(dc, 0, 0, r.right, r.bottom, canvas.dc.Get(), 0, 0, SRCCOPY);
            } else {
                Paint(dc, r);
            }
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_SIZE:
            Invalidate();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate();
            if (m == WM_SETFOCUS) Post(EVENT_Selected);
            return 0;
        case WM_ENABLE:
            Invalidate();
            return 0;
        case WM_KEYDOWN:
            KeyDown(w);
            return 0;
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(w);
            const int notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
            for (int i = 0; i < notches; ++i) Post(delta > 0 ? EVENT_ScrollUp : EVENT_ScrollDown);
            return 0;
        }
        case WM_VSCROLL:
            switch (LOWORD(w)) {
                case SB_LINEUP:
                    Post(EVENT_ScrollUp);
                    break;
                case SB_LINEDOWN:
                    Post(EVENT_ScrollDown);
                    break;
                case SB_PAGEUP:
                    Post(EVENT_PageUp);
                    break;
                case SB_PAGEDOWN:
                    Post(EVENT_PageDown);
                    break;
                case SB_TOP:
                    Post(EVENT_ScrollTop);
                    break;
                case SB_BOTTOM:
                    Post(EVENT_ScrollBottom);
                    break;
                case SB_THUMBTRACK:
                    SetScrollPos(hwnd_, SB_VERT, HIWORD(w), TRUE);
                    break;
                case SB_THUMBPOSITION:
                    thumb_ = std::clamp(static_cast<int>(HIWORD(w)), 0, 100);
                    SetScrollPos(hwnd_, SB_VERT, thumb_, TRUE);
                    Post(EVENT_ScrollDrag, thumb_);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_HSCROLL:
            switch (LOWORD(w)) {
                case SB_LINELEFT:
                case SB_PAGELEFT:
                    SetHScrollPos(hscroll_ - 1);
                    break;
                case SB_LINERIGHT:
                case SB_PAGERIGHT:
                    SetHScrollPos(hscroll_ + 1);
                    break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK:
                    SetHScrollPos(HIWORD(w));
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(hwnd_, &p);
                if (sizing_ >= 0 || BorderAt(p.x, p.y) >= 0) {
                    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd_);
            const int x = static_cast<short>(LOWORD(l)), y = static_cast<short>(HIWORD(l));
            const int border = BorderAt(x, y);
            if (border >= 0) {
                sizing_ = border;
                sizingStartX_ = x;
                sizingStartW_ = ColumnWidthPx(border);
                SetCapture(hwnd_);
                return 0;
            }
            const int row = RowAt(y);
            if (row > 0 && row != selected_) {
                Select(row);
                Post(EVENT_NewSelection);
            }
            return 0;
        }
        case WM_MOUSEMOVE:
            if (sizing_ >= 0) {
                const int x = static_cast<short>(LOWORD(l));
                SetColumnWidthPx(sizing_, std::max(kMinColumn, sizingStartW_ + x - sizingStartX_));
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (sizing_ >= 0) {
                sizing_ = -1;
                if (m == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            const int row = RowAt(static_cast<short>(HIWORD(l)));
            if (Armed(KEY_MouseLeft2)) Post(EVENT_AlertKey, 0, KEY_MouseLeft2, row);
            return 0;
        }
        case WM_RBUTTONDOWN: {
            SetFocus(hwnd_);
            const int row = RowAt(static_cast<short>(HIWORD(l)));
            if (Armed(KEY_MouseRight)) Post(EVENT_AlertKey, 0, KEY_MouseRight, row);
            return 0;
        }
        case WM_RBUTTONUP:
            return 0;  // no context menu of the system's own
        case WM_CONTEXTMENU:
            if (l == -1 && Armed(KEY_AppsKey)) Post(EVENT_AlertKey, 0, KEY_AppsKey, selected_);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd_, m, w, l);
}

void ListControl::PaintHeader(HDC dc, const RECT& client, const std::vector<ColumnSpan>& spans) {
    RECT band{0, 0, client.right, headerHeight_};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    if (headerHeight_ <= 0) return;
    const int lines = HeaderLines();
    const int lineH = headerHeight_ / lines;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SelectIn f(dc, font_);
    int end = 0;  // right end of the header items drawn
    bool first = true;
    for (int i = 0; i < ColumnCount(); ++i) {
        const ColumnSpan& s = spans[static_cast<std::size_t>(i)];
        if (!s.shown) continue;
        const ListColumn& c = format_.columns[static_cast<std::size_t>(i)];
        RECT r{first ? s.left - 1 : s.left, 0, s.right, headerHeight_};
        first = false;
        end = std::max(end, static_cast<int>(r.right));
        if (c.group) {
            const ListGroup& g = format_.groups[static_cast<std::size_t>(c.group - 1)];
            int lastLine = 0;
            for (int j = g.first; j < g.first + g.count - 1; ++j)
                if (format_.columns[static_cast<std::size_t>(j)].lastOnLine) ++lastLine;
            r.top = lineH * (1 + s.line);
            r.bottom = s.line == lastLine ? headerHeight_ : r.top + lineH;
            bool groupStart = true;  // the group's title goes over its first shown column
            for (int j = g.first; j < i; ++j)
                if (spans[static_cast<std::size_t>(j)].shown) groupStart = false;
            if (groupStart) {
                RECT gr{r.left, 0, r.right, lineH};
                for (int j = i; j < g.first + g.count; ++j)
                    if (spans[static_cast<std::size_t>(j)].shown)
                        gr.right =
                            std::max(gr.right, static_cast<LONG>(spans[static_cast<std::size_t>(j)].right));
                DrawEdge(dc, &gr, EDGE_RAISED, BF_RECT | BF_SOFT);
                RECT tr = gr;
                InflateRect(&tr, -2, -1);
                DrawUtf8(dc, g.title, &tr,
                         DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
        }
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
        int order = 0;
        const std::string title = StripSortMarker(c.title, order);
        RECT tr = r;
        InflateRect(&tr, -3, -1);
        const int off = DuToPxX(c.titleOffset);
        if (c.titleAlign == 'R')
            tr.right -= off;
        else
            tr.left += off;
        if (order > 0 && !title.empty()) {  // a marker alone shows nothing
            const int size = std::max(lineH - 8, 5);
            DrawSortGlyph(dc, tr.right - size, (r.top + r.bottom) / 2, size, order);
            tr.right -= size + 2;
        }
        DrawUtf8(dc, title, &tr,
                 AlignFlag(c.titleAlign) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (end < client.right) {
        RECT rest{end, 0, client.right, headerHeight_};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
}

void ListControl::Paint(HDC dc, const RECT& client) {
    const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    const bool focused = GetFocus() == hwnd_;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    const std::vector<ColumnSpan> spans = Spans();
    PaintHeader(dc, client, spans);
    SelectIn f(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    // In colour schemes where the light 3D colour equals the window background the grid would
    // vanish, so the button colour is used.
    win::UniquePen gridPen(CreatePen(PS_SOLID, 1,
                                     GetSysColor(COLOR_3DLIGHT) == GetSysColor(COLOR_WINDOW)
                                         ? GetSysColor(COLOR_BTNFACE)
                                         : GetSysColor(COLOR_3DLIGHT)));
    // CLR_INVALID means no colour of the list's own. With one set, the bar keeps the normal window
    // text colour, as the highlight's text colour is matched to the system bar.
    const COLORREF barColor = color_ != CLR_INVALID ? color_ : GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF barText =
        color_ != CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_HIGHLIGHTTEXT);
    win::UniqueBrush bar(CreateSolidBrush(barColor));
    for (int row = 1; row <= RowCount(); ++row) {
        const int top = headerHeight_ + (row - 1) * lineHeight_;
        // Stops at the first row wholly below the window. A row cut off by the bottom edge is
        // still drawn, though VisibleRows doesn't count it.
        if (top >= client.bottom) break;
        RECT rr{0, top, client.right, top + lineHeight_};
        const bool sel = row == selected_;
        if (sel) FillRect(dc, &rr, bar.Get());
        // Disabled comes first, so the selected row's text is grey too.
        SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : sel    ? barText
                                  : GetSysColor(COLOR_WINDOWTEXT));
        for (int i = 0; i < ColumnCount(); ++i) {
            const ColumnSpan& s = spans[static_cast<std::size_t>(i)];
            if (!s.shown || s.line > 0) continue;  // rows show the first line of a group
            const ListColumn& c = format_.columns[static_cast<std::size_t>(i)];
            // Leaves the column's last pixel free for the grid line.
            RECT cr{s.left, top, s.right - (c.rightBorder ? 1 : 0), top + lineHeight_};
            RECT tr = cr;
            // The extra pixel keeps text off the column's edge. A centred column ignores the
            // indent.
            const int indent = DuToPxX(c.indent) + 1;
            if (c.align == 'R')
                tr.right -= indent;
            else if (c.align == 'L')
                tr.left += indent;
            const std::string& t = rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(i)];
            const std::wstring wt = win::Wide(t);  // UTF-8: a name outside the ANSI code page shows as it is
            DrawTextW(dc, wt.c_str(), static_cast<int>(wt.size()), &tr,
                      AlignFlag(c.align) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        if (sel && focused) DrawFocusRect(dc, &rr);
    }
    {
        // Drawn after the rows, so the lines cross the selection bar and go on below the last row
        // to the bottom. The block deselects the pen before gridPen deletes it.
        SelectIn p(dc, gridPen.Get());
        for (int i = 0; i < ColumnCount(); ++i) {
            const ColumnSpan& s = spans[static_cast<std::size_t>(i)];
            if (!s.shown || s.line > 0 || !format_.columns[static_cast<std::size_t>(i)].rightBorder) continue;
            // The same pixel that BorderAt takes as the border, so the grip lies in line with the
            // grid.
            const int x = s.right - 1;
            MoveToEx(dc, x, headerHeight_, nullptr);
            LineTo(dc, x, client.bottom);
        }
    }
}

}  // namespace vk::ui
