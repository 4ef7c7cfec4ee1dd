#include "theming/part_image.h"

#include <algorithm>
#include <cstdint>

#include "runtime/win32/scoped_win.h"
#include "theming/ux_api.h"

namespace vk::theming {

namespace {

// The middle of the small drawing that tells whether the part's middle is one colour: larger than
// the middle of the style's images (some 40 pixels), so that every pixel of it shows.
constexpr int kProbe = 64;
constexpr int kSizingMargins = 3601;  // TMT_SIZINGMARGINS
using MarginsFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, int, const RECT*, MARGINS*);

std::uint32_t Rgb(std::uint32_t pixel) {
    return pixel & 0x00FFFFFFu;
}

}  // namespace

// A 32-bit top-down picture in a memory DC; `bits` points at its pixels.
struct PartImage::Picture {
    win::UniqueBitmap bitmap;
    win::UniqueDC dc;
    std::uint32_t* bits = nullptr;
    HGDIOBJ old = nullptr;

    bool Make(int width, int height) {
        bitmap.Reset(win::CreateTopDownDib(nullptr, width, height, bits));
        dc.Reset(CreateCompatibleDC(nullptr));
        if (!bitmap || !dc || !bits) return false;
        old = SelectObject(dc.Get(), bitmap.Get());
        return true;
    }
    void Fill(std::uint32_t value, int count) { std::fill(bits, bits + count, value); }
    ~Picture() {
        if (dc && old) SelectObject(dc.Get(), old);
    }
};

void PartImage::Drop() {
    dc_.Reset();
    bitmap_.Reset();
    theme_ = nullptr;
    width_ = height_ = 0;
    made_ = Made::None;
}

void PartImage::Draw(HTHEME theme, HDC dc, int part, int state, const RECT& rect, const RECT& clip) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    RECT area{};
    if (!theme || width <= 0 || height <= 0 || !IntersectRect(&area, &rect, &clip)) {
        ux::DrawBackground(theme, dc, part, state, &rect, &clip);
        return;
    }
    if (theme != theme_ || part != part_ || state != state_ || width != width_ || height != height_) {
        Drop();
        theme_ = theme;
        part_ = part;
        state_ = state;
        width_ = width;
        height_ = height;
        if (!Make(theme, part, state, width, height)) {
            dc_.Reset();
            bitmap_.Reset();
        }
    }
    if (!dc_) {
        ux::DrawBackground(theme, dc, part, state, &rect, &clip);
        return;
    }
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.Get(),
           area.left - rect.left, area.top - rect.top, SRCCOPY);
}

bool PartImage::Make(HTHEME theme, int part, int state, int width, int height) {
    // Only the library's own drawing is kept (a test's stand-in records every call), and only when
    // it tells the part's sizing margins.
    HMODULE library = ux::Module();
    const auto draws = library ? reinterpret_cast<ux::DrawThemeBackgroundFn>(
                                     reinterpret_cast<void*>(GetProcAddress(library, "DrawThemeBackground")))
                               : nullptr;
    const auto margins =
        library
            ? reinterpret_cast<MarginsFn>(reinterpret_cast<void*>(GetProcAddress(library, "GetThemeMargins")))
            : nullptr;
    if (!draws || draws != ux::Api().DrawThemeBackground || !margins) {
        made_ = Made::Direct;
        return false;
    }
    const RECT all{0, 0, width, height};
    Picture full;
    if (!full.Make(width, height)) return false;
    MARGINS m{};
    const bool grid = SUCCEEDED(margins(theme, nullptr, part, state, kSizingMargins, nullptr, &m)) &&
                      m.cxLeftWidth >= 0 && m.cxRightWidth >= 0 && m.cyTopHeight >= 0 &&
                      m.cyBottomHeight >= 0 && width > m.cxLeftWidth + m.cxRightWidth + kProbe &&
                      height > m.cyTopHeight + m.cyBottomHeight + kProbe;
    bool opaque = false;
    if (grid) {
        // The small drawing over black and over white: a pixel that differs lets what is beneath
        // through. Its middle is stretched from the whole middle of the style's image (some 40
        // pixels): one colour there is one colour at any size.
        const int sw = m.cxLeftWidth + m.cxRightWidth + kProbe,
                  sh = m.cyTopHeight + m.cyBottomHeight + kProbe;
        Picture black, white;
        if (!black.Make(sw, sh) || !white.Make(sw, sh)) return false;
        black.Fill(0x000000u, sw * sh);
        white.Fill(0xFFFFFFu, sw * sh);
        const RECT small{0, 0, sw, sh};
        if (FAILED(ux::DrawBackground(theme, black.dc.Get(), part, state, &small, &small)) ||
            FAILED(ux::DrawBackground(theme, white.dc.Get(), part, state, &small, &small)))
            return false;
        GdiFlush();
        for (int i = 0; i < sw * sh; ++i) {
            if (Rgb(black.bits[i]) != Rgb(white.bits[i])) {
                made_ = Made::NotOpaque;
                return false;
            }
        }
        opaque = true;
        const std::uint32_t middle = black.bits[(sh / 2) * sw + sw / 2];
        bool uniform = true;
        for (int y = m.cyTopHeight; uniform && y < sh - m.cyBottomHeight; ++y)
            for (int x = m.cxLeftWidth; x < sw - m.cxRightWidth; ++x)
                if (Rgb(black.bits[y * sw + x]) != Rgb(middle)) {
                    uniform = false;
                    break;
                }
        if (uniform) {
            // The middle in its colour; the edges and corners drawn by the style at full size.
            std::fill(full.bits, full.bits + static_cast<std::size_t>(width) * height, middle);
            const RECT strips[] = {
                {0, 0, width, m.cyTopHeight},
                {0, height - m.cyBottomHeight, width, height},
                {0, m.cyTopHeight, m.cxLeftWidth, height - m.cyBottomHeight},
                {width - m.cxRightWidth, m.cyTopHeight, width, height - m.cyBottomHeight},
            };
            for (const RECT& strip : strips)
                if (strip.right > strip.left && strip.bottom > strip.top &&
                    FAILED(ux::DrawBackground(theme, full.dc.Get(), part, state, &all, &strip)))
                    return false;
            made_ = Made::FromEdges;
            Keep(full);
            return true;
        }
    }
    // At full size, over black and (unless the small drawing told already) over white.
    full.Fill(0x000000u, width * height);
    if (FAILED(ux::DrawBackground(theme, full.dc.Get(), part, state, &all, &all))) return false;
    if (!opaque) {
        Picture white;
        if (!white.Make(width, height)) return false;
        white.Fill(0xFFFFFFu, width * height);
        if (FAILED(ux::DrawBackground(theme, white.dc.Get(), part, state, &all, &all))) return false;
        GdiFlush();
        for (int i = 0; i < width * height; ++i) {
            if (Rgb(full.bits[i]) != Rgb(white.bits[i])) {
                made_ = Made::NotOpaque;
                return false;
            }
        }
    }
    made_ = Made::FullSize;
    Keep(full);
    return true;
}

void PartImage::Keep(Picture& picture) {
    dc_ = std::move(picture.dc);  // the bitmap stays selected into it
    bitmap_ = std::move(picture.bitmap);
    picture.old = nullptr;
}

}  // namespace vk::theming
