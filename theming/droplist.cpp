#include "theming/droplist.h"

#include <cstdlib>
#include <string>

#include "runtime/layout.h"
#include "runtime/text.h"
#include "runtime/win32/window.h"
#include "theming/edit.h"
#include "theming/pixel_mode.h"
#include "theming/ux_api.h"
#include "theming/window.h"

namespace vk::theming {

namespace {

using P = ui::Prop;

// The window handle a control number answers (the sub-controls have no entry of their own).
::HWND HandleOf(const ui::Window& w, std::int32_t control) {
    if (control == 0) return nullptr;
    const std::string v = Clip(w.Prop(control, P::Handle));
    if (v.empty()) return nullptr;
    // The handle arrives as decimal text and is parsed at 64 bits so that a pointer-sized value
    // fits. Text that holds no number gives null, which callers take as no such window.
    return reinterpret_cast<::HWND>(static_cast<LONG_PTR>(std::strtoll(v.c_str(), nullptr, 10)));
}

WNDPROC SubclassChild(::HWND hwnd, void* object) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    SetPropA(hwnd, kChildProp, static_cast<HANDLE>(object));
    const auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ThemedDropList::ChildSubclassProc)));
    if (!old) RemovePropA(hwnd, kChildProp);
    return old;
}

void UnsubclassChild(::HWND hwnd, WNDPROC& old) {
    if (!old) return;
    if (hwnd && IsWindow(hwnd)) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(hwnd, kChildProp);
    }
    old = nullptr;
}

// Is the screen point over `hwnd`'s client area, with `hwnd` the window under it?
bool PointerOn(::HWND hwnd, POINT p) {
    if (!hwnd) return false;
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    // The second test rejects a point where another window covers this one.
    return PtInRect(&r, p) && WindowFromPoint(p) == hwnd;
}

}  // namespace

ThemedDropList::~ThemedDropList() {
    ThemedDropList::Kill();
}

void ThemedDropList::MeasureButton(ui::Window& w) {
    if (ISCOMBO) {
        NBUTTONFEQ = w.PropInt(NCONTROL, P::DropButtonControl);
        HBUTTONWND = HandleOf(w, NBUTTONFEQ);
        // A combo's button is a control of its own, measured less 2: a width of 18 gives 16. A
        // drop list has no such control, so its button is as wide as the control is high. Both
        // callers hold a PixelMode here because Paint uses the result as pixels.
        BTNWIDTH = w.PropInt(NBUTTONFEQ, P::Width) - 2;
    } else {
        BTNWIDTH = w.PropInt(NCONTROL, P::Height);
    }
}

std::uint8_t ThemedDropList::Init(std::int32_t control) {
    // Opened before anything is attached, so that a failure leaves the control as it was.
    HTHEME2 = ux::Open(nullptr, "Combobox");
    if (!HTHEME2) return 0;  // not themed at all
    const std::uint8_t attached = AttachControl(control, "Edit");
    ui::Window* w = RuntimeWindow();
    if (!w) return attached;
    NCONTROL = control;

    {
        // Held in a block of its own, so it has ended before the line height is set below.
        PixelMode pixels(*w);
        const int type = w->PropInt(control, P::Type);
        const bool combo =
            type == static_cast<int>(ui::Kind::Combo) || type == static_cast<int>(ui::Kind::DropCombo);
        // MeasureButton branches on this flag, so it has to be set first.
        ISCOMBO = combo ? 1 : 0;
        MeasureButton(*w);
    }
    BTNSTATE = kDropButtonFirst;

    if (PWINDOW && PWINDOW->NDEFAULTDROPLINEHEIGHT > 0)
        w->SetProp(control, P::LineHeight, std::to_string(PWINDOW->NDEFAULTDROPLINEHEIGHT));

    if (ISCOMBO && NBUTTONFEQ != 0 && HBUTTONWND) {
        w->SetProp(NBUTTONFEQ, P::Flat, "0");
        w->SetProp(NBUTTONFEQ, P::Appearance, "0");
        OLDBTNWNDPROCADDR = SubclassChild(HBUTTONWND, this);
    }

    NLISTFEQ = w->PropInt(control, P::DropListControl);
    HLISTWND = HandleOf(*w, NLISTFEQ);
    // The list's old procedure is kept apart from the button's, because each window must be handed
    // back the one it came with.
    if (NLISTFEQ != 0 && HLISTWND) OLDLISTWNDPROCADDR = SubclassChild(HLISTWND, this);
    return attached;
}

std::uint8_t ThemedDropList::Refresh() {
    ui::Window* w = ui::CurrentWindow();
    if (w && w->ClientHandle() == HPARENTWND) {
        PixelMode pixels(*w);
        // Measured anew at each refresh, so the drawn button follows a resized control.
        MeasureButton(*w);
    }
    return ThemedControl::Refresh();
}

