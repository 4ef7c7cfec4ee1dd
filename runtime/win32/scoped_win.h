// Move-only holders for every Win32 handle the program owns: the handle is released in the
// destructor, so no exit path leaks one. Copying is deleted; moving hands the ownership on.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <utility>

namespace vk::win {

// A top-down 32-bit DIB section of `width` × `height` (rows from the top, a uint32 0x00RRGGBB a
// pixel), compatible with `dc` (null: the screen); `bits` gets its pixels. Null on failure.
inline HBITMAP CreateTopDownDib(HDC dc, int width, int height, std::uint32_t*& bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = dib ? static_cast<std::uint32_t*>(p) : nullptr;
    return dib;
}

// Traits: `Handle` type, `Invalid()` value, `Close(Handle)`.
template <class Traits>
class Unique {
  public:
    using Handle = typename Traits::Handle;

    Unique() = default;
    explicit Unique(Handle h) : h_(h) {}
    ~Unique() { Reset(); }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : h_(other.Release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    Handle Get() const { return h_; }
    explicit operator bool() const { return Traits::Valid(h_); }
    // Gives the handle up without releasing it.
    Handle Release() { return std::exchange(h_, Traits::Invalid()); }
    void Reset(Handle h = Traits::Invalid()) {
        if (Traits::Valid(h_)) Traits::Close(h_);
        h_ = h;
    }

  private:
    Handle h_ = Traits::Invalid();
};

namespace detail {
// Kernel handles: CreateFile answers INVALID_HANDLE_VALUE, most others NULL; both mean "none".
struct KernelTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Close(Handle h) { CloseHandle(h); }
};
template <class T>
struct GdiTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static bool Valid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DeleteObject(h); }
};
struct IconTraits {
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    static bool Valid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DestroyIcon(h); }
};
struct MemoryDCTraits {
    using Handle = HDC;
    static Handle Invalid() { return nullptr; }
    static bool Valid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { DeleteDC(h); }
};
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static bool Valid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { FreeLibrary(h); }
};
}  // namespace detail

using UniqueHandle = Unique<detail::KernelTraits>;
using UniqueBrush = Unique<detail::GdiTraits<HBRUSH>>;
using UniqueFont = Unique<detail::GdiTraits<HFONT>>;
using UniqueBitmap = Unique<detail::GdiTraits<HBITMAP>>;
using UniquePen = Unique<detail::GdiTraits<HPEN>>;
using UniqueRegion = Unique<detail::GdiTraits<HRGN>>;
using UniqueIcon = Unique<detail::IconTraits>;
// A DC made with CreateCompatibleDC or CreateDC (released with DeleteDC).
using UniqueDC = Unique<detail::MemoryDCTraits>;
using UniqueModule = Unique<detail::ModuleTraits>;

// A DC lent by GetDC or GetWindowDC, given back to its window with ReleaseDC.
class WindowDC {
  public:
    WindowDC() = default;
    explicit WindowDC(HWND hwnd, bool whole_window = false)
        : hwnd_(hwnd), dc_(whole_window ? GetWindowDC(hwnd) : GetDC(hwnd)) {}
    ~WindowDC() { Reset(); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    WindowDC(WindowDC&& o) noexcept : hwnd_(o.hwnd_), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDC& operator=(WindowDC&& o) noexcept {
        if (this != &o) {
            Reset();
            hwnd_ = o.hwnd_;
            dc_ = std::exchange(o.dc_, nullptr);
        }
        return *this;
    }
    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    // Gives the DC back to its window now.
    void Reset() {
        if (dc_) ReleaseDC(hwnd_, dc_);
        dc_ = nullptr;
    }

  private:
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// An object selected into a DC for the holder's lifetime; the previous one goes back at the end.
class SelectIn {
  public:
    SelectIn(HDC dc, HGDIOBJ obj) : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
    ~SelectIn() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectIn(const SelectIn&) = delete;
    SelectIn& operator=(const SelectIn&) = delete;
    SelectIn(SelectIn&& o) noexcept : dc_(o.dc_), old_(std::exchange(o.old_, nullptr)) {}
    SelectIn& operator=(SelectIn&&) = delete;
    // False when nothing was selected (no DC, no object, or the selection failed).
    explicit operator bool() const { return old_ != nullptr; }

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// A comctl32 subclass (SetWindowSubclass), removed while the window still exists.
class Subclass {
  public:
    Subclass() = default;
    Subclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
        if (hwnd && SetWindowSubclass(hwnd, proc, id, data)) {
            hwnd_ = hwnd;
            proc_ = proc;
            id_ = id;
        }
    }
    ~Subclass() { Reset(); }
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;
    Subclass(Subclass&& o) noexcept : hwnd_(std::exchange(o.hwnd_, nullptr)), proc_(o.proc_), id_(o.id_) {}
    Subclass& operator=(Subclass&& o) noexcept {
        if (this != &o) {
            Reset();
            hwnd_ = std::exchange(o.hwnd_, nullptr);
            proc_ = o.proc_;
            id_ = o.id_;
        }
        return *this;
    }
    explicit operator bool() const { return hwnd_ != nullptr; }
    void Reset() {
        if (hwnd_ && IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, proc_, id_);
        hwnd_ = nullptr;
    }

  private:
    HWND hwnd_ = nullptr;
    SUBCLASSPROC proc_ = nullptr;
    UINT_PTR id_ = 0;
};

}  // namespace vk::win
