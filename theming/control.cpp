/*
 * Gives a runtime control a visual-style look by subclassing its window. AttachControl copies the
 * control's settings, opens the theme and swaps the window procedure; from then on
 * ControlSubclassProc finds the object through a window property and hands it the messages.
 * Derived classes paint through the buffer, caption and measuring helpers here, into the parent
 * window's DC. Kill undoes the subclassing and frees the handles, and Detach also puts back the
 * look saved at attach time. The counters are shared by the objects and changed without a lock, so
 * objects belong on one thread.
 */
#include "theming/control.h"

#include <algorithm>

#include "runtime/layout.h"
#include "runtime/text.h"
#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"
#include "theming/engine.h"
#include "theming/ux_api.h"

namespace vk::theming {

namespace {

int g_live = 0;
// Counts kept and one-off buffers alike, including attempts that failed.
int g_buffersMade = 0;
// Reuse adds a buffer's size here and Drop takes the same amount off again.
long long g_keptBytes = 0;

constexpr UINT kDefaultFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8025

}  // namespace

ThemedControl::ThemedControl() {
    ++g_live;
    // Starts as "no library" and is cleared only when the engine and the theme module are both
    // there. AttachControl refuses to work while it is 1.
    NOLIB = 1;
    AUTOCLEANUP = 0;
    PROPBUFFER = 0;
    if (Engine().HASLIB && ux::Module()) NOLIB = 0;
}

ThemedControl::~ThemedControl() {
    // By now the derived part is gone, so only the base clean-up can run. A class with more to
    // undo has to call its own Kill from its own destructor.
    ThemedControl::Kill();
    --g_live;
}

int ThemedControl::LiveCount() {
    return g_live;
}

int ThemedControl::BuffersMade() {
    return g_buffersMade;
}

long long ThemedControl::KeptBytes() {
    return g_keptBytes;
}

void KeptBuffer::Drop() {
    // The DC goes before the bitmap, because a bitmap cannot be deleted while it is selected into
    // a DC. Setting bytes to 0 makes a second Drop subtract nothing.
    dc.Reset();
    bitmap.Reset();
    width = height = 0;
    g_keptBytes -= bytes;
    bytes = 0;
}

void DestroyObject(ThemedControl* object) {
    if (!object) return;
    // Kill is virtual and has to run while the object is still whole; from the base destructor it
    // would no longer reach the derived version.
    object->Kill();
    delete object;
}

// Deletes the object itself, so the caller must not touch a member afterwards. The keeper is told
// first, so that it does not hold a pointer to a deleted object.
void ThemedControl::DestroyWithControl() {
    if (KEEPER) KEEPER->Forget(this);
    DestroyObject(this);
}

ui::Window* ThemedControl::RuntimeWindow() const {
    return UIWINDOW ? UIWINDOW : ui::CurrentWindow();
}

LRESULT ThemedControl::CallOld(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // After Kill there is no old procedure, and messages still get the default handling.
    if (!OLDWNDPROCADDR) return DefWindowProcW(hwnd, message, wParam, lParam);
    // CallWindowProcW is needed because SetWindowLongPtrW may return a special handle instead of a
    // callable address.
    return CallWindowProcW(OLDWNDPROCADDR, hwnd, message, wParam, lParam);
}

// Returns 1 only when the control was really subclassed. A return of 0 may come after the settings
// were copied, so filled fields do not prove that the control is attached.
std::uint8_t ThemedControl::AttachControl(std::int32_t control, const char* themeClass, WNDPROC wndProc) {
    const std::string themeName = Clip(themeClass ? themeClass : "");
    ui::Window* w = RuntimeWindow();
    if (NOLIB != 0 || themeName.empty() || !w) return 0;
    using P = ui::Prop;
    NCONTROL = control;
    HWND = w->ControlHandle(control);
    HPARENTWND = w->ClientHandle();
    CAPTION = Cut(w->Prop(control, P::Text), 255);
    BGCOLOR = w->PropInt(control, P::Background);
    if (HWND) {
        // A control on the toolbar paints into the toolbar.
        ::HWND bar = FindWindowExA(w->Handle(), nullptr, "VkToolBar", nullptr);
        if (!bar) bar = FindWindowExA(w->ClientHandle(), nullptr, "VkToolBar", nullptr);
        if (bar && GetParent(HWND) == bar) HPARENTWND = bar;
    }
    ISVISIBLE = Clip(w->Prop(control, P::Visible)).empty() ? 0 : 1;
    const ui::FontInfo font = w->Font(control);
    FONTNAME = Cut(font.face, 254);
    // FONTSIZE is one byte: without the clamp a size of 300 would wrap to 44 instead of stopping
    // at 255.
    FONTSIZE = static_cast<std::uint8_t>(std::clamp(font.size, 0, 255));
    FONTCOLOR = font.color;
    FONTSTYLE = font.style;
    ISENABLED = w->PropInt(control, P::Enabled) ? 1 : 0;
    ISREADONLY = w->PropInt(control, P::ReadOnly) ? 1 : 0;
    HASVSCROLL = w->PropInt(control, P::VScroll) ? 1 : 0;
    HASHSCROLL = w->PropInt(control, P::HScroll) ? 1 : 0;
    BTHEMENAME = Cut(themeName, 254);
    if (!HWND) return 0;
    HTHEME = ux::Open(HWND, BTHEMENAME.c_str());
    if (!HTHEME) return 0;
    STATE = 1;
    // Saved before the lines below overwrite these settings, because Detach restores them from
    // here.
    ORGSTATE.BTRN = w->PropInt(control, P::Transparent) ? 1 : 0;
    ORGSTATE.BFLAT = w->PropInt(control, P::Flat) ? 1 : 0;
    ORGSTATE.BBOXED = static_cast<std::uint8_t>(w->PropInt(control, P::Appearance));
    const int type = w->PropInt(control, P::Type);
    // A radio button only becomes transparent. Other controls lose their own border, so that it
    // does not show beside the themed one, except a list with Drop 0, which keeps its look.
    if (type == static_cast<int>(ui::Kind::Radio)) {
        w->SetProp(control, P::Transparent, "1");
    } else if (!(type == static_cast<int>(ui::Kind::List) && w->PropInt(control, P::Drop) == 0)) {
        w->SetProp(control, P::Flat, "1");
        w->SetProp(control, P::Appearance, "0");
    }
    // Set before the procedure is swapped: ControlSubclassProc answers 1 without passing the
    // message on when the property is missing, so a message arriving in between would be lost.
    SetPropA(HWND, kControlProp, reinterpret_cast<HANDLE>(this));
    OLDWNDPROCADDR = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        HWND, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(wndProc ? wndProc : &ThemedControl::ControlSubclassProc)));
    if (!OLDWNDPROCADDR) RemovePropA(HWND, kControlProp);
    return OLDWNDPROCADDR ? 1 : 0;
}

