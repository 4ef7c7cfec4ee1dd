// The kept picture of a style part (PartImage) under Wine's real visual style: whatever way it was
// made, what it copies out is, pixel for pixel, what the style draws itself for the whole rectangle,
// inside the clip only, over any background; the sheet's pane, at a window's size, is made from its
// edges and one colour.
#include "theming/part_image.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/win32/scoped_win.h"
#include "support/themed_run.h"
#include "theming/engine.h"
#include "theming/ux_api.h"

namespace vk::theming::test {
namespace {

// A 32-bit picture filled with one colour, in a memory DC.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::uint32_t* bits = nullptr;
    int width, height;
    Canvas(int w, int h, std::uint32_t fill) : width(w), height(h) {
        bitmap = win::CreateTopDownDib(nullptr, w, h, bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < w * h; ++i) bits[i] = fill;
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

// "x,y: #kept vs #style" of the first pixel that differs, empty when none does.
std::string FirstDifference(const Canvas& a, const Canvas& b) {
    GdiFlush();
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.bits[y * a.width + x] & 0xFFFFFF,
                                q = b.bits[y * b.width + x] & 0xFFFFFF;
            if (p == q) continue;
            char text[64];
            std::snprintf(text, sizeof text, "%d,%d: #%06x vs #%06x", x, y, static_cast<unsigned>(p),
                          static_cast<unsigned>(q));
            return text;
        }
    return {};
}

struct Part {
    const char* themeClass;
    int part, state;
};
// The sheet's pane (opaque, one colour in the middle), a tab, a push button (not opaque), a header
// item and an entry's frame.
const Part kParts[] = {{"Tab", 9, 0}, {"Tab", 5, 1}, {"Button", 1, 1}, {"Header", 1, 1}, {"Edit", 1, 1}};

struct Place {
    RECT rect;  // where the part is drawn
    RECT clip;  // what of it is drawn
};
// Smaller than the small drawing, as large on one side, larger on both (the main window's pane,
// a long strip), clipped to a corner, an inner piece, a rectangle reaching outside the part.
const Place kPlaces[] = {
    {{3, 4, 23, 19}, {0, 0, 800, 500}},          {{10, 10, 74, 74}, {10, 10, 74, 74}},
    {{0, 0, 65, 300}, {0, 0, 65, 300}},          {{5, 30, 555, 380}, {5, 30, 555, 380}},
    {{5, 30, 555, 380}, {0, 0, 40, 45}},         {{5, 30, 555, 380}, {200, 150, 290, 175}},
    {{20, 400, 720, 490}, {500, 380, 800, 500}}, {{5, 30, 555, 380}, {548, 370, 556, 381}},
};

TEST(PartImage, CopiesWhatTheStyleDrawsForEveryPartPlaceAndBackground) {
    EngineScope engine;
    ASSERT_TRUE(Engine().ThemesActive()) << "the visual style is not in force";
    for (const Part& part : kParts) {
        HTHEME theme = ux::Open(nullptr, part.themeClass);
        ASSERT_NE(theme, nullptr) << part.themeClass;
        PartImage kept;
        for (const Place& place : kPlaces) {
            for (std::uint32_t background : {0x000000u, 0xFFFFFFu, 0x3060A0u}) {
                Canvas mine(800, 500, background), style(800, 500, background);
                kept.Draw(theme, mine.dc, part.part, part.state, place.rect, place.clip);
                // The style's drawing of the whole part, then what lies outside the clip put back.
                ux::DrawBackground(theme, style.dc, part.part, part.state, &place.rect, &place.rect);
                GdiFlush();
                for (int y = 0; y < style.height; ++y)
                    for (int x = 0; x < style.width; ++x)
                        if (!PtInRect(&place.clip, POINT{x, y})) style.bits[y * style.width + x] = background;
                EXPECT_EQ(FirstDifference(mine, style), "")
                    << part.themeClass << " part " << part.part << " state " << part.state << " at "
                    << place.rect.left << "," << place.rect.top << " " << place.rect.right - place.rect.left
                    << "x" << place.rect.bottom - place.rect.top << ", clip " << place.clip.left << ","
                    << place.clip.top << "-" << place.clip.right << "," << place.clip.bottom << ", over #"
                    << std::hex << background;
            }
        }
        ux::Close(theme);
    }
}

TEST(PartImage, PaneAtAWindowsSizeIsMadeFromItsEdgesAndOneColour) {
    EngineScope engine;
    ASSERT_TRUE(Engine().ThemesActive()) << "the visual style is not in force";
    HTHEME theme = ux::Open(nullptr, "Tab");
    ASSERT_NE(theme, nullptr);
    PartImage kept;
    Canvas canvas(800, 500, 0);
    const RECT pane{5, 30, 555, 380};
    kept.Draw(theme, canvas.dc, 9, 0, pane, pane);
    EXPECT_EQ(kept.LastMade(), PartImage::Made::FromEdges);
    // A push button is not opaque (its corners are rounded): the style draws it every time.
    HTHEME button = ux::Open(nullptr, "Button");
    ASSERT_NE(button, nullptr);
    const RECT face{5, 5, 80, 28};
    kept.Draw(button, canvas.dc, 1, 1, face, face);
    EXPECT_EQ(kept.LastMade(), PartImage::Made::NotOpaque);
    kept.Drop();
    EXPECT_EQ(kept.LastMade(), PartImage::Made::None);
    ux::Close(button);
    ux::Close(theme);
}

}  // namespace
}  // namespace vk::theming::test
