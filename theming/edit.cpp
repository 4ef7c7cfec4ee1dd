/*
 * Paints a one-pixel themed frame round an entry: Paint copies what the entry has drawn itself,
 * lays it over the style's edit part in the kept buffer and puts the result on the parent.
 */
#include "theming/edit.h"

#include "theming/window.h"

namespace vk::theming {

std::uint8_t ThemedEdit::Init(std::int32_t control) {
    return AttachControl(control, "Edit");
}

void ThemedEdit::Paint() {
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    if (ISREADONLY == 0) STATE = kEditStateEditable;
    // Tested last, so a disabled entry gets the disabled state whether or not it is read-only.
    if (ISENABLED == 0) STATE = kEditStateDisabled;

    PaintBuffers b;
    RECT client{}, origin{}, window{};
    HDC parent = GetParentCanvas(b, client, origin, window);
    if (!parent) return;
    const RECT a = client;  // client area + 2 each way
    CopyControlImage(b, true, a);
    HDC buffer = KeptPaintBuffer(parent, a);
    if (!buffer || !b.copy) return;
    DrawThemedPart(buffer, kEditPart, a);
    const int w = a.right - a.left - 2, h = a.bottom - a.top - 2;
    int x = 1;
    if (PWINDOW && PWINDOW->LAYOUT == 1 && LAYOUT == 0) {  // a left-to-right entry in a mirrored window
        x = 0;
        origin.left -= w;
    }
    BitBlt(buffer, x, 1, w, h, b.copy, 0, 0, SRCCOPY | NOMIRRORBITMAP);
    BlitToParent(parent, origin, buffer, a);
    ReleaseBuffers(b);
}

}  // namespace vk::theming