LRESULT CALLBACK ThemedControl::ControlSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<ThemedControl*>(GetPropA(hwnd, kControlProp));
    if (!object) return 1;
    return object->WindowProc(hwnd, message, wParam, lParam);
}

LRESULT ThemedControl::WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            if (!HTIMER) HTIMER = SetTimer(HWND, TimerId(), kHoverTimerMs, nullptr);
            // The old procedure paints first and Paint draws over it; the other way round the
            // control would cover the themed look.
            CallOld(hwnd, message, wParam, lParam);
            Paint();
            return 1;
        }
        case WM_ENABLE:
            // Kept up to date here because Refresh does not read the enabled state again.
            ISENABLED = wParam ? 1 : 0;
            Invalidate();
            break;
        case WM_TIMER:
            OnTimer();
            break;
        case WM_THEMECHANGED:
            ThemeChanged();
            return 0;
        case WM_DESTROY:
            if (AUTOCLEANUP == 1) {
                // The old procedure does not see this message, and the object is gone afterwards;
                // the controls keep their own state until WM_NCDESTROY, so nothing leaks.
                DestroyWithControl();
                return 1;
            }
            break;
        default:
            break;
    }
    return CallOld(hwnd, message, wParam, lParam);
}

// HTIMER, OLDWNDPROCADDR and HTHEME are cleared as they are released, so a later call from the
// destructor does not release them twice. HWND, NCONTROL and HPARENTWND stay set, because Detach
// still needs them after Kill.
void ThemedControl::Kill() {
    if (HTIMER) {
        KillTimer(HWND, TimerId());
        HTIMER = 0;
    }
    if (OLDWNDPROCADDR) {
        // While the window still exists: the old procedure back, then the property.
        if (HWND && IsWindow(HWND)) {
            SetWindowLongPtrW(HWND, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OLDWNDPROCADDR));
            RemovePropA(HWND, kControlProp);
        }
        OLDWNDPROCADDR = nullptr;
    }
    // Wine shares and counts theme handles per class: an unclosed one stays for the process.
    ux::Close(HTHEME);
    HTHEME = nullptr;
    keptBuffer_.Drop();
    keptCopy_.Drop();
}