LRESULT CALLBACK ThemedDropList::ChildSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<ThemedDropList*>(GetPropA(hwnd, kChildProp));
    if (!object) return 1;
    // The handle is passed on unchanged; WindowProc relies on it to tell the button from the list.
    return object->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT ThemedDropList::CallButton(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OLDBTNWNDPROCADDR) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(OLDBTNWNDPROCADDR, hwnd, message, wParam, lParam);
}

LRESULT ThemedDropList::CallList(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OLDLISTWNDPROCADDR) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(OLDLISTWNDPROCADDR, hwnd, message, wParam, lParam);
}

bool ThemedDropList::ListOpen(::HWND asked) const {
    // Two signs count as open: the asked window's own answer, or the list window being visible.
    if (asked && SendMessageA(asked, CB_GETDROPPEDSTATE, 0, 0) != 0) return true;
    return HLISTWND && IsWindowVisible(HLISTWND);
}

// The list closes by itself on Escape, a chosen row, a click elsewhere and a focus move, without
// any CB_SHOWDROPDOWN: the click asks the list's real state, so that it never sends "hide" to a
// closed list.
void ThemedDropList::Toggle(::HWND target) {
    DROPSTATE = ListOpen(target) ? 1 : 0;
    // The message comes back through WindowProc, which updates DROPSTATE. With the list closed it
    // is 0 here, TRUE is sent, and it is 1 when the call returns.
    SendMessageA(target, CB_SHOWDROPDOWN, DROPSTATE == 0 ? TRUE : FALSE, 0);
}

LRESULT ThemedDropList::WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The second half keeps a null handle from matching a field that is not filled in yet.
    if (hwnd == HWND && HWND) {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:  // a second click soon after the first at the same place
                SetFocus(HWND);
                // In a combo the click goes on to the field's own procedure; opening the list is
                // left to the button window.
                if (!ISCOMBO) {
                    Toggle(HWND);
                    return 1;  // the control's own procedure does not see the click
                }
                break;
            case WM_MOUSEMOVE:
                BTNSTATE = kDropButtonHot;
                Invalidate();
                break;
            case WM_KILLFOCUS:
                Invalidate();
                break;
            case CB_SHOWDROPDOWN:
                DROPSTATE = wParam ? 1 : 0;
                break;
            default:
                break;
        }
        return ThemedControl::WindowProc(hwnd, message, wParam, lParam);
    }
    if (hwnd == HBUTTONWND && HBUTTONWND) {
        switch (message) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                if (ISCOMBO) {
                    if (HWND) SetFocus(HWND);
                    Toggle(HBUTTONWND);
                    return 1;
                }
                break;
            case WM_MOUSEMOVE:
                BTNSTATE = kDropButtonHot;
                Invalidate();
                break;
            case WM_PAINT: {
                // The button never paints itself: the control's paint draws it.
                RECT r{};
                GetClientRect(HBUTTONWND, &r);
                r.left -= 2;
                // Marked as painted, because a WM_PAINT that leaves its update region in place is
                // sent again at once.
                ValidateRect(HBUTTONWND, &r);
                return 1;
            }
            case CB_SHOWDROPDOWN:
                DROPSTATE = wParam ? 1 : 0;
                break;
            default:
                break;
        }
        return CallButton(hwnd, message, wParam, lParam);
    }
    if (hwnd == HLISTWND && HLISTWND) {
        if (message == WM_NCPAINT) {
            PaintListBorder();
            RECT r{};
            GetWindowRect(HLISTWND, &r);
            // The region passed with WM_NCPAINT is in screen coordinates, like this rectangle.
            // Taking one pixel off each side keeps the old procedure away from the border just
            // drawn.
            InflateRect(&r, -1, -1);
            HRGN inside = CreateRectRgnIndirect(&r);
            const LRESULT result = CallList(hwnd, message, reinterpret_cast<WPARAM>(inside), lParam);
            // One region per non-client paint: deleted, or the process runs out of GDI objects.
            if (inside) DeleteObject(inside);
            return result;
        }
        return CallList(hwnd, message, wParam, lParam);
    }
    return ThemedControl::WindowProc(hwnd, message, wParam, lParam);
}

void ThemedDropList::OnTimer() {
    (void)Refresh();
    const std::int32_t before = BTNSTATE;
    POINT p{};
    GetCursorPos(&p);
    const bool offControl = !PointerOn(HWND, p);
    // A drop list has no button window, so for it the control alone decides.
    const bool offButton = !ISCOMBO || !PointerOn(HBUTTONWND, p);
    if (offControl && offButton) {
        if (ISENABLED == 1) {
            // An enabled control needs no more ticks once the pointer has left; the next paint
            // starts the timer again.
            if (HTIMER) KillTimer(HWND, TimerId());
            HTIMER = 0;
            BTNSTATE = kDropButtonNormal;
        } else if (ISVISIBLE == 1) {
            // The timer is left running here, so a later tick can return the button to normal once
            // the control is enabled.
            BTNSTATE = kDropButtonDisabled;
        }
    }
    // Repainting at each tick would redraw the control about ten times a second with nothing
    // changed.
    if (BTNSTATE != before) Invalidate();
}

