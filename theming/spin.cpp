/*
 * Draws an edit box and a pair of up and down arrows as one themed control. Hit testing lights the
 * arrow under the pointer, while mouse moves over the client area and the hover timer put both
 * back to normal. These paths only change the two shared arrow states and invalidate. Paint then
 * reads the states, composes frame, text and arrows in a buffer and blits that to the parent's
 * canvas.
 */
#include "theming/spin.h"

#include <windowsx.h>

#include <algorithm>

#include "theming/edit.h"
#include "theming/ux_api.h"
#include "theming/window.h"

namespace vk::theming {

ThemedSpin::~ThemedSpin() {
    ThemedSpin::Kill();
}

// The theme is opened first, so a failure returns 0 before the control is attached.
std::uint8_t ThemedSpin::Init(std::int32_t control) {
    HTHEMESPIN = ux::Open(nullptr, "Spin");
    if (!HTHEMESPIN) return 0;
    UPBTNSTATE = DOWNBTNSTATE = kSpinNormal;
    return AttachControl(control, "Edit");
}

void ThemedSpin::Kill() {
    ux::Close(HTHEMESPIN);
    HTHEMESPIN = nullptr;
    ThemedControl::Kill();
}

void ThemedSpin::ArrowsNormal() {
    // A disabled spin box shows both arrows disabled whatever the pointer does: its paint sets
    // them so, and putting them back to normal here would repaint it at every tick.
    if (ISENABLED == 0) return;
    if (UPBTNSTATE == kSpinNormal && DOWNBTNSTATE == kSpinNormal) return;
    UPBTNSTATE = DOWNBTNSTATE = kSpinNormal;
    Invalidate();
}

LRESULT ThemedSpin::WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            // The timer is started only while HTIMER is zero, so a stream of moves doesn't keep
            // restarting it.
            if (!HTIMER) HTIMER = SetTimer(HWND, TimerId(), kHoverTimerMs, nullptr);
            ArrowsNormal();
            break;
        case WM_NCHITTEST: {
            // Signed: screens left of or above the primary one give negative coordinates.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(HWND, &p);
            RECT client{};
            GetClientRect(HWND, &client);
            const LRESULT hit = ThemedControl::WindowProc(hwnd, message, wParam, lParam);
            // The base class's answer decides whether the pointer is on the arrows; the height
            // only picks which one. With h = 22, rows 1 to 10 light the upper arrow and 11 to 20
            // the lower, while edge rows 0 and 21 light neither.
            if (hit == HTVSCROLL && ISENABLED == 1) {
                // Both states are packed into one number so a single compare finds a change, and
                // hit tests that alter nothing cause no repaint.
                const int h = client.bottom, before = UPBTNSTATE * 8 + DOWNBTNSTATE;
                UPBTNSTATE = DOWNBTNSTATE = kSpinNormal;
                if (p.y >= 1 && 2 * p.y < h)
                    UPBTNSTATE = kSpinHot;
                else if (2 * p.y >= h && p.y < h - 1)
                    DOWNBTNSTATE = kSpinHot;
                if (UPBTNSTATE * 8 + DOWNBTNSTATE != before) Invalidate();
            }
            return hit;
        }
        case WM_LBUTTONUP: {
            RECT r{};
            GetClientRect(HWND, &r);
            r.right += 14;
            ValidateRect(HWND, &r);
            ThemedControl::WindowProc(hwnd, message, wParam, lParam);
            Paint();
            return 0;
        }
        default:
            break;
    }
    return ThemedControl::WindowProc(hwnd, message, wParam, lParam);
}

// The pointer still on the control keeps the arrows as they are; elsewhere both go back to
// normal, repainting only when one changes (the timer runs on, as the hover timers do).
void ThemedSpin::OnTimer() {
    POINT p{};
    RECT r{};
    GetCursorPos(&p);
    GetWindowRect(HWND, &r);
    if (PtInRect(&r, p) && WindowFromPoint(p) == HWND) return;
    ArrowsNormal();
}

void ThemedSpin::Paint() {
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    if (ISREADONLY == 0) STATE = kEditStateEditable;
    // Comes after the editable test so that disabled wins when both apply.
    if (ISENABLED == 0) STATE = UPBTNSTATE = DOWNBTNSTATE = kSpinDisabled;

    PaintBuffers b;
    RECT a{}, origin{}, window{};
    HDC parent = GetParentCanvas(b, a, origin, window);
    if (!parent) return;
    const int ch = a.bottom - 2;
    // Width added for the arrows: 13 at least, growing with tall boxes. A bottom of 22 gives
    // max(13, 11) = 13, one of 30 gives 15.
    const int half = std::max(13, (ch + 2) / 2);
    a.right += half;
    window.right += half;
    origin.right += half;
    CopyControlImage(b, true, a);
    HDC buffer = KeptPaintBuffer(parent, a);
    if (!buffer || !b.copy) return;
    DrawThemedPart(buffer, kEditPart, a);

    const bool mirrored = PWINDOW && PWINDOW->LAYOUT == 1 && LAYOUT == 0;
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    BitBlt(buffer, mirrored ? 14 : 1, 1, aw - 16, ah - 2, b.copy, 0, 0, SRCCOPY | NOMIRRORBITMAP);

    // An odd row goes to the lower arrow: with ah = 23 and a top of 0, m is 10, so up gets 10 rows
    // and down 11.
    const int m = (ah - 2) / 2;
    RECT d{a.right - 14, 1, a.right - 1, 0};
    if (ah > 28) d.left = d.right - m - 1;
    if (mirrored) {
        d.left = 1;
        d.right = half + 1;
    }
    RECT up = d, down = d;
    up.bottom = 1 + m;
    down.top = 1 + m;
    down.bottom = a.bottom - 1;
    if (HTHEMESPIN) {
        ux::DrawBackground(HTHEMESPIN, buffer, kSpinUpPart, UPBTNSTATE, &up, &up);
        ux::DrawBackground(HTHEMESPIN, buffer, kSpinDownPart, DOWNBTNSTATE, &down, &down);
    }
    ValidateRect(HWND, &up);
    ValidateRect(HWND, &down);
    if (mirrored) origin.left -= aw - 2;
    BlitToParent(parent, origin, buffer, a);
    ReleaseBuffers(b);
}

void ThemedSpin::ThemeChanged() {
    ThemedControl::ThemeChanged();
    ux::Close(HTHEMESPIN);
    HTHEMESPIN = ux::Open(HWND, "Spin");
}

}  // namespace vk::theming
