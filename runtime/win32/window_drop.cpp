// Drop combos: an entry, a drop button lying over the entry's right end (a child window of the
// entry) and a drop-down list (a popup list box owned by the frame, shown under the entry). Each
// of the three is a window of its own with a number of its own (SubControlNumber), which a themed
// drop combo subclasses: the button answers CB_SHOWDROPDOWN and CB_GETDROPPEDSTATE, and paints a
// plain drop button only in its own WM_PAINT, so that a themed image drawn beneath it stays when
// that paint is validated without painting.
#include <windows.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "runtime/win32/ui_internal.h"
#include "runtime/win32/wide.h"

namespace vk::ui {

namespace {

int RowCount(HWND list) {
    const LRESULT n = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    return n > 0 ? static_cast<int>(n) : 0;
}

// The row under a point of the list's client area, or -1.
int RowAt(HWND list, LPARAM clientPoint) {
    RECT client{};
    GetClientRect(list, &client);
    const POINT p{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    if (!PtInRect(&client, p)) return -1;
    const LRESULT r = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    if (HIWORD(r)) return -1;  // outside every row
    const int row = LOWORD(r);
    return row < RowCount(list) ? row : -1;
}

bool IsButtonPress(UINT m) {
    switch (m) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Window::Impl::IsDropCombo(const Ctl& c) {
    return c.def &&
           (c.def->kind == Kind::DropCombo || (c.def->kind == Kind::Combo && (c.def->flags & F_DROPDOWN)));
}

bool Window::Impl::Dropped(const Ctl& c) {
    return c.dropList && IsWindowVisible(c.dropList);
}

// The button at the right end of the entry's client area, as wide as the client area is high
// plus two pixels (a themed drop button is drawn two pixels narrower than its window); the
// entry's text stops at its left edge.
void Window::Impl::LayoutDropButton(Ctl& c) {
    if (!c.hwnd || !c.dropButton) return;
    RECT client{};
    GetClientRect(c.hwnd, &client);
    const int bw = std::min<int>(client.right, client.bottom + 2);
    SetWindowPos(c.dropButton, nullptr, client.right - bw, 0, bw, client.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(c.hwnd, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, bw));
    InvalidateRect(c.hwnd, nullptr, TRUE);
}

bool Window::Impl::CreateDropParts(Ctl& c) {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    const int buttonId = SubControlNumber(c.number, kSubButton);
    c.dropButton = CreateWindowExW(0, kDropButtonClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, c.hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttonId)), inst, this);
    if (!c.dropButton) return false;
    // The list never takes the activation or the focus: the entry keeps it while the list is open.
    c.dropList = CreateWindowExW(WS_EX_TOOLWINDOW, L"LISTBOX", L"",
                                 WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0,
                                 0, c.w, DuY(20), frame, nullptr, inst, nullptr);
    if (!c.dropList) return false;
    SendMessageW(c.dropList, WM_SETFONT, SendMessageW(c.hwnd, WM_GETFONT, 0, 0), FALSE);
    SetWindowSubclass(c.dropList, &DropListProc, static_cast<UINT_PTR>(c.number),
                      reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(c.hwnd, &DropEntryProc, static_cast<UINT_PTR>(c.number),
                      reinterpret_cast<DWORD_PTR>(this));
    LayoutDropButton(c);
    return true;
}

// Under the entry, as wide as it is, as many rows as fit in about 60 dialog units with the entry
// (at least one); above the entry when the screen has no room below.
void Window::Impl::PlaceDropDown(Ctl& c) {
    if (!c.hwnd || !c.dropList) return;
    RECT r{};
    GetWindowRect(c.hwnd, &r);
    const int rowH = std::max(1, static_cast<int>(SendMessageW(c.dropList, LB_GETITEMHEIGHT, 0, 0)));
    const int room = std::max<int>(DuY(60) - (r.bottom - r.top) - 2, rowH);
    const int rows = std::clamp(RowCount(c.dropList), 1, std::max(1, room / rowH));
    const int h = rows * rowH + 2;
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    int y = r.bottom;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi) && y + h > mi.rcWork.bottom &&
        r.top - h >= mi.rcWork.top)
        y = r.top - h;
    SetWindowPos(c.dropList, HWND_TOP, r.left, y, r.right - r.left, h, SWP_NOACTIVATE);
}

void Window::Impl::ShowDropDown(Ctl& c, bool open) {
    if (!c.dropList || open == Dropped(c)) return;
    if (!open) {
        if (GetCapture() == c.dropList) ReleaseCapture();
        ShowWindow(c.dropList, SW_HIDE);
        return;
    }
    if (!c.hwnd || !IsWindowEnabled(c.hwnd) || !IsWindowVisible(c.hwnd)) return;
    if (GetFocus() != c.hwnd) SetFocus(c.hwnd);
    if (GetFocus() != c.hwnd) return;  // the focus could not come: nothing would close the list
    PlaceDropDown(c);
    SendMessageW(c.dropList, LB_SETCURSEL, static_cast<WPARAM>(c.comboRow), 0);
    ShowWindow(c.dropList, SW_SHOWNA);
}

void Window::Impl::ChooseComboRow(Ctl& c, int row, bool byUser) {
    if (!c.hwnd || !c.dropList) return;
    const int count = RowCount(c.dropList);
    if (row < -1 || row >= count || (byUser && row < 0)) return;
    std::wstring text;
    if (row >= 0) {
        const LRESULT len = SendMessageW(c.dropList, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
        text.assign(len > 0 ? static_cast<std::size_t>(len) + 1 : 0, L'\0');
        if (len > 0) {
            const LRESULT got = SendMessageW(c.dropList, LB_GETTEXT, static_cast<WPARAM>(row),
                                             reinterpret_cast<LPARAM>(text.data()));
            text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
    }
    const bool changed = row != c.comboRow;
    {
        BeneathGuard beneath(*this, c);
        SetWindowTextW(c.hwnd, text.c_str());  // the list holds its rows as the entry shows them
    }
    if (GetFocus() == c.hwnd) SendMessageW(c.hwnd, EM_SETSEL, 0, -1);
    c.comboRow = row;  // after the text: its change notice looks the text up among the rows
    SendMessageW(c.dropList, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    if (byUser && changed) Queue(EVENT_NewSelection, c.number, true);
}

void Window::Impl::SetComboRows(Ctl& c, const std::vector<std::vector<std::string>>& rows) {
    if (!c.dropList) return;
    SendMessageW(c.dropList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(c.dropList, LB_RESETCONTENT, 0, 0);
    for (const auto& row : rows)
        SendMessageW(c.dropList, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(win::Wide(row.empty() ? std::string() : row.front()).c_str()));
    SendMessageW(c.dropList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(c.dropList, nullptr, TRUE);
    // As a combo box's list emptied: no row chosen and the entry blank.
    c.comboRow = -1;
    ChooseComboRow(c, -1, false);
    if (Dropped(c)) PlaceDropDown(c);
}

void Window::Impl::CloseDropDownsOnPress(const MSG& msg) {
    if (!IsButtonPress(msg.message)) return;
    for (Ctl& c : ctls)
        if (c.dropList && msg.hwnd != c.dropList && msg.hwnd != c.dropButton && Dropped(c))
            ShowDropDown(c, false);
}

// The drop button: a plain drop button in the classic look; a press toggles the list from its real
// state, and CB_SHOWDROPDOWN and CB_GETDROPPEDSTATE ask the same of it as of a Win32 combo box.
LRESULT CALLBACK Window::Impl::DropButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(h, 0));
    const int id = GetDlgCtrlID(h);
    Ctl* c = self && id < 0 ? self->Find((-id - 1) / 2) : nullptr;
    if (!c || c->dropButton != h) return DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_ERASEBKGND:
            return 1;  // nothing beneath is covered: the class has no brush either
        case WM_PAINT: {
            // The button's first column shows the entry's background: a themed drop button is
            // drawn from the second column on, and the themed image takes the first from the screen.
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT r{};
            GetClientRect(h, &r);
            const bool enabled = c->hwnd && IsWindowEnabled(c->hwnd);
            const bool readOnly = c->hwnd && (GetWindowLongW(c->hwnd, GWL_STYLE) & ES_READONLY);
            HWND parent = c->hwnd ? GetParent(c->hwnd) : nullptr;
            auto brush = reinterpret_cast<HBRUSH>(
                parent ? SendMessageW(parent, enabled && !readOnly ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c->hwnd))
                       : 0);
            RECT edge{r.left, r.top, std::min(r.left + 1, r.right), r.bottom};
            FillRect(dc, &edge, brush ? brush : GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
            r.left = edge.right;
            DrawFrameControl(dc, &r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE));
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (c->hwnd && IsWindowEnabled(c->hwnd)) {
                const bool open = !Dropped(*c);
                if (GetFocus() != c->hwnd) SetFocus(c->hwnd);
                self->ShowDropDown(*c, open);
            }
            return 0;
        case CB_SHOWDROPDOWN:
            self->ShowDropDown(*c, w != 0);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return Dropped(*c) ? 1 : 0;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

// The entry: the keys of a combo box (F4 and Alt+Down or Alt+Up toggle the list, Up and Down
// choose the row before or after, Enter chooses the highlighted row of the open list, Escape
// closes it), the list closed when the focus leaves, the button kept at the right end.
LRESULT CALLBACK Window::Impl::DropEntryProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Impl*>(ref);
    if (m == WM_NCDESTROY) {
        RemoveWindowSubclass(h, &DropEntryProc, id);
        if (Ctl* c = self->Find(static_cast<int>(id)); c && c->hwnd == h && c->dropList) {
            DestroyWindow(c->dropList);
            c->dropList = nullptr;
            c->dropButton = nullptr;
        }
        return DefSubclassProc(h, m, w, l);
    }
    Ctl* c = self->Find(static_cast<int>(id));
    if (!c || c->hwnd != h) return DefSubclassProc(h, m, w, l);
    const bool dropped = Dropped(*c);
    switch (m) {
        case CB_SHOWDROPDOWN:
            self->ShowDropDown(*c, w != 0);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return dropped ? 1 : 0;
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(h, m, w, l);
            const auto* msg = reinterpret_cast<const MSG*>(l);
            if (dropped && msg && msg->message == WM_KEYDOWN &&
                (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
                code |= DLGC_WANTMESSAGE;  // the open list takes them: a dialog manager must not
            return code;
        }
        case WM_KEYDOWN:
            switch (w) {
                case VK_F4:
                    self->ShowDropDown(*c, !dropped);
                    return 0;
                case VK_UP:
                case VK_DOWN: {
                    const int count = RowCount(c->dropList);
                    if (count == 0) return 0;
                    const LRESULT lit = SendMessageW(c->dropList, LB_GETCURSEL, 0, 0);
                    const int from = dropped && lit != LB_ERR ? static_cast<int>(lit) : c->comboRow;
                    const int to = from < 0 ? 0 : std::clamp(from + (w == VK_DOWN ? 1 : -1), 0, count - 1);
                    self->ChooseComboRow(*c, to, true);
                    return 0;
                }
                case VK_RETURN:
                    if (!dropped) break;
                    if (const LRESULT lit = SendMessageW(c->dropList, LB_GETCURSEL, 0, 0); lit != LB_ERR)
                        self->ChooseComboRow(*c, static_cast<int>(lit), true);
                    self->ShowDropDown(*c, false);
                    return 0;
                case VK_ESCAPE:
                    if (!dropped) break;
                    self->ShowDropDown(*c, false);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (w == '\r' || w == 0x1B) return 0;  // handled as keys; a single-line entry takes neither
            break;
        case WM_SYSKEYDOWN:
            if (w == VK_DOWN || w == VK_UP) {
                self->ShowDropDown(*c, !dropped);
                return 0;
            }
            break;
        case WM_MOUSEWHEEL:
            if (dropped) return SendMessageW(c->dropList, m, w, l);
            break;
        case WM_KILLFOCUS:
            self->ShowDropDown(*c, false);
            break;
        case WM_ENABLE:
        case WM_SHOWWINDOW:
            if (!w) self->ShowDropDown(*c, false);
            if (c->dropButton) InvalidateRect(c->dropButton, nullptr, FALSE);
            break;
        case WM_SIZE:
        case WM_SETFONT: {
            const LRESULT r = DefSubclassProc(h, m, w, l);
            self->LayoutDropButton(*c);
            return r;
        }
        default:
            break;
    }
    return DefSubclassProc(h, m, w, l);
}

// The drop-down list: the row under the pointer is highlighted, a release on a row chooses it and
// closes the list; it is never activated, so the entry keeps the focus.
LRESULT CALLBACK Window::Impl::DropListProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Impl*>(ref);
    if (m == WM_NCDESTROY) {
        RemoveWindowSubclass(h, &DropListProc, id);
        if (Ctl* c = self->Find(static_cast<int>(id)); c && c->dropList == h) c->dropList = nullptr;
        return DefSubclassProc(h, m, w, l);
    }
    Ctl* c = self->Find(static_cast<int>(id));
    if (!c || c->dropList != h) return DefSubclassProc(h, m, w, l);
    switch (m) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const int row = RowAt(h, l);
            if (row >= 0 && SendMessageW(h, LB_GETCURSEL, 0, 0) != row)
                SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
            return 0;
        }
        case WM_LBUTTONUP: {
            const int row = RowAt(h, l);
            if (row < 0) return 0;
            self->ChooseComboRow(*c, row, true);
            self->ShowDropDown(*c, false);
            return 0;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return 0;
        default:
            break;
    }
    return DefSubclassProc(h, m, w, l);
}

}  // namespace vk::ui