void ThemedDropList::Invalidate() {
    ThemedControl::Invalidate();
    RECT r{};
    if (HWND && GetClientRect(HWND, &r)) {
        // The button strip is taken back out of the update region, so the old procedure does not
        // draw its own button there before Paint does. In a client area 120 wide with a BTNWIDTH
        // of 20 the strip starts at 100.
        r.left = r.right - BTNWIDTH;
        ValidateRect(HWND, &r);
    }
    if (ISCOMBO && HBUTTONWND) InvalidateRect(HBUTTONWND, nullptr, TRUE);
}

void ThemedDropList::Paint() {
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    if (ISREADONLY == 0) STATE = kEditStateEditable;
    if (ISENABLED == 0) STATE = kEditStateDisabled;

    PaintBuffers b;
    RECT a{}, origin{}, window{};
    HDC parent = GetParentCanvas(b, a, origin, window);
    if (!parent) return;
    CopyControlImage(b, true, a);
    HDC buffer = KeptPaintBuffer(parent, a);
    if (!buffer || !b.copy) return;
    if (ISEIP == 1) BTNWIDTH = a.bottom - a.top;
    DrawThemedPart(buffer, kEditPart, a);
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int iw = aw - 2 - BTNWIDTH, ih = ah - 2;
    BitBlt(buffer, 1, 1, iw, ih, b.copy, 0, 0, SRCCOPY);
    if (ISCOMBO == 0 && iw > 2 && ih > 2) {
        // The drop list's own one-pixel frame lies inside its client area (the native combo box
        // draws it there in the themed look): the field's edge pixels cover it, so that only the
        // edit frame rings the control.
        BitBlt(buffer, 1, 1, 1, ih, buffer, 2, 1, SRCCOPY);
        BitBlt(buffer, 1, 1, iw, 1, buffer, 1, 2, SRCCOPY);
        BitBlt(buffer, 1, ih, iw, 1, buffer, 1, ih - 1, SRCCOPY);
    }

    RECT d{a.right - 2 - BTNWIDTH, 1, a.right - 1, a.bottom - 1};
    if (ISCOMBO == 0) {
        RECT white = d;
        white.left += 1;
        FillRect(buffer, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        d.left += 2;
    }
    ux::DrawBackground(HTHEME2, buffer, kDropButtonPart, BTNSTATE, &d, &d);
    BlitToParent(parent, origin, buffer, a);
    ReleaseBuffers(b);

    d.top = 0;
    ValidateRect(HWND, &d);
    if (HPARENTWND) {
        RECT onParent = d;
        MapWindowPoints(HWND, HPARENTWND, reinterpret_cast<POINT*>(&onParent), 2);
        ValidateRect(HPARENTWND, &onParent);
    }
}

void ThemedDropList::PaintListBorder() {
    if (!HLISTWND) return;
    RECT r{};
    GetWindowRect(HLISTWND, &r);
    // A window DC counts from the window's own corner, so the screen position is taken off.
    OffsetRect(&r, -r.left, -r.top);
    win::WindowDC dc(HLISTWND, true);
    if (!dc) return;
    const RECT strips[4] = {
        {r.left, r.top, r.right, r.top + 1},        // top
        {r.left, r.top, r.left + 1, r.bottom},      // left
        {r.left, r.bottom - 1, r.right, r.bottom},  // bottom
        {r.right - 1, r.top, r.right, r.bottom},    // right
    };
    // Each strip is both target and clip, so the edit part's border appears while the rows inside
    // are left alone.
    for (const RECT& s : strips) ux::DrawBackground(HTHEME, dc.Get(), kEditPart, 1, &s, &s);
}

void ThemedDropList::ThemeChanged() {
    // Runs first because it may detach, and the Kill inside that already closes HTHEME2 and sets
    // it to null.
    ThemedControl::ThemeChanged();
    ux::Close(HTHEME2);
    HTHEME2 = nullptr;
    // Detached because the styles went: nothing to draw the button with any more.
    if (Attached()) HTHEME2 = ux::Open(HWND, "Combobox");
}

void ThemedDropList::Kill() {
    // The hooked windows can outlive this object, so they get their procedures back before it
    // goes; a later message would otherwise reach a freed object.
    UnsubclassChild(HBUTTONWND, OLDBTNWNDPROCADDR);
    UnsubclassChild(HLISTWND, OLDLISTWNDPROCADDR);
    ux::Close(HTHEME2);
    HTHEME2 = nullptr;
    ThemedControl::Kill();
}

}  // namespace vk::theming
