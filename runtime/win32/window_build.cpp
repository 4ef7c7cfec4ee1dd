// Building a window from its layout: font and dialog units, frame, client area, status bar,
// one child window per control, tool tips.
#include <windows.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "runtime/win32/ui_internal.h"

namespace vk::ui {

namespace {

// `style` as in the layouts: a weight plus the italic, underline and strike-out bits.
HFONT MakeFont(const char* face, int points, int style) {
    const int height =
        -MulDiv(points > 0 ? points : 8, GetDeviceCaps(win::WindowDC(nullptr).Get(), LOGPIXELSY), 72);
    const int weight = (style & kFontWeightMask) ? (style & kFontWeightMask) : FW_NORMAL;
    return CreateFontA(height, 0, 0, 0, weight, (style & kFontItalic) != 0, (style & kFontUnderline) != 0,
                       (style & kFontStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face && *face ? face : "MS Sans Serif");
}

// The text width that a picture such as "s255" allows; 0 = no limit.
int PictureWidth(const char* picture) {
    if (!picture || (picture[0] != 's' && picture[0] != 'S')) return 0;
    return std::atoi(picture + 1);
}

bool IsArrowKey(WPARAM key) {
    switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Every sheet: it never erases itself (a pane painted beneath it by the window's erase survives),
// a wizard sheet shows only its pane and chooses no tab by mouse or key, a tabs-only sheet shows
// its tab row without a body, and disabled tabs show grey captions. The wizard attribute is read
// here at every message, so writing it at run time switches the tab row off and on.
LRESULT CALLBACK Window::Impl::SheetProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Impl*>(ref);
    Ctl* c = self->Find(static_cast<int>(id));
    if (m == WM_NCDESTROY) {  // not WM_DESTROY: a themed object may swallow that one
        RemoveWindowSubclass(h, &SheetProc, id);
        return DefSubclassProc(h, m, w, l);
    }
    if (!c || c->hwnd != h) return DefSubclassProc(h, m, w, l);
    switch (m) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            self->PaintSheet(*c, h);
            return 0;
        case WM_NCHITTEST:
            if (c->wizard) return HTTRANSPARENT;
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            if (c->wizard) return 0;
            break;
        case WM_KEYDOWN:
            if (c->wizard && IsArrowKey(w)) return 0;
            break;
        default:
            break;
    }
    return DefSubclassProc(h, m, w, l);
}

namespace {

// The arrow strip in window coordinates of the spin box (its right end, inside the frame).
RECT SpinStrip(HWND h) {
    RECT client{}, win{};
    GetClientRect(h, &client);
    GetWindowRect(h, &win);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    const int left = origin.x - win.left + client.right, top = origin.y - win.top;
    return RECT{left, top, left + SpinStripWidth(client.bottom), top + client.bottom};
}

// 1 = the upper arrow, 2 = the lower one, for a point in screen coordinates on the strip; 0 off it.
int SpinArrowAt(HWND h, POINT screen) {
    RECT win{};
    GetWindowRect(h, &win);
    const RECT strip = SpinStrip(h);
    const POINT p{screen.x - win.left, screen.y - win.top};
    if (!PtInRect(&strip, p)) return 0;
    return 2 * (p.y - strip.top) < strip.bottom - strip.top ? 1 : 2;
}

void PaintSpinStrip(HWND h, int held) {
    HDC dc = GetWindowDC(h);
    if (!dc) return;
    const RECT strip = SpinStrip(h);
    const int mid = strip.top + (strip.bottom - strip.top) / 2;
    const UINT off = IsWindowEnabled(h) ? 0 : DFCS_INACTIVE;
    RECT up{strip.left, strip.top, strip.right, mid}, down{strip.left, mid, strip.right, strip.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | off | (held == 1 ? DFCS_PUSHED : 0));
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | off | (held == 2 ? DFCS_PUSHED : 0));
    ReleaseDC(h, dc);
}

}  // namespace

// A spin box's value steps by one within its range; text that is no number counts as the low
// end. The entry is marked changed, so that it is accepted as if typed.
void Window::Impl::StepSpin(Ctl& c, int direction) {
    if (!c.hwnd || !IsWindowEnabled(c.hwnd) || (GetWindowLongW(c.hwnd, GWL_STYLE) & ES_READONLY)) return;
    const bool ranged = c.def->low != 0 || c.def->high != 0;
    const long long low = ranged ? std::min(c.def->low, c.def->high) : INT_MIN;
    const long long high = ranged ? std::max(c.def->low, c.def->high) : INT_MAX;
    const std::string text = WindowText(c.hwnd);
    char* end = nullptr;
    const long long now = std::strtoll(text.c_str(), &end, 10);
    const bool number = end && end != text.c_str() && TrimRight(end).empty();
    long long next = number ? now + direction : (ranged ? low : 0);
    next = std::clamp(next, low, high);
    if (number && next == now) return;  // at the end of its range
    const std::string shown = std::to_string(next);
    SetWindowUtf8(c.hwnd, shown);
    SendMessageW(c.hwnd, EM_SETSEL, shown.size(), static_cast<LPARAM>(shown.size()));
    SendMessageW(c.hwnd, EM_SETMODIFY, TRUE, 0);
}

// Every spin box: its arrows are a strip of the non-client area at its right end, exactly as wide
// as a themed spin box paints over (so none of them shows beside the themed ones). The arrows
// answer the hit test as a vertical scroll bar. A press steps the value, repeats while held and
// captures the mouse, so that the release arrives as a client message; Up and Down step too.
LRESULT CALLBACK Window::Impl::SpinProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR ref) {
    auto* self = reinterpret_cast<Impl*>(ref);
    if (m == WM_NCDESTROY) {
        KillTimer(h, kSpinRepeatTimer);
        RemoveWindowSubclass(h, &SpinProc, id);
        return DefSubclassProc(h, m, w, l);
    }
    Ctl* c = self->Find(static_cast<int>(id));
    if (!c || c->hwnd != h) return DefSubclassProc(h, m, w, l);
    auto release = [&] {
        if (!c->spinHeld) return;
        c->spinHeld = 0;
        KillTimer(h, kSpinRepeatTimer);
        PaintSpinStrip(h, 0);
    };
    switch (m) {
        case WM_NCCALCSIZE: {
            const LRESULT r = DefSubclassProc(h, m, w, l);
            RECT* rc = reinterpret_cast<RECT*>(l);  // the first rectangle in both forms
            rc->right = std::max(rc->left, rc->right - SpinStripWidth(rc->bottom - rc->top));
            return r;
        }
        case WM_NCPAINT: {
            const LRESULT r = DefSubclassProc(h, m, w, l);
            PaintSpinStrip(h, c->spinHeld);
            return r;
        }
        case WM_ENABLE: {
            const LRESULT r = DefSubclassProc(h, m, w, l);
            if (!w) release();
            PaintSpinStrip(h, c->spinHeld);
            return r;
        }
        case WM_NCHITTEST: {
            const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            if (SpinArrowAt(h, p)) return HTVSCROLL;
            break;
        }
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            if (w != HTVSCROLL) break;
            const int arrow = SpinArrowAt(h, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
            if (!arrow || !IsWindowEnabled(h)) return 0;
            if (GetFocus() != h) SetFocus(h);
            c->spinHeld = arrow;
            SetCapture(h);
            PaintSpinStrip(h, arrow);
            self->StepSpin(*c, arrow == 1 ? 1 : -1);
            ::SetTimer(h, kSpinRepeatTimer, 400, nullptr);  // the first repeat waits a little longer
            return 0;
        }
        case WM_TIMER:
            if (w != kSpinRepeatTimer) break;
            if (!c->spinHeld) {
                KillTimer(h, kSpinRepeatTimer);
            } else {
                POINT p{};
                GetCursorPos(&p);
                if (SpinArrowAt(h, p) == c->spinHeld) self->StepSpin(*c, c->spinHeld == 1 ? 1 : -1);
                ::SetTimer(h, kSpinRepeatTimer, 60, nullptr);
            }
            return 0;
        case WM_LBUTTONUP:
            if (c->spinHeld) {
                release();
                if (GetCapture() == h) ReleaseCapture();
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            release();
            break;
        case WM_KEYDOWN:
            if (w == VK_UP || w == VK_DOWN) {
                self->StepSpin(*c, w == VK_UP ? 1 : -1);
                return 0;
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(h, m, w, l);
}

// Called from SheetProc only: the tab control's own painting is reached through DefSubclassProc.
void Window::Impl::PaintSheet(Ctl& c, HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    RECT r;
    GetClientRect(h, &r);
    if (c.wizard) {
        // The tab control's own scroll arrows (a child window it shows when its items overflow)
        // belong to the row that is off.
        for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child)) ShowWindow(child, SW_HIDE);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
        EndPaint(h, &ps);
        return;
    }
    const int items = static_cast<int>(SendMessageW(h, TCM_GETITEMCOUNT, 0, 0));
    const int saved = SaveDC(dc);
    if (c.def->flags & F_TABSONLY) {
        // The row alone: below it the window's background shows.
        int bottom = 0;
        for (int i = 0; i < items; ++i) {
            RECT ir{};
            if (SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&ir)))
                bottom = std::max(bottom, static_cast<int>(ir.bottom));
        }
        IntersectClipRect(dc, r.left, r.top, r.right, bottom);
    }
    DefSubclassProc(h, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
    // Disabled tabs: their captions again, grey, over the item's own face.
    {
        win::SelectIn withFont(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        for (std::size_t t = 0; t < c.tabs.size(); ++t) {
            const Ctl* tab = Find(c.tabs[t]);
            const int item = TabItemIndex(c, static_cast<int>(t) + 1);
            RECT ir{};
            if (!tab || !tab->tabDisabled || item < 0 ||
                !SendMessageW(h, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&ir)))
                continue;
            InflateRect(&ir, -3, -2);
            if (ir.right <= ir.left || ir.bottom <= ir.top) continue;
            const COLORREF face = GetPixel(dc, ir.left, ir.top);
            win::UniqueBrush brush(CreateSolidBrush(face == CLR_INVALID ? GetSysColor(COLOR_BTNFACE) : face));
            FillRect(dc, &ir, brush.Get());
            DrawUtf8(dc, tab->text, &ir, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SetTextColor(dc, oldColor);
        SetBkMode(dc, oldMode);
    }
    EndPaint(h, &ps);
}

// The flat look of an entry, a spin box or a drop combo's entry: a one-pixel frame outside its
// client area instead of the two-pixel client edge, with the control's outer rectangle kept (the
// client area grows by a pixel on each side). A themed frame drawn one pixel outside the client
// area then covers it exactly. The style changes after creation: an EDIT created with WS_BORDER
// takes the style off and draws its border inside its client area.
void Window::Impl::ApplyFlat(Ctl& c) {
    if (!c.hwnd || (c.def->kind != Kind::Entry && c.def->kind != Kind::Spin && !IsDropCombo(c))) return;
    const LONG style = GetWindowLongW(c.hwnd, GWL_STYLE), ex = GetWindowLongW(c.hwnd, GWL_EXSTYLE);
    const LONG wantStyle = c.flat ? (style | WS_BORDER) : (style & ~WS_BORDER);
    const LONG wantEx = c.flat ? (ex & ~WS_EX_CLIENTEDGE) : (ex | WS_EX_CLIENTEDGE);
    if (wantStyle == style && wantEx == ex) return;
    SetWindowLongW(c.hwnd, GWL_STYLE, wantStyle);
    SetWindowLongW(c.hwnd, GWL_EXSTYLE, wantEx);
    SetWindowPos(c.hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    LayoutDropButton(c);  // a drop combo's client area changed
}

void Window::Impl::FitNatural(Ctl& c) {
    if (!c.hwnd) return;
    int w = c.w, h = c.h;
    if (c.def->kind == Kind::Image) {
        w = GetSystemMetrics(SM_CXICON);
        h = GetSystemMetrics(SM_CYICON);
    } else {
        win::WindowDC dc(c.hwnd);
        win::SelectIn withFont(dc.Get(), c.ownFont                 ? c.ownFont.Get()
                                         : (c.def->flags & F_BOLD) ? bold.Get()
                                                                   : font.Get());
        RECT r{0, 0, 0, 0};
        std::string t = WindowText(c.hwnd);
        if (t.empty()) t.assign(1, ' ');  // not t = " ": GCC 12's false -Wrestrict (GCC bug 105329)
        DrawUtf8(dc.Get(), t, &r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
        w = r.right - r.left + 2;
        h = r.bottom - r.top;
    }
    c.w = w;
    c.h = h;
    SetWindowPos(c.hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Window::Impl::TextExtent(const Ctl& c) const {
    if (!c.hwnd) return SIZE{0, 0};
    win::WindowDC dc(c.hwnd);
    win::SelectIn withFont(dc.Get(), c.ownFont                 ? c.ownFont.Get()
                                     : (c.def->flags & F_BOLD) ? bold.Get()
                                                               : font.Get());
    RECT client{};
    GetClientRect(c.hwnd, &client);
    RECT r{0, 0, std::max<LONG>(client.right, 1), 0};
    const std::string t = WindowText(c.hwnd);
    if (t.empty()) return SIZE{0, 0};
    DrawUtf8(dc.Get(), t, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void Window::Impl::FitLines(Ctl& c) {
    if (!c.hwnd || !(c.def->flags & F_GROWLINES)) return;
    const int layoutY = DuY(c.def->y), layoutH = DuY(c.def->h);
    const int h = std::clamp(static_cast<int>(TextExtent(c).cy), layoutH, 3 * layoutH);
    const int y = layoutY + (layoutH - h) / 2;
    if (h == c.h && y == c.y) return;
    c.y = y;
    c.h = h;
    SetWindowPos(c.hwnd, nullptr, c.x, c.y, c.w, c.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Window::Impl::CreateControl(Ctl& c) {
    const ControlDef& k = *c.def;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    c.x = DuX(k.x);
    c.y = DuY(k.y);
    c.w = DuX(k.w);
    c.h = DuY(k.h);
    const bool labelLike = k.kind == Kind::String || k.kind == Kind::StringAlt || k.kind == Kind::Prompt ||
                           k.kind == Kind::Image;
    c.natural = labelLike && ((k.flags & F_NATURAL) || (k.w == 0 && k.h == 0));
    c.hidden = (k.flags & F_HIDDEN) != 0;
    c.disabled = (k.flags & F_DISABLED) != 0;
    c.readOnly = (k.flags & F_READONLY) != 0;
    c.transparent = (k.flags & F_TRANSPARENT) != 0;
    c.flat = (k.flags & F_FLAT) != 0;
    c.hasColor = (k.flags & F_COLOR) != 0;
    c.color = k.color;
    c.icon = k.icon;
    c.text = k.text ? k.text : "";
    c.justify = (k.flags & F_RIGHT) ? 1 : (k.flags & F_CENTER) ? 2 : 0;
    if (k.tip) c.tip = TipText(k.tip);

    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    bool withText = true;
    switch (k.kind) {
        case Kind::String:
        case Kind::StringAlt:
        case Kind::Prompt: {
            // A label sized to its text must not wrap its last word out of sight.
            const bool oneLine = c.natural && c.text.find('\n') == std::string::npos;
            style |= c.justify == 1   ? SS_RIGHT
                     : c.justify == 2 ? SS_CENTER
                     : oneLine        ? SS_LEFTNOWORDWRAP
                                      : SS_LEFT;
            if (k.kind != Kind::Prompt) style |= SS_NOPREFIX;
            break;
        }
        case Kind::Image:
            style |= SS_ICON;
            withText = false;
            break;
        case Kind::Button:
            cls = L"BUTTON";
            style |= WS_TABSTOP | ((k.flags & F_DEFAULT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            if (k.icon && c.text.empty()) style |= BS_ICON;
            if (c.flat) style |= BS_FLAT;
            break;
        case Kind::Check:
            cls = L"BUTTON";
            style |= WS_TABSTOP | ((k.flags & F_THREESTATE) ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
            if (c.justify == 1) style |= BS_RIGHTBUTTON;
            if (k.icon) style |= BS_ICON;
            if (c.flat) style |= BS_FLAT;
            break;
        case Kind::Radio:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
            if (c.justify == 1) style |= BS_RIGHTBUTTON;
            if (c.flat) style |= BS_FLAT;
            break;
        case Kind::Group:
        case Kind::OptionGroup:
            cls = L"BUTTON";
            style |= BS_GROUPBOX;
            style &= ~WS_CLIPSIBLINGS;
            break;
        case Kind::Entry:
        case Kind::Spin:
            cls = L"EDIT";
            ex = WS_EX_CLIENTEDGE;
            style |= WS_TABSTOP | ES_AUTOHSCROLL | (c.readOnly ? ES_READONLY : 0) |
                     (c.justify == 1   ? ES_RIGHT
                      : c.justify == 2 ? ES_CENTER
                                       : ES_LEFT);
            withText = false;
            break;
        case Kind::Text:
            cls = L"EDIT";
            ex = WS_EX_CLIENTEDGE;
            style |=
                WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (c.readOnly ? ES_READONLY : 0);
            if (k.flags & F_VSCROLL) style |= WS_VSCROLL;
            if (k.flags & F_HSCROLL) style |= WS_HSCROLL | ES_AUTOHSCROLL;
            withText = false;
            break;
        case Kind::Progress:
            cls = PROGRESS_CLASSW;
            withText = false;
            break;
        case Kind::Sheet:
            cls = WC_TABCONTROLW;
            style |= WS_TABSTOP;
            c.wizard = (k.flags & F_WIZARD) != 0;
            withText = false;
            break;
        case Kind::DropList:
        case Kind::Combo:
        case Kind::DropCombo:
            if (IsDropCombo(c)) {
                // An entry of the layout's size; its drop button and list come after it.
                cls = L"EDIT";
                ex = WS_EX_CLIENTEDGE;
                style |= WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL | ES_LEFT;
                withText = false;
                break;
            }
            cls = L"COMBOBOX";
            // A combo box without a drop-down part shows its list below the entry all the time,
            // inside the height the layout gives; the others drop their list 60 units deep.
            style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                     (k.kind == Kind::DropList ? CBS_DROPDOWNLIST
                      : HasDropDown(c)         ? CBS_DROPDOWN
                                               : CBS_SIMPLE);
            if (k.kind == Kind::DropList) style &= ~static_cast<DWORD>(CBS_AUTOHSCROLL);
            if (HasDropDown(c)) c.h = std::max(c.h, DuY(60));
            withText = false;
            break;
        case Kind::List: {
            ListFormat fmt;
            std::size_t at = 0;
            (void)ParseListFormat(k.format ? k.format : "", fmt, &at);  // a faulty format keeps what it read
            c.list = std::make_unique<ListControl>(*this, c.number, std::move(fmt), baseX, baseY);
            RECT r{c.x, c.y, c.x + c.w, c.y + c.h};
            if (!c.list->Create(client, r, font.Get(), (k.flags & F_HSCROLL) != 0)) return false;
            c.hwnd = c.list->Hwnd();
            if (c.disabled) EnableWindow(c.hwnd, FALSE);
            return true;
        }
        case Kind::Tab:
            return true;
        case Kind::Toolbar:
            cls = kToolbarClass;
            ex = WS_EX_CONTROLPARENT;
            withText = false;
            break;
        default:
            break;
    }
    if (c.disabled) style |= WS_DISABLED;
    // A control on a toolbar is the toolbar's child window, placed in the toolbar's coordinates;
    // every other one is a child of the client area.
    HWND parent = client;
    int x = c.x, y = c.y;
    if (const Ctl* bar = k.parent > 0 && k.parent < c.number ? Find(k.parent) : nullptr;
        bar && bar->hwnd && bar->def->kind == Kind::Toolbar) {
        parent = bar->hwnd;
        x -= bar->x;
        y -= bar->y;
    }
    const std::wstring text = withText ? win::Wide(c.text) : std::wstring();
    c.hwnd = CreateWindowExW(ex, cls, text.c_str(), style, x, y, c.w, c.h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.number)), inst, nullptr);
    if (!c.hwnd) return false;
    if (k.fontStyle) {
        const int weight = (k.fontStyle & kFontWeightMask) ? 0 : (k.flags & F_BOLD) ? FW_BOLD : FW_NORMAL;
        c.ownFont.Reset(MakeFont(def.font, def.fontSize, k.fontStyle | weight));
    }
    SendMessageW(c.hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(c.ownFont            ? c.ownFont.Get()
                                          : (k.flags & F_BOLD) ? bold.Get()
                                                               : font.Get()),
                 FALSE);
    switch (k.kind) {
        case Kind::Check:
            if (k.icon) {
                HICON ico = LoadIconW(inst, MAKEINTRESOURCEW(k.icon));
                if (ico) SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(ico));
            }
            break;
        case Kind::Image:
        case Kind::Button:
            if (k.icon) {
                HICON ico = LoadIconW(inst, MAKEINTRESOURCEW(k.icon));  // shared: never destroyed
                if (ico && k.kind == Kind::Image)
                    SendMessageW(c.hwnd, STM_SETICON, reinterpret_cast<WPARAM>(ico), 0);
                else if (ico)
                    SendMessageW(c.hwnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(ico));
            }
            break;
        case Kind::Entry:
            if (int n = PictureWidth(k.picture))
                SendMessageW(c.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(n), 0);
            break;
        case Kind::Progress:
            SendMessageW(c.hwnd, PBM_SETRANGE32, 0, 100);
            break;
        case Kind::Spin:
            if (int n = PictureWidth(k.picture))
                SendMessageW(c.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(n), 0);
            SetWindowSubclass(c.hwnd, &SpinProc, static_cast<UINT_PTR>(c.number),
                              reinterpret_cast<DWORD_PTR>(this));
            SetWindowPos(c.hwnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            break;
        case Kind::Combo:
        case Kind::DropCombo:
            if (IsDropCombo(c) && !CreateDropParts(c)) return false;
            break;
        case Kind::Sheet:
            // The runtime subclasses a control only here, when it creates it: the theming layer
            // subclasses controls later and puts the old procedure back when it lets go, which
            // would cut out any subclass added after it. Attribute changes at run time act
            // through state that the runtime's own procedures read.
            SetWindowSubclass(c.hwnd, &SheetProc, static_cast<UINT_PTR>(c.number),
                              reinterpret_cast<DWORD_PTR>(this));
            break;
        default:
            break;
    }
    if (c.flat) ApplyFlat(c);
    if (c.natural) FitNatural(c);
    FitLines(c);
    return true;
}

bool Window::Impl::Build(const WindowDef& d, const std::function<void(Window&)>& beforeShown) {
    def = d;
    caption = d.caption ? d.caption : "";
    timer = std::max(d.timer, 0);
    HINSTANCE inst = GetModuleHandleW(nullptr);

    font.Reset(MakeFont(d.font, d.fontSize, FW_NORMAL));
    bold.Reset(MakeFont(d.font, d.fontSize, FW_BOLD));
    if (!font || !bold) return false;
    {
        win::WindowDC screen(nullptr);
        win::SelectIn withFont(screen.Get(), font.Get());
        TEXTMETRICA tm{};
        GetTextMetricsA(screen.Get(), &tm);
        SIZE sz{};
        GetTextExtentPoint32A(screen.Get(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
        baseX = (sz.cx / 26 + 1) / 2;
        baseY = tm.tmHeight;
        fontHeight = tm.tmHeight;
        if (baseX <= 0 || baseY <= 0) return false;
    }

    auto& open = OpenWindows();
    owner = open.empty() ? nullptr : open.back()->frame;
    open.push_back(this);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    frame = CreateWindowExW(exStyle, kFrameClass, win::Wide(caption).c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, 100, 100, owner, nullptr, inst, this);
    if (!frame) return false;

    int statusH = 0;
    if (!d.statusZones.empty()) {
        status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(0x7F00)), inst, nullptr);
        if (!status) return false;
        SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
        std::vector<int> edges;
        int x = 0;
        for (std::size_t i = 0; i < d.statusZones.size(); ++i) {
            const int zw = d.statusZones[i];
            if (zw < 0 && i + 1 == d.statusZones.size()) {
                edges.push_back(-1);
            } else {
                x += zw < 0 ? 100 : zw;
                edges.push_back(x);
            }
        }
        SendMessageW(status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        statusText.assign(edges.size(), std::string());
        RECT sr;
        GetWindowRect(status, &sr);
        statusH = sr.bottom - sr.top;
    }

    const int cw = DuX(d.w), ch = DuY(d.h);
    RECT fr{0, 0, cw, ch + statusH};
    AdjustWindowRectEx(&fr, style, FALSE, exStyle);
    SetWindowPos(frame, nullptr, 0, 0, fr.right - fr.left, fr.bottom - fr.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // No WS_CLIPCHILDREN on the client area: themed controls paint onto it around and over their
    // child windows, and a sheet's pane is erased through the sheet.
    client = CreateWindowExW(WS_EX_CONTROLPARENT, kClientClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, cw, ch,
                             frame, nullptr, inst, this);
    if (!client) return false;

    // Controls, in control order (which is also the tab order).
    ctls.resize(d.controls.size());
    int lastSheet = 0;
    for (std::size_t i = 0; i < ctls.size(); ++i) {
        Ctl& c = ctls[i];
        c.def = &d.controls[i];
        c.number = static_cast<int>(i) + 1;
        if (c.def->kind == Kind::Sheet) lastSheet = c.number;
        if (c.def->kind == Kind::Tab) {
            const Ctl* p = Find(c.def->parent);
            c.sheet = p && p->def && p->def->kind == Kind::Sheet ? p->number : lastSheet;
            if (Ctl* s = Find(c.sheet)) s->tabs.push_back(c.number);
        }
    }
    for (Ctl& c : ctls)
        if (!CreateControl(c)) return false;

    for (Ctl& c : ctls) {
        if (c.def->kind != Kind::Sheet || !c.hwnd) continue;
        for (int t : c.tabs) {
            Ctl& tab = ctls[static_cast<std::size_t>(t - 1)];
            tab.hidden = false;
            tab.tabHidden = (tab.def->flags & F_HIDDEN) != 0;
            tab.tabDisabled = (tab.def->flags & F_DISABLED) != 0;
        }
        if (!c.tabs.empty()) c.selectedTab = c.tabs.front();
        RebuildTabItems(c);
    }
    // Sheets and group boxes lie under the controls placed on them.
    for (Ctl& c : ctls)
        if (c.hwnd && (c.def->kind == Kind::Group || c.def->kind == Kind::OptionGroup))
            SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Last sheet first, so that a sheet lying on a tab of an earlier one stays above it.
    for (auto it = ctls.rbegin(); it != ctls.rend(); ++it)
        if (it->hwnd && it->def->kind == Kind::Sheet)
            SetWindowPos(it->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    bool anyTip = false;
    for (const Ctl& c : ctls) anyTip = anyTip || (!c.tip.empty() && c.hwnd);
    if (anyTip) {
        tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, inst, nullptr);
        if (tooltip) {
            SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 400);
            for (Ctl& c : ctls) {
                if (c.tip.empty() || !c.hwnd) continue;
                std::wstring tip = win::Wide(c.tip);
                TOOLINFOW ti{};
                ti.cbSize = sizeof(ti);
                ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
                ti.hwnd = client;
                ti.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
                ti.lpszText = tip.data();
                SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
            }
        }
    }

    if (d.icon) {
        icon.Reset(
            static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(d.icon), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
        smallIcon.Reset(
            static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(d.icon), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
        if (icon) SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
        if (smallIcon) SendMessageW(frame, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.Get()));
    }

    ApplyVisibility();
    Queue(EVENT_OpenWindow, 0);
    ready = true;
    if (beforeShown) beforeShown(*window);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    if (HWND first = GetNextDlgTabItem(client, nullptr, FALSE)) SetFocus(first);
    if (timer > 0) ::SetTimer(frame, kWindowTimer, static_cast<UINT>(timer) * 10u, nullptr);
    return true;
}

}  // namespace vk::ui
