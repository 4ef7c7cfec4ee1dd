// Windows opened from layouts: the frame, the client area holding the controls, the status bar,
// the event queue and the Accept loop.
#include "runtime/win32/window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "runtime/win32/ui_internal.h"
#include "runtime/win32/wide.h"

namespace vk::ui {

namespace {

LRESULT CALLBACK ToolbarProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
            if (HWND parent = GetParent(h)) return SendMessageW(parent, m, w, l);
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

bool RegisterClasses() {
    static bool done = false;
    if (done) return true;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Window::Impl::FrameProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.cbWndExtra = sizeof(LONG_PTR);  // the object, where subclassers do not reach
    wc.lpszClassName = kFrameClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = &Window::Impl::ClientProc;
    wc.lpszClassName = kClientClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // A toolbar: a container whose controls are its child windows; what they send their parent
    // goes on to the client area, so their events reach the window as other controls' do.
    wc.lpfnWndProc = &ToolbarProc;
    wc.cbWndExtra = 0;
    wc.lpszClassName = kToolbarClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // A drop combo's button: no brush, so that what is painted beneath it shows where it paints
    // nothing.
    wc.lpfnWndProc = &Window::Impl::DropButtonProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kDropButtonClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    if (!ListControl::RegisterClass(inst)) return false;
    done = true;
    return true;
}

std::function<void(Window&)>& IdleHook() {
    // A local static is built at first use, so the hook can be set before or after any other
    // static object is initialised.
    static std::function<void(Window&)> hook;
    return hook;
}

}  // namespace

// Works as a stack: the last entry is the current window. The pointers do not own anything, so
// Teardown must take a window out before its Impl goes.
std::vector<Window::Impl*>& OpenWindows() {
    static std::vector<Window::Impl*> open;
    return open;
}

// Strips trailing spaces and NUL characters only; tabs, line breaks and leading spaces stay. A
// text of nothing but padding becomes empty.
std::string TrimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

std::string WindowText(HWND h) {
    if (!h) return {};
    const int n = GetWindowTextLengthW(h);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(h, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(got, 0)));
    return win::Utf8(s);
}

std::string CutCharacters(std::string_view text, std::size_t capacity) {
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < capacity) {
        ++at;  // past the lead byte, then past its continuation bytes
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++count;
    }
    return std::string(text.substr(0, at));
}