void ThemedControl::Detach() {
    // First of all, so that the property changes and redraws below reach the control's own
    // procedure and not the themed one.
    Kill();
    ui::Window* w = RuntimeWindow();
    // The number must still belong to the same window handle, or the saved look would be applied
    // to another control.
    if (w && HWND && IsWindow(HWND) && w->ControlHandle(NCONTROL) == HWND) {
        using P = ui::Prop;
        w->SetProp(NCONTROL, P::Transparent, ORGSTATE.BTRN ? "1" : "0");
        w->SetProp(NCONTROL, P::Flat, ORGSTATE.BFLAT ? "1" : "0");
        w->SetProp(NCONTROL, P::Appearance, std::to_string(ORGSTATE.BBOXED));
    }
    if (HWND && IsWindow(HWND)) {
        RedrawWindow(HWND, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        if (HPARENTWND && IsWindow(HPARENTWND)) {
            RECT r;
            GetWindowRect(HWND, &r);
            // The rectangle is converted from screen to parent coordinates as two points, its top
            // left and bottom right corners.
            MapWindowPoints(nullptr, HPARENTWND, reinterpret_cast<POINT*>(&r), 2);
            InflateRect(&r, 1, 1);  // the ring lay one pixel outside the control's client area
            RedrawWindow(HPARENTWND, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
}

void ThemedControl::Invalidate() {
    RECT r;
    if (HWND && GetClientRect(HWND, &r)) InvalidateRect(HWND, &r, TRUE);
}

void ThemedControl::ThemeChanged() {
    // A theme handle does not survive a change of theme, so it is closed and opened again for the
    // same class name.
    ux::Close(HTHEME);
    HTHEME = ux::Open(HWND, BTHEMENAME.c_str());
    // Visual styles went off: a frame that can no longer be drawn would leave the control with no
    // border at all, so the plain look comes back.
    if (!HTHEME) Detach();
}

std::uint8_t ThemedControl::RefreshShown() {
    ui::Window* w = ui::CurrentWindow();
    // Reads only while the control's own window is the current one; otherwise the earlier values
    // stay. A control on a toolbar has the bar as HPARENTWND, so it keeps what AttachControl read.
    if (!w || w->ClientHandle() != HPARENTWND) return 0;
    using P = ui::Prop;
    ISVISIBLE = Clip(w->Prop(NCONTROL, P::Visible)).empty() ? 0 : 1;
    PROPBUFFER = static_cast<std::uint8_t>(w->PropInt(0, P::Layout2));
    return 1;
}

std::uint8_t ThemedControl::Refresh() {
    if (!RefreshShown()) return 0;
    ui::Window* w = ui::CurrentWindow();
    using P = ui::Prop;
    ISREADONLY = w->PropInt(NCONTROL, P::ReadOnly) == 1 ? 1 : 0;
    HASVSCROLL = w->PropInt(NCONTROL, P::VScroll) ? 1 : 0;
    HASHSCROLL = w->PropInt(NCONTROL, P::HScroll) ? 1 : 0;
    CAPTION = Cut(w->Prop(NCONTROL, P::Text), 255);
    BGCOLOR = w->PropInt(NCONTROL, P::Background);
    LAYOUT = static_cast<std::uint8_t>(w->PropInt(NCONTROL, P::Layout));
    // The first setting that is 1 decides: JustifyOffset gives 1, JustifyMode 2, Justify 0. With
    // none of them set, ALIGN keeps its earlier value.
    if (w->PropInt(NCONTROL, P::JustifyOffset) == 1)
        ALIGN = 1;
    else if (w->PropInt(NCONTROL, P::JustifyMode) == 1)
        ALIGN = 2;
    else if (w->PropInt(NCONTROL, P::Justify) == 1)
        ALIGN = 0;
    return 1;
}

HDC ThemedControl::GetParentCanvas(PaintBuffers& b, RECT& client, RECT& origin, RECT& window) {
    b.parentDC = win::WindowDC(HPARENTWND);
    if (!b.parentDC) return nullptr;
    GetClientRect(HWND, &client);
    // Two extra pixels each way leave room for a ring one pixel wide around the control: a client
    // area of 100 by 20 gives 102 by 22. Buffers made from this size include the ring.
    client.right += 2;
    client.bottom += 2;
    GetWindowRect(HWND, &window);
    origin = RECT{0, 0, 0, 0};
    MapWindowPoints(HWND, HPARENTWND, reinterpret_cast<POINT*>(&origin), 2);
    return b.parentDC.Get();
}

void ThemedControl::CopyControlImage(PaintBuffers& b, bool copy, const RECT& size) {
    win::WindowDC control(HWND);
    if (!control) return;
    const int w = size.right - size.left, h = size.bottom - size.top;
    b.copy = Reuse(keptCopy_, control.Get(), size);
    // With copy false the caller gets the buffer black, at the right size.
    if (b.copy && copy) BitBlt(b.copy, 0, 0, w, h, control.Get(), 0, 0, SRCCOPY);
}

HDC ThemedControl::KeptPaintBuffer(HDC reference, const RECT& size) {
    return Reuse(keptBuffer_, reference, size);
}

HDC ThemedControl::Reuse(KeptBuffer& kept, HDC reference, const RECT& size) {
    if (!reference) return nullptr;
    const int w = size.right - size.left, h = size.bottom - size.top;
    if (kept.dc && kept.width == w && kept.height == h) {
        // What the last paint changed in the DC goes back (SaveDC was taken when it was made),
        // and the bitmap is black again, as a new bitmap is.
        RestoreDC(kept.dc.Get(), -1);
        // RestoreDC used up the saved state, so it is saved again for the next paint.
        SaveDC(kept.dc.Get());
        PatBlt(kept.dc.Get(), 0, 0, w, h, BLACKNESS);
        return kept.dc.Get();
    }
    // Dropped before the new one is made, so that its bytes leave the total first.
    kept.Drop();
    kept.dc.Reset(CreateCompatibleDC(reference));
    kept.bitmap.Reset(CreateCompatibleBitmap(reference, w, h));
    ++g_buffersMade;
    if (!kept.dc || !kept.bitmap) {
        kept.Drop();
        return nullptr;
    }
    SelectObject(kept.dc.Get(), kept.bitmap.Get());
    // Saved after the bitmap is selected. A state saved earlier would bring back the DC's default
    // one-pixel bitmap on the next RestoreDC.
    SaveDC(kept.dc.Get());
    kept.width = w;
    kept.height = h;
    // 102 by 22 pixels at 32 bits count as 8976 bytes. Depths below 8 count as one byte a pixel,
    // and the cast comes first so that the product is not computed as int.
    kept.bytes = static_cast<long long>(w) * h * std::max(GetDeviceCaps(reference, BITSPIXEL), 8) / 8;
    g_keptBytes += kept.bytes;
    return kept.dc.Get();
}

// A one-off buffer owned by b and freed by ReleaseBuffers; unlike the kept ones it does not enter
// g_keptBytes.
HDC ThemedControl::CreateBuffer(PaintBuffers& b, HDC reference, const RECT& size) {
    if (!reference) return nullptr;
    b.bufferDC.Reset(CreateCompatibleDC(reference));
    b.bufferBitmap.Reset(CreateCompatibleBitmap(reference, size.right - size.left, size.bottom - size.top));
    ++g_buffersMade;
    if (!b.bufferDC || !b.bufferBitmap) return nullptr;
    SelectObject(b.bufferDC.Get(), b.bufferBitmap.Get());
    return b.bufferDC.Get();
}

void ThemedControl::DrawThemedPart(HDC dc, int part, const RECT& rect) {
    // The parent's background goes down first, because a themed part may be partly transparent and
    // the buffer holds nothing useful yet.
    ux::DrawParentBackground(HWND, dc, &rect);
    if (HTHEME) ux::DrawBackground(HTHEME, dc, part, STATE, &rect, &rect);
}

void ThemedControl::BlitToParent(HDC parent, const RECT& origin, HDC memory, const RECT& size) {
    // Starts one pixel up and left of the client area, since the buffer includes the ring: an
    // origin of 50, 30 is copied to 49, 29.
    BitBlt(parent, origin.left - 1, origin.top - 1, size.right - size.left, size.bottom - size.top, memory, 0,
           0, SRCCOPY);
}

void ThemedControl::ReleaseBuffers(PaintBuffers& b) {
    b.parentDC.Reset();
    b.bufferDC.Reset();
    b.bufferBitmap.Reset();
    // Only forgotten, not freed: the DC belongs to keptCopy_ and is used again for the next paint.
    b.copy = nullptr;
}

void ThemedControl::DrawCaption(HDC dc, const RECT& rect, const std::string& text, bool defaultFormat,
                                UINT format, bool black, std::uint32_t colour, HFONT font) {
    const UINT f = defaultFormat ? kDefaultFormat : format;
    win::SelectIn selected(dc, font);
    // Transparent, so that the text leaves the background already in the buffer visible between
    // its letters.
    const int mode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, black ? RGB(0, 0, 0) : ResolveColor(static_cast<std::int32_t>(colour)));
    RECT r = rect;
    const std::wstring wide = win::Wide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, f);
    SetBkMode(dc, mode);
}

void ThemedControl::MeasureTextRect(HDC dc, RECT& rect, const std::string& text, bool defaultFormat,
                                    UINT format, HFONT font) {
    // DT_CALCRECT draws nothing; DrawTextW writes the size it needs into the caller's rectangle
    // instead.
    const UINT f = (defaultFormat ? kDefaultFormat : format) | DT_CALCRECT;
    win::SelectIn selected(dc, font);
    const std::wstring wide = win::Wide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, f);
}

std::int32_t ThemedControl::MeasureTextWidth(HDC dc, const RECT& rect, const std::string& text,
                                             bool defaultFormat, UINT format, HFONT font) {
    if (Clip(text).empty()) return 0;
    RECT r = rect;
    // Extra room, so that a format that wraps or shortens text does not measure the caption
    // squeezed into rect.
    r.right += 1000;
    const UINT f = (defaultFormat ? kDefaultFormat : format) | DT_CALCRECT;
    win::SelectIn selected(dc, font);
    const int mode = SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const std::wstring wide = win::Wide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, f);
    SetBkMode(dc, mode);
    return r.right - r.left;
}

int ThemedControl::Scaled(int pixels) {
    // Read once and kept for the life of the process, with 96 as the fallback. At 144 dpi, 14
    // pixels become 21.
    static const int dpi = [] {
        win::WindowDC screen(nullptr);
        const int v = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
        return v > 0 ? v : 96;
    }();
    return MulDiv(pixels, dpi, 96);
}

COLORREF ThemedControl::ResolveColor(std::int32_t colour) {
    // Has to come before the next test: -1 is 0xFFFFFFFF, whose high bits are set too, and it
    // would be taken as system colour 255.
    if (colour == -1) return GetSysColor(COLOR_BTNFACE);
    // A set bit in the top four marks a system colour whose index is the low byte; other values
    // are plain RGB colours.
    if (static_cast<std::uint32_t>(colour) & 0xF0000000u) return GetSysColor(colour & 0xFF);
    return static_cast<COLORREF>(colour);
}

}  // namespace vk::theming
