// The base of every themed control: one object stands beside one control of a runtime window,
// subclasses it, finds itself again through a window property, ticks a 100 ms hover timer, and
// after the control's own painting composes the themed look off screen and copies it into the
// parent window over the control's place.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "runtime/win32/scoped_win.h"

namespace vk::ui {
class Window;
}

namespace vk::theming {

class ThemeEngine;
class ThemedControl;
class ThemedWindow;

// What keeps themed objects in its lists (the themed-window manager): told when an object destroys
// itself with its control, so that it is not freed twice.
class ObjectKeeper {
  public:
    virtual void Forget(ThemedControl* object) = 0;

  protected:
    ~ObjectKeeper() = default;
};

inline constexpr char kControlProp[] = "PXPControlClassAddr";
inline constexpr UINT kHoverTimerMs = 100;

// What one themed paint holds. Declared so that the parent DC goes first, then each DC before
// its bitmap (the order ReleaseBuffers keeps); every way out of a paint releases all of it. The
// buffer and the copy of the control's image that the object keeps between paints are lent here.
struct PaintBuffers {
    win::UniqueBitmap bufferBitmap;
    win::UniqueDC bufferDC;
    win::WindowDC parentDC;
    HDC copy = nullptr;  // CopyControlImage's, kept by the object
};

// An off-screen bitmap in its memory DC, kept from one paint to the next while its size stays:
// under Wine making and deleting them cost more than the rest of a small control's paint. The DC
// goes before its bitmap.
struct KeptBuffer {
    win::UniqueBitmap bitmap;
    win::UniqueDC dc;
    int width = 0, height = 0;
    long long bytes = 0;  // the bitmap's pixels
    void Drop();
};

class ThemedControl {
  public:
    // Read or set from outside the object: by the manager, the factory and tests.
    std::uint8_t ISENABLED = 0;
    std::uint8_t ISREADONLY = 0;
    std::uint8_t ISEIP = 0;
    std::string CAPTION;  // 255 characters at most
    UINT_PTR HTIMER = 0;
    ::HWND HWND = nullptr;
    ::HWND HPARENTWND = nullptr;
    WNDPROC OLDWNDPROCADDR = nullptr;
    std::int32_t STATE = 0;
    std::uint8_t NOLIB = 1;
    std::uint8_t AUTOCLEANUP = 0;
    ThemedWindow* PWINDOW = nullptr;
    ObjectKeeper* KEEPER = nullptr;  // the manager whose lists hold the object, while they do
    // The runtime window whose control this is: where the control's properties are read and set.
    ui::Window* UIWINDOW = nullptr;

    // Construct: NOLIB = 0 when the visual-styles library is loaded.
    ThemedControl();
    virtual ~ThemedControl();
    ThemedControl(const ThemedControl&) = delete;
    ThemedControl& operator=(const ThemedControl&) = delete;

    // The eight virtual operations, in slot order.
    virtual std::uint8_t Init(std::int32_t control) = 0;
    virtual void Kill();
    virtual void Paint() = 0;
    virtual void OnTimer() {}
    virtual void Invalidate();
    virtual LRESULT WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void ThemeChanged();
    virtual std::uint8_t Refresh();
    // Of Refresh, only whether the control shows and the window's buffer setting; 0 (nothing read)
    // when the current window is not the control's.
    std::uint8_t RefreshShown();

    // Subclasses the control with wndProc (null: ControlSubclassProc) after reading its settings
    // and opening the theme class list; 1 when subclassed.
    std::uint8_t AttachControl(std::int32_t control, const char* themeClass, WNDPROC wndProc = nullptr);
    static LRESULT CALLBACK ControlSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Takes the themed look off for good: Kill, then the transparent, flat and boxed settings found
    // at attach time go back, and the control repaints plain.
    void Detach();
    bool Attached() const { return OLDWNDPROCADDR != nullptr; }

    // The shared off-screen sequence.
    HDC GetParentCanvas(PaintBuffers& b, RECT& client, RECT& origin, RECT& window);
    void CopyControlImage(PaintBuffers& b, bool copy, const RECT& size);
    // A new buffer, owned by the paint (the list keeps its bitmap as its header).
    HDC CreateBuffer(PaintBuffers& b, HDC reference, const RECT& size);
    // The object's kept buffer of that size, as a new one would be: black, the DC as made.
    HDC KeptPaintBuffer(HDC reference, const RECT& size);
    void DrawThemedPart(HDC dc, int part, const RECT& rect);
    void BlitToParent(HDC parent, const RECT& origin, HDC memory, const RECT& size);
    static void ReleaseBuffers(PaintBuffers& b);

    static void DrawCaption(HDC dc, const RECT& rect, const std::string& text, bool defaultFormat,
                            UINT format, bool black, std::uint32_t colour, HFONT font);
    static void MeasureTextRect(HDC dc, RECT& rect, const std::string& text, bool defaultFormat, UINT format,
                                HFONT font);
    static std::int32_t MeasureTextWidth(HDC dc, const RECT& rect, const std::string& text,
                                         bool defaultFormat, UINT format, HFONT font);
    static COLORREF ResolveColor(std::int32_t colour);
    // A pixel size of the layer at the screen's resolution (the figures are for 96 dots an inch).
    static int Scaled(int pixels);

    // Objects alive now (tests: every object is destroyed exactly once).
    static int LiveCount();
    // Off-screen buffers (a memory DC and its bitmap) made so far, kept or per paint (tests).
    static int BuffersMade();
    // The bytes of the bitmaps kept between paints by the objects alive now (tests).
    static long long KeptBytes();

  protected:
    // What the object read of its control and uses in its own drawing.
    std::int32_t NCONTROL = 0;
    std::uint8_t ISVISIBLE = 0;
    std::uint8_t ISHOVERED = 0;
    std::uint8_t HASVSCROLL = 0;
    std::uint8_t HASHSCROLL = 0;
    std::uint8_t LAYOUT = 0;
    std::int32_t BGCOLOR = -1;
    std::string FONTNAME;  // 254 characters at most
    std::uint8_t FONTSIZE = 0;
    std::uint32_t FONTCOLOR = 0;
    std::int32_t FONTSTYLE = 0;
    std::uint8_t ALIGN = 0;
    std::uint8_t PROPBUFFER = 0;
    HANDLE HTHEME = nullptr;

    LRESULT CallOld(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Its control is being destroyed and the object cleans up after itself: it leaves its
    // manager's lists and is freed.
    void DestroyWithControl();
    UINT_PTR TimerId() const { return reinterpret_cast<UINT_PTR>(this); }
    ui::Window* RuntimeWindow() const;

  private:
    // The transparent, flat and boxed settings found at attach, given back by Detach.
    struct OrgState {
        std::uint8_t BTRN = 0;
        std::uint8_t BFLAT = 0;
        std::uint8_t BBOXED = 0;
    };
    OrgState ORGSTATE;
    std::string BTHEMENAME;  // 254 characters at most

    static HDC Reuse(KeptBuffer& kept, HDC reference, const RECT& size);
    KeptBuffer keptBuffer_;
    KeptBuffer keptCopy_;
};

// Kill, then free the object.
void DestroyObject(ThemedControl* object);

}  // namespace vk::theming