// Tool tips take "\r\n" as a line break once they have a maximum width.
std::string TipText(const char* tip) {
    std::string out;
    for (const char* p = tip; *p; ++p) {
        if (*p == '\n')
            out += "\r\n";
        else
            out += *p;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

Window* CurrentWindow() {
    auto& open = OpenWindows();
    return open.empty() ? nullptr : open.back()->self;
}

void SetIdleHook(std::function<void(Window&)> hook) {
    IdleHook() = std::move(hook);
}

Window::Impl* Window::Impl::FromHwnd(HWND h) {
    return reinterpret_cast<Impl*>(GetWindowLongPtrW(h, 0));
}

// The frame and the client area are created with the Impl as creation parameter; WM_NCCREATE stores
// it in the window's extra bytes, and every later message finds it there.
Window::Impl* Window::Impl::Attach(HWND h, UINT m, LPARAM l) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    return FromHwnd(h);
}

// Control numbers start at 1, so number n is at index n - 1. Zero and out-of-range numbers give
// null, which callers rely on for "no parent" and for ids that belong to no control.
Ctl* Window::Impl::Find(int control) {
    if (control < 1 || control > static_cast<int>(ctls.size())) return nullptr;
    return &ctls[static_cast<std::size_t>(control - 1)];
}

const Ctl* Window::Impl::Find(int control) const {
    return const_cast<Impl*>(this)->Find(control);
}

// Once the close event has been handed out, or the loop has ended, new events are dropped, so the
// close event stays the last one the program sees. With coalesce an equal event anywhere in the
// queue is enough: ten size changes before the next Accept arrive as one.
void Window::Impl::Queue(int event, int control, bool coalesce) {
    if (ended || closeHandedOut) return;
    if (coalesce) {
        for (const auto& e : queue)
            if (e.first == event && e.second == control) return;
    }
    queue.emplace_back(event, control);
}

// A horizontal dialog unit is a quarter of baseX and a vertical one an eighth of baseY: with baseX
// 6, 50 units are 75 pixels. MulDiv rounds to the nearest, so a trip there and back may not return
// the same number: 10 pixels become 7 units, and those become 11 pixels.
int Window::Impl::DuX(int du) const {
    return MulDiv(du, baseX, 4);
}
int Window::Impl::DuY(int du) const {
    return MulDiv(du, baseY, 8);
}
int Window::Impl::PxToDuX(int px) const {
    // MulDiv answers -1 for a zero divisor, which would pass for a size; 0 is returned instead
    // while the base is not known.
    return baseX ? MulDiv(px, 4, baseX) : 0;
}
int Window::Impl::PxToDuY(int px) const {
    return baseY ? MulDiv(px, 8, baseY) : 0;
}

// Derives what should be seen from the hidden flags of the control and of everything it stands in.
// A tab counts as visible only while its sheet is visible and has it selected, so controls on the
// other tabs drop out through their parent.
bool Window::Impl::EffectiveVisible(const Ctl& c) const {
    if (c.hidden) return false;
    if (c.def->kind == Kind::Tab) {
        // As with parents below, the sheet must have a lower number than its tab; the number falls
        // at each step, so the recursion ends.
        const Ctl* sheet = c.sheet < c.number ? Find(c.sheet) : nullptr;
        return !c.tabHidden && sheet && EffectiveVisible(*sheet) && sheet->selectedTab == c.number;
    }
    // Parents come before their controls in a layout; anything else is ignored, so no cycle.
    const Ctl* parent = c.def->parent < c.number ? Find(c.def->parent) : nullptr;
    return !parent || EffectiveVisible(*parent);
}

void Window::Impl::ApplyVisibility() {
    for (auto& c : ctls) {
        if (!c.hwnd || c.def->kind == Kind::Tab) continue;
        const bool show = EffectiveVisible(c);
        const bool now = (GetWindowLongW(c.hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
        if (show != now) ShowWindow(c.hwnd, show ? SW_SHOWNA : SW_HIDE);
    }
}

// Returns a 0-based index or -1. Callers add 1 to get a tab position, which turns "not found" into
// 0, a position that TabItemIndex and SelectTab reject.
int Window::Impl::TabIndexOf(const Ctl& sheet, int tabControl) const {
    for (std::size_t i = 0; i < sheet.tabs.size(); ++i)
        if (sheet.tabs[i] == tabControl) return static_cast<int>(i);
    return -1;
}

// Positions count all the tabs of a sheet from 1, items only the ones not hidden from 0. With the
// second of three tabs hidden, position 3 is item 1 and position 2 has no item, so -1.
int Window::Impl::TabItemIndex(const Ctl& sheet, int tabPosition) const {
    if (tabPosition < 1 || tabPosition > static_cast<int>(sheet.tabs.size())) return -1;
    int item = 0;
    for (int t = 0; t < tabPosition; ++t) {
        const Ctl* tab = Find(sheet.tabs[static_cast<std::size_t>(t)]);
        const bool shown = tab && !tab->tabHidden;
        if (t == tabPosition - 1) return shown ? item : -1;
        if (shown) ++item;
    }
    return -1;
}

// The reverse of TabItemIndex: with the second of three tabs hidden, item 1 is position 3. Returns
// 0 when no such item exists.
int Window::Impl::TabPositionOfItem(const Ctl& sheet, int item) const {
    if (item < 0) return 0;
    for (std::size_t t = 0; t < sheet.tabs.size(); ++t) {
        const Ctl* tab = Find(sheet.tabs[t]);
        // The count goes down only for shown tabs, because the tests before it stop the expression
        // first.
        if (tab && !tab->tabHidden && item-- == 0) return static_cast<int>(t) + 1;
    }
    return 0;
}

void Window::Impl::RebuildTabItems(Ctl& sheet) {
    if (!sheet.hwnd) return;
    SendMessageW(sheet.hwnd, TCM_DELETEALLITEMS, 0, 0);
    int item = 0;
    for (int t : sheet.tabs) {
        Ctl* tab = Find(t);
        if (!tab || tab->tabHidden) continue;
        std::wstring text = win::Wide(tab->text);
        TCITEMW ti{};
        ti.mask = TCIF_TEXT;
        ti.pszText = text.data();
        SendMessageW(sheet.hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(item++), reinterpret_cast<LPARAM>(&ti));
    }
    const int selected = TabItemIndex(sheet, TabIndexOf(sheet, sheet.selectedTab) + 1);
    SendMessageW(sheet.hwnd, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
    InvalidateRect(sheet.hwnd, nullptr, TRUE);
}

void Window::Impl::SelectTab(Ctl& sheet, int tabPosition) {
    if (tabPosition < 1 || tabPosition > static_cast<int>(sheet.tabs.size())) return;
    sheet.selectedTab = sheet.tabs[static_cast<std::size_t>(tabPosition - 1)];
    if (sheet.hwnd)
        SendMessageW(sheet.hwnd, TCM_SETCURSEL, static_cast<WPARAM>(TabItemIndex(sheet, tabPosition)), 0);
    ApplyVisibility();
    if (sheet.hwnd) {
        InvalidateRect(sheet.hwnd, nullptr, TRUE);
        SendMessageW(sheet.hwnd, kTabShownMessage, 0, 0);  // a themed sheet repaints its tabs
    }
}

void Window::Impl::UpdateBound(Ctl& c) {
    if (!c.bound || !c.hwnd) return;
    std::string t = WindowText(c.hwnd);
    if (c.capacity) t = CutCharacters(t, c.capacity);
    *c.bound = std::move(t);
}

void Window::Impl::DisplayBound(Ctl& c) {
    if (!c.bound || !c.hwnd) return;
    std::string t = TrimRight(*c.bound);
    if (c.def->kind == Kind::Check || c.def->kind == Kind::Radio) {  // the value is the state
        const int v = std::atoi(t.c_str());
        const bool mixed = v == 2 && c.def->kind == Kind::Check && (c.def->flags & F_THREESTATE);
        SendMessageW(c.hwnd, BM_SETCHECK, mixed ? BST_INDETERMINATE : v ? BST_CHECKED : BST_UNCHECKED, 0);
        return;
    }
    if (c.def->picture && *c.def->picture) t = ApplyPicture(t, c.def->picture);
    if (c.def->kind == Kind::Text) {
        // A multi-line box shows "\n" line breaks as lines.
        std::string out;
        for (char ch : t) {
            if (ch == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
            out += ch;
        }
        t = std::move(out);
    }
    if (WindowText(c.hwnd) != t) {
        BeneathGuard beneath(*this, c);
        SetWindowUtf8(c.hwnd, t);
        if (c.natural) FitNatural(c);
        FitLines(c);
    }
    if (IsEditKind(c.def->kind)) SendMessageW(c.hwnd, EM_SETMODIFY, FALSE, 0);
}

// A null source window means screen coordinates, and the rectangle is converted as its two corner
// points. Without a window the result is empty, which UnionRect ignores when RepaintBeneath joins
// two of them.
RECT Window::Impl::RectInClient(const Ctl& c) const {
    RECT r{0, 0, 0, 0};
    if (!c.hwnd || !client || !GetWindowRect(c.hwnd, &r)) return RECT{0, 0, 0, 0};
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The rectangle `before` is in client coordinates. Joining it with the present one covers both the
// place the control has left and the one it now takes, so old text does not remain after a move or
// a shorter text.
void Window::Impl::RepaintBeneath(const Ctl& c, const RECT& before) {
    if (!c.transparent || !c.hwnd || !client) return;
    RECT now = RectInClient(c), both{};
    UnionRect(&both, &before, &now);
    // The client area has no WS_CLIPCHILDREN: its erase reaches beneath the control, and the
    // control itself paints again afterwards.
    RedrawWindow(client, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Window::Impl::AcceptEntry(Ctl& c) {
    UpdateBound(c);
    SendMessageW(c.hwnd, EM_SETMODIFY, FALSE, 0);
    Queue(EVENT_Accepted, c.number);
}

// Keeps the details of an event beside the queue, which carries only an event and a control
// number. They hold the latest values, not one set per queued event. Scroll and key events are
// queued one by one because each counts as a step; selection events are merged.
void Window::Impl::OnListEvent(int control, int event, int thumb, int key, int mouseRow) {
    if (event == EVENT_ScrollDrag) thumbDrag = thumb;
    if (event == EVENT_AlertKey) {
        lastKey = key;
        this->mouseRow = mouseRow;
    }
    Queue(event, control, event == EVENT_NewSelection || event == EVENT_Selected);
}

// Climbs from the given window, as the focus or a colour request may belong to a window inside a
// control, such as a combo box's entry.
Ctl* Window::Impl::CtlFromHwnd(HWND h) {
    for (HWND w = h; w && w != client && w != frame; w = GetParent(w)) {
        const int id = GetDlgCtrlID(w);
        Ctl* c = Find(id);
        // The number alone is not enough: an inner window's id may happen to equal the number of
        // another control, so the handle must match too.
        if (c && c->hwnd == w) return c;
    }
    return nullptr;
}

void Window::Impl::DrawComboRow(const DRAWITEMSTRUCT& di) {
    HDC dc = di.hDC;
    const bool selected = (di.itemState & ODS_SELECTED) != 0;
    const bool disabled = (di.itemState & ODS_DISABLED) != 0 || !IsWindowEnabled(di.hwndItem);
    const int back = disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    FillRect(dc, &di.rcItem, GetSysColorBrush(back));
    if (di.itemID != static_cast<UINT>(-1)) {
        const LRESULT len = SendMessageW(di.hwndItem, CB_GETLBTEXTLEN, di.itemID, 0);
        std::wstring text(len > 0 ? static_cast<std::size_t>(len) + 1 : 0, L'\0');
        if (len > 0) {
            const LRESULT got =
                SendMessageW(di.hwndItem, CB_GETLBTEXT, di.itemID, reinterpret_cast<LPARAM>(text.data()));
            text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        }
        RECT r = di.rcItem;
        r.left += 2;
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColor = SetTextColor(dc, GetSysColor(disabled   ? COLOR_GRAYTEXT
                                                               : selected ? COLOR_HIGHLIGHTTEXT
                                                                          : COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
    }
    if ((di.itemState & ODS_FOCUS) && !(di.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &di.rcItem);
}

// A plain combo box drops down only when its layout flag says so; the other two kinds always do.
bool Window::Impl::HasDropDown(const Ctl& c) {
    const Kind k = c.def->kind;
    return k == Kind::DropList || k == Kind::DropCombo || (k == Kind::Combo && (c.def->flags & F_DROPDOWN));
}

HWND Window::Impl::DropDownList(const Ctl& c) {
    if (!c.hwnd || !HasDropDown(c)) return nullptr;
    if (IsDropCombo(c)) return c.dropList;
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the structure's size is filled in first. A drop combo is not a
    // system combo box and answers with its own list before this point.
    info.cbSize = sizeof(info);
    return GetComboBoxInfo(c.hwnd, &info) ? info.hwndList : nullptr;
}

// Keys that a dialog manager would turn into IDOK/IDCANCEL commands, which would look like
// presses of controls 1 and 2 here.
bool Window::Impl::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) {
        CloseDropDownsOnPress(msg);
        return false;
    }
    if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) return false;
    if (msg.hwnd != frame && !IsChild(frame, msg.hwnd)) return false;
    Ctl* c = CtlFromHwnd(msg.hwnd);
    // An open drop-down list takes both keys itself: Enter chooses its row, Escape closes it.
    if (c && IsComboKind(c->def->kind) && SendMessageW(c->hwnd, CB_GETDROPPEDSTATE, 0, 0)) return false;
    if (msg.wParam == VK_ESCAPE) return !(c && c->def->kind == Kind::List);
    if (c && c->def->kind == Kind::Text) return false;  // a new line in the box
    if (c && c->def->kind == Kind::List) return false;
    if (c && IsEditKind(c->def->kind)) {
        AcceptEntry(*c);
        return true;
    }
    if (c && c->def->kind == Kind::Button) {
        if (IsWindowEnabled(c->hwnd)) Queue(EVENT_Accepted, c->number);
        return true;
    }
    for (auto& d : ctls) {
        if (d.def->kind == Kind::Button && (d.def->flags & F_DEFAULT) && d.hwnd && IsWindowEnabled(d.hwnd) &&
            IsWindowVisible(d.hwnd)) {
            Queue(EVENT_Accepted, d.number);
            break;
        }
    }
    return true;
}

// Can run more than once or after a failed Build: each step copes with windows that were never
// made or are already gone. The order matters, as the windows must be destroyed before the
// brushes, fonts and icons they draw with.
void Window::Impl::Teardown() {
    // An entry losing the focus as it is destroyed would accept its text into a program value
    // that may already be gone.
    for (auto& c : ctls) c.bound = nullptr;
    if (frame) {
        KillTimer(frame, kWindowTimer);
        // The owner is enabled while the frame still exists. A disabled window cannot be
        // activated, so destroying the frame first would let Windows activate some other window
        // instead.
        if (owner && ownerDisabled) EnableWindow(owner, TRUE);
        DestroyWindow(frame);  // the controls go with it; what they drew with is released below
        if (owner) SetActiveWindow(owner);
    }
    // With the frame null, an Accept that finds the queue empty ends instead of waiting for
    // messages.
    frame = client = status = tooltip = owner = nullptr;
    for (auto& c : ctls) {
        c.hwnd = c.dropButton = c.dropList = nullptr;
        c.brush.Reset();
        c.ownFont.Reset();
        c.list.reset();
    }
    windowBrush.Reset();
    font.Reset();
    bold.Reset();
    icon.Reset();
    smallIcon.Reset();
    auto& open = OpenWindows();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// ---------------------------------------------------------------------------------------------
// Window procedures. Until WM_NCCREATE has stored the Impl pointer they only forward to the
// default procedure.

LRESULT CALLBACK Window::Impl::FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Impl* self = Attach(h, m, l);
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_SIZE: {
            int statusH = 0;
            if (self->status) {
                SendMessageW(self->status, WM_SIZE, 0, 0);
                RECT sr;
                GetWindowRect(self->status, &sr);
                statusH = sr.bottom - sr.top;
            }
            if (self->client)
                MoveWindow(self->client, 0, 0, LOWORD(l), std::max(0, HIWORD(l) - statusH), TRUE);
            if (self->ready) self->Queue(EVENT_Sized, 0, true);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(w) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(h, f)) self->lastFocus = f;
            } else {
                if (self->ready) self->Queue(EVENT_GainFocus, 0, true);
                if (self->lastFocus && IsWindow(self->lastFocus) && IsChild(h, self->lastFocus))
                    SetFocus(self->lastFocus);
            }
            return 0;
        case WM_CLOSE:
            self->window->Close();
            return 0;
        case WM_TIMER:
            if (w == kWindowTimer) {
                self->Queue(EVENT_Timer, 0, true);
                return 0;
            }
            break;
        case WM_SETCURSOR:
            // The client area and the controls ask here too (their default procedure asks the
            // parent first): the wait cursor shows over all of them, whatever part of a control the
            // mouse is over, but the frame's own borders keep their sizing cursors.
            if (self->waitCursor > 0 && (reinterpret_cast<HWND>(w) != h || LOWORD(l) == HTCLIENT)) {
                SetCursor(LoadCursor(nullptr, IDC_WAIT));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK Window::Impl::ClientProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Impl* self = Attach(h, m, l);
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
        case WM_COMMAND: {
            Ctl* c = self->Find(LOWORD(w));
            if (!c || !c->hwnd || reinterpret_cast<HWND>(l) != c->hwnd) break;
            const int code = HIWORD(w);
            if (c->def->kind == Kind::Button || c->def->kind == Kind::Check || c->def->kind == Kind::Radio) {
                if (code == BN_CLICKED && IsWindowEnabled(c->hwnd)) {
                    if (c->bound && c->def->kind != Kind::Button) {
                        const LRESULT state = SendMessageW(c->hwnd, BM_GETCHECK, 0, 0);
                        // One character assigned, not a one-character literal: GCC 12 warns falsely
                        // (-Wrestrict) on the latter at -O2 (GCC bug 105329).
                        c->bound->assign(1, state == BST_CHECKED         ? '1'
                                            : state == BST_INDETERMINATE ? '2'
                                                                         : '0');
                    }
                    self->Queue(EVENT_Accepted, c->number);
                }
            } else if (IsDropCombo(*c)) {
                // Its entry: a row of the list is chosen as typed text equals it (any case).
                if (code == EN_CHANGE) {
                    const std::string typed = WindowText(c->hwnd);
                    const LRESULT at = SendMessageW(c->dropList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(win::Wide(typed).c_str()));
                    c->comboRow = at == LB_ERR ? -1 : static_cast<int>(at);
                } else if (code == EN_SETFOCUS) {
                    self->Queue(EVENT_Selected, c->number, true);
                }
            } else if (IsComboKind(c->def->kind)) {
                if (code == CBN_SELCHANGE)
                    self->Queue(EVENT_NewSelection, c->number, true);
                else if (code == CBN_SETFOCUS)
                    self->Queue(EVENT_Selected, c->number, true);
            } else if (IsEditKind(c->def->kind)) {
                if (code == EN_KILLFOCUS && SendMessageW(c->hwnd, EM_GETMODIFY, 0, 0))
                    self->AcceptEntry(*c);
                else if (code == EN_SETFOCUS)
                    self->Queue(EVENT_Selected, c->number, true);
            }
            return 0;
        }
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMHDR*>(l);
            Ctl* c = self->Find(static_cast<int>(nm->idFrom));
            if (!c || c->def->kind != Kind::Sheet || c->hwnd != nm->hwndFrom) break;
            if (nm->code == TCN_SELCHANGING) {
                if (c->wizard) return TRUE;  // its tab row is off: nothing is chosen through it
                self->Queue(EVENT_TabChanging, c->number);
                return FALSE;
            }
            if (nm->code == TCN_SELCHANGE) {
                const int back = self->TabItemIndex(*c, self->TabIndexOf(*c, c->selectedTab) + 1);
                const int pos =
                    self->TabPositionOfItem(*c, static_cast<int>(SendMessageW(c->hwnd, TCM_GETCURSEL, 0, 0)));
                const Ctl* t = self->Find(pos ? c->tabs[static_cast<std::size_t>(pos - 1)] : 0);
                if (c->wizard || !t || t->tabDisabled) {
                    // A disabled tab cannot be chosen: go back to the one shown.
                    SendMessageW(c->hwnd, TCM_SETCURSEL, static_cast<WPARAM>(back), 0);
                    return 0;
                }
                self->SelectTab(*c, pos);
                self->Queue(EVENT_NewSelection, c->number);
                return 0;
            }
            break;
        }
        // Drop lists and combo boxes draw their rows here (they are owner-drawn so that their
        // row height can be set); the heights the combo box proposes are kept.
        case WM_MEASUREITEM:
            if (reinterpret_cast<const MEASUREITEMSTRUCT*>(l)->CtlType == ODT_COMBOBOX) return TRUE;
            break;
        case WM_DRAWITEM: {
            const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            if (di->CtlType != ODT_COMBOBOX) break;
            DrawComboRow(*di);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN: {
            Ctl* c = self->CtlFromHwnd(reinterpret_cast<HWND>(l));
            if (!c) break;
            HDC dc = reinterpret_cast<HDC>(w);
            if (c->hasColor) SetTextColor(dc, c->color);
            if (c->transparent) {
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
            }
            if (c->background != -1) {
                if (!c->brush) c->brush.Reset(CreateSolidBrush(static_cast<COLORREF>(c->background)));
                SetBkColor(dc, static_cast<COLORREF>(c->background));
                return reinterpret_cast<LRESULT>(c->brush.Get());
            }
            if (IsEditKind(c->def->kind) && m == WM_CTLCOLORSTATIC) {
                // Read-only or disabled entries: button face when the layout asks for it, else white.
                const int idx = (c->def->flags & F_BUTTONFACE) ? COLOR_BTNFACE : COLOR_WINDOW;
                SetBkColor(dc, GetSysColor(idx));
                if (!c->hasColor)
                    SetTextColor(dc,
                                 GetSysColor(IsWindowEnabled(c->hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(idx));
            }
            if (c->hasColor) {
                // An entry's text stands on the window colour, a label's on the button face.
                SetBkColor(dc, GetSysColor(m == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(
                    GetSysColorBrush(m == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
            }
            break;
        }
        case WM_ERASEBKGND:
            // The window's own background colour, when one is set; else the class brush.
            if (self->windowBackground != -1) {
                if (!self->windowBrush)
                    self->windowBrush.Reset(CreateSolidBrush(static_cast<COLORREF>(self->windowBackground)));
                RECT r;
                GetClientRect(h, &r);
                FillRect(reinterpret_cast<HDC>(w), &r, self->windowBrush.Get());
                return 1;
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(h, m, w, l);
}

// ---------------------------------------------------------------------------------------------

Window::Window() : impl_(std::make_unique<Impl>()) {
    impl_->window = this;
    impl_->self = this;
}

Window::~Window() {
    if (impl_) impl_->Teardown();
}

std::unique_ptr<Window> Window::Open(const WindowDef& def, const std::function<void(Window&)>& beforeShown) {
    if (!RegisterClasses()) return nullptr;
    std::unique_ptr<Window> win(new Window());
    if (!win->impl_->Build(def, beforeShown)) return nullptr;  // the destructor releases what was made
    return win;
}

bool Window::Accept() {
    Impl& d = *impl_;
    if (d.ended) return false;
    for (;;) {
        if (!d.queue.empty()) {
            auto [e, c] = d.queue.front();
            d.queue.pop_front();
            d.event = e;
            d.field = c;
            if (e == EVENT_CloseWindow) {
                d.closeHandedOut = true;
                d.queue.clear();
            }
            return true;
        }
        if (d.closeHandedOut || !d.frame) {
            d.ended = true;
            d.event = EVENT_None;
            d.field = 0;
            return false;
        }
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Close();
                continue;
            }
            if (d.PreTranslate(msg)) continue;
            if (d.frame && IsDialogMessageW(d.frame, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (IdleHook()) {
            // A copy: the hook may install another one while it runs.
            const std::function<void(Window&)> hook = IdleHook();
            hook(*this);
            if (!d.queue.empty()) continue;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } else {
            WaitMessage();
        }
    }
}

int Window::Event() const {
    return impl_->event;
}
int Window::Field() const {
    return impl_->field;
}

// Equal events are not merged: posting twice delivers twice.
void Window::Post(int event, int control) {
    impl_->Queue(event, control);
}

// Queues the close event once, however often it is called, and behind the events already waiting.
// The frame stays until Teardown, so the controls can still be read while the program handles the
// event.
void Window::Close() {
    Impl& d = *impl_;
    if (d.closeRequested || d.ended) return;
    d.closeRequested = true;
    d.Queue(EVENT_CloseWindow, 0);
}

void Window::Bind(int control, std::string* value, std::size_t capacity) {
    Ctl* c = impl_->Find(control);
    if (!c) return;
    c->bound = value;
    c->capacity = capacity;
    if (c->hwnd && IsEditKind(c->def->kind) && capacity)
        SendMessageW(c->hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(capacity), 0);
    impl_->DisplayBound(*c);
}

void Window::Display(int control) {
    if (control == 0) {
        for (auto& c : impl_->ctls) impl_->DisplayBound(c);
        return;
    }
    if (Ctl* c = impl_->Find(control)) impl_->DisplayBound(*c);
}

void Window::Update(int control) {
    if (control == 0) {
        // Zero means all the entries. Check boxes and radio buttons are left out because their
        // value is stored at the click and their window text is a label.
        for (auto& c : impl_->ctls)
            if (IsEditKind(c.def->kind)) impl_->UpdateBound(c);
        return;
    }
    if (Ctl* c = impl_->Find(control)) impl_->UpdateBound(*c);
}

void Window::Select(int control, int tab) {
    Impl& d = *impl_;
    Ctl* c = d.Find(control);
    if (!c) return;
    if (c->def->kind == Kind::Tab) {
        Ctl* sheet = d.Find(c->sheet);
        if (!sheet) return;
        d.SelectTab(*sheet, d.TabIndexOf(*sheet, c->number) + 1);
        if (sheet->hwnd) SetFocus(sheet->hwnd);
        return;
    }
    if (c->def->kind == Kind::Sheet && tab > 0) d.SelectTab(*c, tab);
    // A control on a tab that is not shown brings its tab forward first.
    const Ctl* onTab = d.Find(c->def->parent);
    while (onTab && onTab->def->kind == Kind::Tab) {
        Ctl* sheet = d.Find(onTab->sheet);
        if (!sheet) break;
        if (sheet->selectedTab != onTab->number) d.SelectTab(*sheet, d.TabIndexOf(*sheet, onTab->number) + 1);
        onTab = d.Find(sheet->def->parent);
    }
    if (c->hwnd && IsWindowVisible(c->hwnd) && IsWindowEnabled(c->hwnd)) {
        SetFocus(c->hwnd);
        if (IsEditKind(c->def->kind)) SendMessageW(c->hwnd, EM_SETSEL, 0, -1);
    }
}

static void SetDisabled(Window::Impl& d, int control, bool disabled) {
    Ctl* c = d.Find(control);
    if (!c) return;
    c->disabled = disabled;
    if (c->def->kind == Kind::Tab) {
        // TCN_SELCHANGE reads this flag to refuse the tab. A tab that is already shown stays
        // shown; the sheet is only redrawn.
        c->tabDisabled = disabled;
        if (const Ctl* sheet = d.Find(c->sheet); sheet && sheet->hwnd)
            InvalidateRect(sheet->hwnd, nullptr, TRUE);
    }
    if (c->hwnd) EnableWindow(c->hwnd, disabled ? FALSE : TRUE);
}

void Window::Enable(int control) {
    SetDisabled(*impl_, control, false);
}

void Window::Disable(int control) {
    SetDisabled(*impl_, control, true);
}

void Window::Hide(int control) {
    Ctl* c = impl_->Find(control);
    if (!c) return;
    BeneathGuard beneath(*impl_, *c);
    // Only the control's own wish is recorded. ApplyVisibility works out the effect, so the
    // controls inside it vanish as well but keep their own flags.
    c->hidden = true;
    impl_->ApplyVisibility();
}

void Window::Unhide(int control) {
    Ctl* c = impl_->Find(control);
    if (!c) return;
    BeneathGuard beneath(*impl_, *c);
    // The control appears only if everything it stands in is visible too; otherwise the cleared
    // flag takes effect later.
    c->hidden = false;
    impl_->ApplyVisibility();
}

void Window::SetText(int control, std::string_view text) {
    Impl& d = *impl_;
    Ctl* c = d.Find(control);
    if (!c) return;
    c->text.assign(text);
    switch (c->def->kind) {
        case Kind::Progress:
            SetProgress(control, std::atoi(c->text.c_str()));
            return;
        case Kind::Tab: {
            Ctl* sheet = d.Find(c->sheet);
            const int item = sheet ? d.TabItemIndex(*sheet, d.TabIndexOf(*sheet, c->number) + 1) : -1;
            if (sheet && sheet->hwnd && item >= 0) {
                std::wstring wide = win::Wide(c->text);
                TCITEMW ti{};
                ti.mask = TCIF_TEXT;
                ti.pszText = wide.data();
                SendMessageW(sheet->hwnd, TCM_SETITEMW, static_cast<WPARAM>(item),
                             reinterpret_cast<LPARAM>(&ti));
            }
            return;
        }
        case Kind::List:
            return;
        default:
            break;
    }
    if (c->hwnd) {
        BeneathGuard beneath(d, *c);
        SetWindowUtf8(c->hwnd, c->text);
        if (IsEditKind(c->def->kind)) SendMessageW(c->hwnd, EM_SETMODIFY, FALSE, 0);
        if (c->natural) d.FitNatural(*c);
        d.FitLines(*c);
    }
}

bool Window::TextWhole(int control) const {
    const Impl& d = *impl_;
    const Ctl* c = d.Find(control);
    if (!c || !c->hwnd) return true;
    RECT client{};
    GetClientRect(c->hwnd, &client);
    const SIZE need = d.TextExtent(*c);
    return need.cy <= client.bottom && need.cx <= client.right;
}

std::string Window::Text(int control) const {
    const Impl& d = *impl_;
    const Ctl* c = d.Find(control);
    if (!c) return {};
    switch (c->def->kind) {
        case Kind::Progress:
            return std::to_string(c->progress);
        case Kind::Tab:
        case Kind::List:
            return c->text;
        default:
            // The user may have changed the window's text since it was set, so the window is asked
            // while it exists and the stored text serves otherwise.
            return c->hwnd ? WindowText(c->hwnd) : c->text;
    }
}

void Window::SetProgress(int control, int value) {
    Ctl* c = impl_->Find(control);
    if (!c || c->def->kind != Kind::Progress) return;
    c->progress = std::clamp(value, 0, 100);
    c->text = std::to_string(c->progress);
    if (c->hwnd) SendMessageW(c->hwnd, PBM_SETPOS, static_cast<WPARAM>(c->progress), 0);
}

void Window::SetImage(int control, int iconResource) {
    Impl& d = *impl_;
    Ctl* c = d.Find(control);
    if (!c) return;
    c->icon = iconResource;
    if (!c->hwnd) return;
    BeneathGuard beneath(d, *c);
    HICON ico = iconResource ? LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(iconResource)) : nullptr;
    if (c->def->kind == Kind::Button)
        SendMessageW(c->hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(ico));
    else if (c->def->kind == Kind::Image)
        SendMessageW(c->hwnd, STM_SETICON, reinterpret_cast<WPARAM>(ico), 0);
}

void Window::SetCaption(std::string_view caption) {
    impl_->caption.assign(caption);
    if (impl_->frame) SetWindowUtf8(impl_->frame, impl_->caption);
}

std::string Window::Caption() const {
    return impl_->frame ? WindowText(impl_->frame) : impl_->caption;
}

void Window::SetStatus(int zone, std::string_view text) {
    Impl& d = *impl_;
    // Zones count from 1, the status bar's parts from 0. The text is sent by a wide call, so
    // characters outside the ANSI code page are shown, unlike those in a caption.
    if (zone < 1 || zone > static_cast<int>(d.statusText.size())) return;
    d.statusText[static_cast<std::size_t>(zone - 1)].assign(text);
    if (d.status)
        SendMessageW(
            d.status, SB_SETTEXTW, static_cast<WPARAM>(zone - 1),
            reinterpret_cast<LPARAM>(win::Wide(d.statusText[static_cast<std::size_t>(zone - 1)]).c_str()));
}

std::string Window::Status(int zone) const {
    const Impl& d = *impl_;
    if (zone < 1 || zone > static_cast<int>(d.statusText.size())) return {};
    return d.statusText[static_cast<std::size_t>(zone - 1)];
}

void Window::SetTimer(int hundredths) {
    Impl& d = *impl_;
    // A negative time counts as 0, which stops the timer. Without a frame the value is only
    // stored.
    d.timer = std::max(hundredths, 0);
    if (!d.frame) return;
    KillTimer(d.frame, kWindowTimer);
    // Windows wants milliseconds: 150 hundredths become 1500. The leading colons reach the system
    // call, which the member of the same name would hide.
    if (d.timer > 0) ::SetTimer(d.frame, kWindowTimer, static_cast<UINT>(d.timer) * 10u, nullptr);
}

int Window::Timer() const {
    return impl_->timer;
}

void Window::WaitCursor(bool on) {
    Impl& d = *impl_;
    // A switch, not a counter: one call with false ends the wait cursor however many calls turned
    // it on.
    d.waitCursor = on ? 1 : 0;
    // WM_SETCURSOR normally comes with mouse movement, so the cursor is changed here at once; the
    // flag then keeps it while the mouse moves.
    SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

void Window::Repaint() {
    // Paints right away what is already marked invalid, for a program busy between two Accept
    // calls; it marks nothing itself.
    RedrawWindow(impl_->frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

HWND Window::Handle() const {
    return impl_->frame;
}
HWND Window::ClientHandle() const {
    return impl_->client;
}
HWND Window::ControlHandle(int control) const {
    const Ctl* c = impl_->Find(control);
    return c ? c->hwnd : nullptr;
}
int Window::ControlCount() const {
    return static_cast<int>(impl_->ctls.size());
}
const WindowDef& Window::Def() const {
    return impl_->def;
}

// The list ------------------------------------------------------------------------------------

static ListControl* ListOf(Window::Impl& d, int control) {
    Ctl* c = d.Find(control);
    // Null for a missing control or another kind, which makes the list calls below do nothing
    // there.
    return c && c->list ? c->list.get() : nullptr;
}

// Drop lists and combo boxes hold the first cell of each row.
static HWND ComboOf(Window::Impl& d, int control) {
    Ctl* c = d.Find(control);
    return c && c->hwnd && IsComboKind(c->def->kind) ? c->hwnd : nullptr;
}

void Window::ListSetRows(int control, std::vector<std::vector<std::string>> rows) {
    if (ListControl* l = ListOf(*impl_, control)) {
        l->SetRows(std::move(rows));
    } else if (Ctl* c = impl_->Find(control); c && Impl::IsDropCombo(*c)) {
        impl_->SetComboRows(*c, rows);
    } else if (HWND combo = ComboOf(*impl_, control)) {
        SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const auto& row : rows)
            SendMessageW(
                combo, CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(win::Wide(row.empty() ? std::string() : row.front()).c_str()));
        SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(combo, nullptr, TRUE);
    }
}
int Window::ListVisibleRows(int control) const {
    ListControl* l = ListOf(*impl_, control);
    return l ? l->VisibleRows() : 1;
}
void Window::ListSelect(int control, int row) {
    if (ListControl* l = ListOf(*impl_, control))
        l->Select(row);
    else if (Ctl* c = impl_->Find(control); c && Impl::IsDropCombo(*c))
        impl_->ChooseComboRow(*c, row > 0 ? row - 1 : -1, false);
    else if (HWND combo = ComboOf(*impl_, control))
        SendMessageW(combo, CB_SETCURSEL, row > 0 ? static_cast<WPARAM>(row - 1) : static_cast<WPARAM>(-1),
                     0);
}
int Window::ListSelection(int control) const {
    if (const Ctl* c = impl_->Find(control); c && Impl::IsDropCombo(*c)) return c->comboRow + 1;
    if (HWND combo = ComboOf(*impl_, control)) {
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        return at == CB_ERR ? 0 : static_cast<int>(at) + 1;
    }
    ListControl* l = ListOf(*impl_, control);
    return l ? l->Selection() : 0;
}
std::string Window::ListCell(int control, int row, int column) const {
    ListControl* l = ListOf(*impl_, control);
    return l ? l->Cell(row, column) : std::string();
}
void Window::ListShowVScroll(int control, bool show) {
    if (ListControl* l = ListOf(*impl_, control)) l->ShowVScroll(show);
}
void Window::ListSetThumb(int control, int position) {
    if (ListControl* l = ListOf(*impl_, control)) l->SetThumb(position);
}
void Window::ListArmKeys(int control, std::vector<int> keys) {
    if (ListControl* l = ListOf(*impl_, control)) l->ArmKeys(std::move(keys));
}
int Window::ThumbDragPosition() const {
    return impl_->thumbDrag;
}
int Window::LastKey() const {
    return impl_->lastKey;
}
void Window::ForgetKey() {
    impl_->lastKey = KEY_None;
    impl_->mouseRow = 0;
}
int Window::MouseRow() const {
    return impl_->mouseRow;
}

}  // namespace vk::ui
