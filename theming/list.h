// The themed list box: the runtime keeps painting the rows and scroll bars; the object draws the
// list's one-pixel frame with the style's "ListView" class around the list and its vertical bar,
// and the header from the list's column format with the style's "Header" items: column groups with
// their titles and lines, fixed columns, aligned and offset titles, sort glyphs from markers in the
// titles, and hot tracking of the item under the mouse. The header is composed off screen into a
// bitmap the object keeps and shows again while another window is current.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "theming/control.h"

namespace vk::theming {

inline constexpr int kListFramePart = 1;   // LVP_LISTITEM
inline constexpr int kHeaderItemPart = 1;  // HP_HEADERITEM
inline constexpr int kHeaderItemNormal = 1;
inline constexpr int kHeaderItemHot = 2;
inline constexpr int kHoverTimerBase = 1978;  // the list's hover timer is its control number + this
inline constexpr std::size_t kGroupHeadersMax = 1024;
inline constexpr COLORREF kSortGlyphColor = RGB(170, 170, 170);
inline constexpr std::uint32_t kGroupLineColor = 0xB2C5C7;  // RGB(199,197,178)

// What the header draws with GDI (the style's parts are seen through the visual-styles entry
// points; text and lines are not): for tests.
struct HeaderDrawing {
    enum Kind { Text, Glyph, Line } kind = Text;
    RECT rect{};  // Line: from (left, top) to (right, bottom)
    std::string text;
    UINT format = 0;
    COLORREF colour = 0;
    std::string face;  // the font asked for
    int height = 0;    // its height (negative: character height)
};
using HeaderRecorder = std::function<void(const HeaderDrawing&)>;

class ThemedList : public ThemedControl {
  public:
    std::int32_t NDEFAULTLINEHEIGHT = 0;  // given by the factory
    // Read by tests.
    std::int32_t KEYBOARDSCROLL = 0;
    std::int32_t MAXSCROLL = 0;
    std::int32_t LFONTSIZE = 0;

    ThemedList();
    ~ThemedList() override;

    std::uint8_t Init(std::int32_t control) override;
    void Kill() override;
    void Paint() override;
    void OnTimer() override;
    void Invalidate() override;
    LRESULT WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ThemeChanged() override;

    // A solid one-pixel line from (x1, y1) to (x2, y2), its end pixel included.
    static void DrawLine(HDC dc, int x1, int y1, std::uint32_t colour, int y2, int x2);

    UINT_PTR HoverTimerId() const { return static_cast<UINT_PTR>(NCONTROL + kHoverTimerBase); }

    // Tests: every text, glyph and line the header draws, while set.
    static void SetRecorder(HeaderRecorder recorder);
    // The next paint composes the header afresh, whatever it kept.
    void ForgetHeader() { lastInputs_.clear(); }
    // Tests: the face asked for the sort glyphs ("Marlett"; another shows the drawn triangle).
    static void SetGlyphFace(std::string face);

  private:
    HANDLE HTHEMEHDR = nullptr;
    std::int32_t HDRHEIGHT = 0;
    std::uint8_t BHOVER = 0;
    ::HBITMAP HBITMAP = nullptr;
    std::int32_t NLASTHEADERHEIGHT = 0;
    std::uint8_t BWASHOVERED = 0;
    std::uint8_t BTRN = 0;
    std::int32_t NSCROLLBARW = 0;
    // The working values of one header paint.
    std::int32_t NUMCOLS = 0;
    std::uint8_t SCROLLPOS = 0;
    std::int32_t GROUPNUM = 0;
    std::uint8_t NUMFIXED = 0;
    std::int32_t COLWIDTH = 0;
    std::uint8_t GROUPMODE = 0;
    std::int32_t NLINEHEIGHT = 0;
    std::int32_t NUMLASTONLINE = 0;
    std::uint8_t GRPHASLASTONLINE = 0;
    std::string GROUPHEADERS;
    std::int32_t FIRSTGRPCOLX = 0;
    std::int32_t FIRSTGRPCOL = 0;
    std::int32_t GROUPCOLUMNS = 0;
    std::int32_t GROUPWIDTH = 0;
    std::uint8_t SORTORDER = 0;

    struct PaintFonts;
    std::string HeaderInputs() const;
    bool IsCurrent() const;
    std::int32_t ReadHeaderHeight() const;
    void HeaderBand(RECT& r, int extraRight) const;
    void CloseGroup(HDC dc, const RECT& e, int lineEnd, const PaintFonts& fonts);
    void Caption(HDC dc, const RECT& rect, const std::string& text, UINT format, std::uint32_t colour,
                 HFONT font, const std::string& face, int height);
    void Glyph(HDC dc, const RECT& rect, int order, int size, const PaintFonts& fonts);

    std::string lastInputs_;  // what the kept header was drawn from
};

}  // namespace vk::theming
