/*
 * Draws check boxes and radio buttons that lie on a themed sheet, while the control's own
 * procedure goes on handling clicks and the check state. ButtonsOnSheet creates the objects, ties
 * them to the sheet and registers them with the manager. Mouse messages and the hover timer only
 * change flags and invalidate; Paint later turns the flags into a state number and builds the
 * picture in a buffer before copying it to the parent. Sheet and button refer to each other, so
 * whichever goes first must tell the other, through ForgetPart or SheetGone.
 */
#include "theming/button.h"

#include "runtime/layout.h"
#include "runtime/text.h"
#include "runtime/win32/window.h"
#include "theming/ux_api.h"

namespace vk::theming {

namespace {

using P = ui::Prop;

// The high bit marks a system colour for ResolveColor, which takes the low byte 0x11 as the index,
// COLOR_GRAYTEXT.
constexpr std::uint32_t kGreyText = 0x80000011;

}  // namespace

// The base destructor runs only ThemedControl::Kill, which knows nothing of the sheet, so the
// button has to leave the sheet here. After an earlier Kill, PSHEET is already null.
ThemedButton::~ThemedButton() {
    ThemedButton::Kill();
}

// Unchecked states are 1 to 4 and checked ones 5 to 8, in the order normal, hot, pressed,
// disabled. Disabled wins over pressed and pressed over hot: checked, pressed and hot gives 5 + 2
// = 7.
std::int32_t ThemedButton::StateFor(bool checked, bool disabled, bool pressed, bool hot) {
    const std::int32_t base = checked ? 5 : 1;
    if (disabled) return base + 3;
    if (pressed) return base + 2;
    if (hot) return base + 1;
    return base;
}

std::uint8_t ThemedButton::Init(std::int32_t control) {
    DONOTTHEME = 0;
    const std::uint8_t attached = AttachControl(control, "Button");
    ui::Window* w = RuntimeWindow();
    BUTTONTYPE =
        w && w->PropInt(control, P::Type) == static_cast<int>(ui::Kind::Check) ? kCheckBoxPart : kRadioPart;
    // Has to follow AttachControl, which saves the control's own Transparent value for Detach and
    // sets a radio button's to 1.
    if (attached && w) w->SetProp(control, P::Transparent, "0");
    return attached;
}

void ThemedButton::Kill() {
    if (PSHEET) PSHEET->ForgetPart(this);
    PSHEET = nullptr;
    ThemedControl::Kill();
}

void ThemedButton::SheetGone() {
    // Cleared before Detach, whose call to the virtual Kill would otherwise call ForgetPart on the
    // sheet that is just letting go.
    PSHEET = nullptr;
    Detach();
}

LRESULT ThemedButton::WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (DONOTTHEME != 0) return CallOld(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_LBUTTONDOWN:
            LMBFLAG = 1;
            Invalidate();
            break;
        case WM_LBUTTONUP:
            LMBFLAG = 0;
            Invalidate();
            break;
        case WM_MOUSEMOVE: {
            if (!HTIMER) HTIMER = SetTimer(HWND, TimerId(), kHoverTimerMs, nullptr);
            // Taken unsigned: a point left of or above the control (captured mouse) is outside.
            const POINT p{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
            RECT r;
            GetClientRect(HWND, &r);
            // With the mouse captured, x = -5 arrives as 65531, far to the right of the control.
            ISHOVERED = PtInRect(&r, p) ? 1 : 0;
            Invalidate();
            break;
        }
        case WM_ERASEBKGND:
            // Reports the background as erased, which avoids flicker; Paint fills it in the
            // buffer.
            return 1;
        case WM_PAINT:
        case WM_NCPAINT:
            Paint();
            return 1;
        default:
            break;
    }
    return ThemedControl::WindowProc(hwnd, message, wParam, lParam);
}

void ThemedButton::OnTimer() {
    RECT r;
    POINT cursor;
    GetWindowRect(HWND, &r);
    GetCursorPos(&cursor);
    // Being inside the rectangle is not enough: with another window on top the pointer counts as
    // gone. The next mouse move starts the timer again.
    if (PtInRect(&r, cursor) && WindowFromPoint(cursor) == HWND) return;
    KillTimer(HWND, TimerId());
    HTIMER = 0;
    ISHOVERED = 0;
    Invalidate();
}

void ThemedButton::Paint() {
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    PaintBuffers b;
    RECT c{}, origin{}, window{};
    HDC parent = GetParentCanvas(b, c, origin, window);
    if (!parent) return;
    HDC buffer = KeptPaintBuffer(parent, c);
    if (!buffer) return;
    ui::Window* w = RuntimeWindow();
    // Without a sheet, or when PROPBUFFER is set, the window's background colour stands in for the
    // pane; with no window, -1 resolves to the button face.
    if (PROPBUFFER == 0 && PSHEET) {
        PSHEET->DrawPaneFor(buffer, HWND, c);
    } else {
        win::UniqueBrush brush(CreateSolidBrush(ResolveColor(w ? w->PropInt(0, P::Background) : -1)));
        FillRect(buffer, &c, brush.Get());
    }
    if (BGCOLOR != -1) {
        const RECT r{c.left, c.top, c.right, c.bottom + 1};
        win::UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(BGCOLOR)));
        FillRect(buffer, &r, brush.Get());
    }
    const bool checked = SendMessageA(HWND, BM_GETCHECK, 0, 0) == 1;  // indeterminate draws unchecked
    STATE = StateFor(checked, ISENABLED == 0, LMBFLAG == 1, ISHOVERED == 1);

    // The weight is tested as bits. For 700, & 100 gives 36, so the first test fails and the
    // second makes it bold; 400 gives 0 and 144 and stays normal.
    int weight = FW_NORMAL;
    if ((FONTSTYLE & 100) == 100)
        weight = 100;
    else if ((FONTSTYLE & 700) == 700)
        weight = FW_BOLD;
    win::UniqueFont font(
        CreateFontA(-MulDiv(FONTSIZE, GetDeviceCaps(parent, LOGPIXELSY), 72), 0, 0, 0, weight,
                    (FONTSTYLE & ui::kFontItalic) != 0, (FONTSTYLE & ui::kFontUnderline) != 0,
                    (FONTSTYLE & ui::kFontStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, FONTNAME.c_str()));
    const int box = Scaled(ALIGN == 1 ? 16 : 14);
    RECT t = c;
    if (ALIGN == 1) {
        t.left += 1;
        t.right -= box;  // the caption stops where the box begins
    } else {
        t.left += Scaled(16);
    }
    DrawCaption(buffer, t, CAPTION, false, kButtonCaptionFormat, false, ISENABLED ? FONTCOLOR : kGreyText,
                font.Get());
    if (GetFocus() == HWND) {
        t.left -= ALIGN == 1 ? 1 : 2;
        t.top += 1;
        t.bottom -= 2;
        // A blank caption measures 0, which leaves a focus rectangle 4 pixels wide.
        t.right = t.left + MeasureTextWidth(buffer, t, CAPTION, false, kButtonCaptionFormat, font.Get()) + 4;
        DrawFocusRect(buffer, &t);
    }
    font.Reset();
    RECT boxRect = c;
    if (ALIGN == 1)
        boxRect.left = boxRect.right - box;
    else
        boxRect.right = boxRect.left + box;
    ux::DrawBackground(HTHEME, buffer, BUTTONTYPE, STATE, &boxRect, &boxRect);
    BitBlt(parent, origin.left, origin.top, window.right - window.left, window.bottom - window.top, buffer, 0,
           0, SRCCOPY);
    ReleaseBuffers(b);
    // BeginPaint is not used, so the update region must be cleared here or Windows would keep
    // sending WM_PAINT.
    ValidateRect(HWND, nullptr);
}

void ButtonsOnSheet(ThemedWindow& manager, ui::Window& window, ThemedControl* object, std::int32_t control) {
    auto* sheet = dynamic_cast<ThemedSheet*>(object);
    if (!sheet || !sheet->Attached()) return;
    const int last = window.ControlCount();
    for (int n = 1; n <= last; ++n) {
        const int type = window.PropInt(n, P::Type);
        if (type != static_cast<int>(ui::Kind::Check) && type != static_cast<int>(ui::Kind::Radio)) continue;
        if (!OnSheetTabs(window, n, control) || window.PropInt(n, P::Flat) == 1 ||
            !Clip(window.Prop(n, P::Icon)).empty() || manager.FindControl(n))
            continue;
        auto* button = new ThemedButton();
        // Sheet and window are set before Init, because AttachControl reads the control's
        // properties through UIWINDOW when it is set.
        button->PSHEET = sheet;
        button->UIWINDOW = &window;
        (void)button->Init(n);
        sheet->AddPart(button);
        manager.RegisterControl(button, n, static_cast<std::uint8_t>(type));
    }
}

}  // namespace vk::theming
