#include "theming/list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/text.h"
#include "runtime/win32/ui_listlayout.h"
#include "runtime/win32/window.h"
#include "theming/pixel_mode.h"
#include "theming/ux_api.h"

namespace vk::theming {

namespace {

using P = ui::Prop;

HeaderRecorder& Recorder() {
    static HeaderRecorder recorder;
    return recorder;
}

std::string& GlyphFace() {
    static std::string face = "Marlett";
    return face;
}

// The sort order a title's marker gives, and the title without it.
std::uint8_t StripMarker(std::string& t) {
    const std::size_t n = t.size();
    // "<+Name>" has 7 characters: order 1, and substr(2, 4) leaves "Name".
    if (n >= 2 && t.front() == '<' && t.back() == '>') {
        if (n >= 3 && (t[1] == '+' || t[1] == '-')) {
            const std::uint8_t order = t[1] == '+' ? 1 : 2;
            t = t.substr(2, n - 3);
            return order;
        }
        // A title such as "<Name>" keeps its brackets and has no order; without this return the
        // next test would take its "<" for a descending marker.
        return 0;
    }
    if (n >= 1) {
        // Plain char may be signed, and then 0xBB and 0xAB would never compare equal; hence the
        // cast.
        const auto first = static_cast<unsigned char>(t[0]);
        if (first == '>' || first == 0xBB || first == '<' || first == 0xAB) {
            t.erase(0, 1);
            return first == '>' || first == 0xBB ? 1 : 2;
        }
    }
    // The marker may also stand at the end: "Name[+]" is cut from 7 characters to 4, and the sign
    // is read at n - 2 before the cut.
    if (n >= 3 && (t.compare(n - 3, 3, "[+]") == 0 || t.compare(n - 3, 3, "[-]") == 0)) {
        const std::uint8_t order = t[n - 2] == '+' ? 1 : 2;
        t.resize(n - 3);
        return order;
    }
    return 0;
}

}  // namespace

struct ThemedList::PaintFonts {
    win::UniqueFont title;
    win::UniqueFont glyph;
    bool marlett = false;  // the glyph font really is Marlett
    int glyphSize = 0;
};

ThemedList::ThemedList() {
    // Paint draws the item under the mouse as hot only while this is 1.
    BHOVER = 1;
}

ThemedList::~ThemedList() {
    // Kill nulls each of the list's own handles as it releases them, so an earlier explicit Kill
    // does no harm here.
    ThemedList::Kill();
}

void ThemedList::SetRecorder(HeaderRecorder recorder) {
    Recorder() = std::move(recorder);
}

void ThemedList::SetGlyphFace(std::string face) {
    GlyphFace() = std::move(face);
}

bool ThemedList::IsCurrent() const {
    ui::Window* current = ui::CurrentWindow();
    return current && current->ClientHandle() == HPARENTWND;
}

std::int32_t ThemedList::ReadHeaderHeight() const {
    ui::Window* w = RuntimeWindow();
    if (!w) return 0;
    // The height is compared with client coordinates, so it has to be read in pixels.
    PixelMode pixels(*w);
    return w->PropInt(NCONTROL, P::HeaderHeight);
}

// The client rectangle cut to the header band (one pixel short of it, as the runtime's header
// ends with its own bottom line).
void ThemedList::HeaderBand(RECT& r, int extraRight) const {
    GetClientRect(HWND, &r);
    // With a header of 20 pixels the bottom is 19, which as an exclusive edge covers rows 0 to 18.
    r.bottom = r.top + HDRHEIGHT - 1;
    r.right += extraRight;
}

std::uint8_t ThemedList::Init(std::int32_t control) {
    // Opened before anything is attached, so a style without header data leaves the control
    // untouched.
    HTHEMEHDR = ux::Open(nullptr, "Header");
    if (!HTHEMEHDR) return 0;
    NSCROLLBARW = GetSystemMetrics(SM_CXVSCROLL);
    const std::uint8_t attached = AttachControl(control, "ListView");
    ui::Window* w = RuntimeWindow();
    if (!attached || !w) {
        // Plain it stays, exactly as it was: neither flat nor with a taller line.
        ux::Close(HTHEMEHDR);
        HTHEMEHDR = nullptr;
        return 0;
    }
    // The maker has to fill NDEFAULTLINEHEIGHT before Init. With a default of 11, a line height of
    // 9 is raised to 11 and one of 10 stays as it is.
    if (NDEFAULTLINEHEIGHT > 0 && w->PropInt(control, P::LineHeight) <= 9)
        w->SetProp(control, P::LineHeight, std::to_string(NDEFAULTLINEHEIGHT));
    BTRN = w->PropInt(control, P::Transparent) ? 1 : 0;
    if (BTRN == 0) w->SetProp(control, P::Flat, "1");
    return attached;
}

void ThemedList::Kill() {
    if (HBITMAP) {
        DeleteObject(HBITMAP);
        HBITMAP = nullptr;
    }
    // The hover timer has the list's own id, which the base does not know.
    if (HTIMER) {
        // Stopped while HWND is still at hand, hence before the base class's Kill.
        if (HWND) KillTimer(HWND, HoverTimerId());
        HTIMER = 0;
    }
    if (HTHEMEHDR) {
        ux::Close(HTHEMEHDR);
        HTHEMEHDR = nullptr;
    }
    ThemedControl::Kill();
}

void ThemedList::ThemeChanged() {
    // A reopened theme may get the same handle value as the old one, and then the inputs would
    // look unchanged. An empty text never matches in Paint, so the header is composed again.
    lastInputs_.clear();
    ThemedControl::ThemeChanged();
    if (!Attached()) return;  // styles went off: the list is plain again
    if (HTHEMEHDR) ux::Close(HTHEMEHDR);
    HTHEMEHDR = ux::Open(HWND, "Header");
}

void ThemedList::Invalidate() {
    RECT r;
    if (HWND && HPARENTWND && GetWindowRect(HWND, &r)) {
        // The frame ring is drawn on the parent's canvas, so the parent's strip round the list
        // must be repainted too, not just the list itself.
        MapWindowPoints(nullptr, HPARENTWND, reinterpret_cast<POINT*>(&r), 2);
        InflateRect(&r, 1, 1);
        InvalidateRect(HPARENTWND, &r, TRUE);
    }
    ThemedControl::Invalidate();
}

// Polls the pointer, because the list gets no mouse move once the pointer has left it. The timer
// runs on while the pointer is over the list and not over its vertical bar or a window covering
// it; otherwise it stops itself and has the header repainted without a hot item.
void ThemedList::OnTimer() {
    RECT r;
    GetWindowRect(HWND, &r);
    if (HASVSCROLL == 1) r.right -= NSCROLLBARW;
    POINT p;
    GetCursorPos(&p);
    if (PtInRect(&r, p) && WindowFromPoint(p) == HWND) return;  // still hovering
    KillTimer(HWND, HoverTimerId());
    HTIMER = 0;
    if (IsCurrent()) {
        HDRHEIGHT = ReadHeaderHeight();
        RECT band;
        HeaderBand(band, HASVSCROLL == 1 ? NSCROLLBARW : 0);
        InvalidateRect(HWND, &band, FALSE);
    }
    BWASHOVERED = 0;
}

LRESULT ThemedList::WindowProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            if (HDRHEIGHT == 0 && IsCurrent()) HDRHEIGHT = ReadHeaderHeight();
            RECT header;
            GetClientRect(HWND, &header);
            header.bottom = header.top + HDRHEIGHT;
            ValidateRect(HWND, &header);  // the runtime leaves the band to the themed header
            // The rows come first and Paint second, so that the themed header and frame end up on
            // top of whatever the runtime drew.
            const LRESULT result = CallOld(hwnd, message, wParam, lParam);
            Paint();
            return result;
        }
        case WM_NCPAINT: {
            // The runtime paints its frame without the outermost ring, which Paint draws.
            RECT r;
            GetWindowRect(HWND, &r);
            InflateRect(&r, -1, -1);
            // WM_NCPAINT takes its region in screen coordinates, as GetWindowRect gives them. The
            // region must outlive the call, and its owner deletes it on return.
            win::UniqueRegion region(CreateRectRgnIndirect(&r));
            return CallOld(hwnd, message, reinterpret_cast<WPARAM>(region.Get()), lParam);
        }
        case WM_TIMER:
            if (wParam == HoverTimerId()) {
                OnTimer();
                return 0;
            }
            // Other timer ids belong to the runtime and go straight to its procedure.
            return CallOld(hwnd, message, wParam, lParam);
        case WM_MOUSEMOVE: {
            // One timer at a time: HTIMER stays set until OnTimer finds that the pointer has gone.
            if (HTIMER == 0) HTIMER = SetTimer(HWND, HoverTimerId(), kHoverTimerMs, nullptr);
            HDRHEIGHT = ReadHeaderHeight();
            RECT header;
            GetClientRect(HWND, &header);
            header.bottom = header.top + HDRHEIGHT;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(HWND, &p);
            RECT band;
            HeaderBand(band, 0);
            if (PtInRect(&header, p)) {
                BWASHOVERED = 1;
                InvalidateRect(HWND, &band, FALSE);
            } else if (BWASHOVERED == 1) {
                BWASHOVERED = 0;
                InvalidateRect(HWND, &band, FALSE);
            }
            break;
        }
        case WM_KEYDOWN: {
            ui::Window* w = RuntimeWindow();
            // With HScroll at 0 Paint takes the scroll position from KEYBOARDSCROLL instead of
            // HScrollPos, so the arrow keys are counted here. The count stays between 0 and the
            // MAXSCROLL of the last composed header.
            if (w && w->PropInt(NCONTROL, P::HScroll) == 0) {
                if (wParam == VK_RIGHT && KEYBOARDSCROLL < MAXSCROLL) ++KEYBOARDSCROLL;
                if (wParam == VK_LEFT && KEYBOARDSCROLL >= 1) --KEYBOARDSCROLL;
            }
            break;
        }
        default:
            break;
    }
    return ThemedControl::WindowProc(hwnd, message, wParam, lParam);
}

void ThemedList::DrawLine(HDC dc, int x1, int y1, std::uint32_t colour, int y2, int x2) {
    // Mind the parameter order: y2 comes before x2.
    const COLORREF c = ResolveColor(static_cast<std::int32_t>(colour));
    if (HeaderRecorder& r = Recorder())
        r(HeaderDrawing{HeaderDrawing::Line, RECT{x1, y1, x2, y2}, {}, 0, c, {}, 0});
    win::UniquePen pen(CreatePen(PS_SOLID, 1, c));
    if (!pen) return;
    win::SelectIn selected(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    // LineTo leaves out its end point, so that pixel is set separately.
    SetPixel(dc, x2, y2, c);
}

void ThemedList::Caption(HDC dc, const RECT& rect, const std::string& text, UINT format, std::uint32_t colour,
                         HFONT font, const std::string& face, int height) {
    if (HeaderRecorder& r = Recorder())
        r(HeaderDrawing{HeaderDrawing::Text, rect, text, format,
                        ResolveColor(static_cast<std::int32_t>(colour)), face, height});
    DrawCaption(dc, rect, text, false, format, false, colour, font);
}

// The sort glyph: "t" (ascending) or "u" (descending) of the Marlett font; where that font is not
// installed another face would draw the letters, so a triangle of the same size is drawn instead.
void ThemedList::Glyph(HDC dc, const RECT& g, int order, int size, const PaintFonts& fonts) {
    const std::string letter = order == 1 ? "t" : "u";
    if (HeaderRecorder& r = Recorder())
        r(HeaderDrawing{HeaderDrawing::Glyph, g, letter, DT_SINGLELINE, kSortGlyphColor,
                        fonts.marlett ? "Marlett" : "", -size});
    if (fonts.marlett) {
        DrawCaption(dc, g, letter, false, DT_SINGLELINE, false, kSortGlyphColor, fonts.glyph.Get());
        return;
    }
    // As wide as half the glyph cell and half as high, centred in the cell.
    const int base = std::max((size / 2) | 1, 3);
    const int rows = (base + 1) / 2;
    const int cx = g.left + size / 2;
    const int top = g.top + (size - rows) / 2;
    win::UniqueBrush brush(CreateSolidBrush(kSortGlyphColor));
    if (!brush) return;
    // A cell of 15 gives base 7 and 4 rows, starting 5 pixels down. Ascending, the rows are 1, 3,
    // 5 and 7 pixels wide; descending, the same rows run the other way.
    for (int i = 0; i < rows; ++i) {
        const int half = order == 1 ? i : rows - 1 - i;
        const RECT line{cx - half, top + i, cx + half + 1, top + i + 1};
        FillRect(dc, &line, brush.Get());
    }
}

// Everything the header shows, as one text: when it has not changed since the kept header was
// drawn, that header is shown again (composing it costs a style item per column; a page of rows
// handed to the list changes none of it).
std::string ThemedList::HeaderInputs() const {
    // A property that Paint newly reads for the header has to be added here as well, or a change
    // to it would go on showing the old bitmap.
    ui::Window* w = RuntimeWindow();
    if (!w) return {};
    std::string in;
    // The separator keeps neighbouring values apart: "1" then "23" must not read the same as "12"
    // then "3".
    auto add = [&](const std::string& v) {
        in += v;
        in += '\x1f';
    };
    RECT cr;
    GetClientRect(HWND, &cr);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(HWND, &p);
    // The pointer's position counts only over the header, where it decides the hot item; moving
    // over the rows therefore leaves the text unchanged.
    const bool overHeader = p.x >= 0 && p.x < cr.right && p.y >= 0 && p.y < HDRHEIGHT;
    add(std::to_string(cr.right) + "," + std::to_string(HDRHEIGHT) + "," + std::to_string(NLASTHEADERHEIGHT) +
        "," + std::to_string(KEYBOARDSCROLL) + "," +
        std::to_string(ResolveColor(static_cast<std::int32_t>(FONTCOLOR))) + "," +
        std::to_string(reinterpret_cast<std::uintptr_t>(HTHEMEHDR)) + "," +
        (overHeader ? std::to_string(p.x) + "," + std::to_string(p.y) : std::string("-")));
    add(w->Prop(NCONTROL, P::LineHeight));
    PixelMode pixels(*w);
    for (P prop : {P::ColCount, P::HScrollPos, P::HScroll}) add(w->Prop(NCONTROL, prop));
    const int columns = w->PropInt(NCONTROL, P::ColCount);
    for (int col = 1; col <= columns; ++col)
        for (P prop : {P::ColTitle, P::ColWidth, P::ColRightBorder, P::ColFixed, P::ColFixed2,
                       P::ColLastOnLine, P::ColGroup, P::ColGroupColumns, P::ColGroupWidth, P::ColGroupTitle,
                       P::ColTitleRight, P::ColTitleCenter, P::ColTitleLeftOffset, P::ColTitleRightOffset})
            add(w->Prop(NCONTROL, prop, col));
    return in;
}

// Finishes the open group: its title is centred from the group's first column to just before
// e.left, with a line below it if both the group title and some member title have text. It needs
// the FIRSTGRPCOL and FIRSTGRPCOLX stored when the group was opened, and it runs when a column of
// another group follows or after the last column.
void ThemedList::CloseGroup(HDC dc, const RECT& e, int lineEnd, const PaintFonts& fonts) {
    ui::Window* w = RuntimeWindow();
    RECT d = e;
    d.left = FIRSTGRPCOLX;
    d.right = e.left - 4;
    if (NLINEHEIGHT > 8) {
        d.top += 2;
    } else {
        d.top -= 1;
        d.bottom = d.top + LFONTSIZE + 2;
    }
    const std::string title = w ? Clip(w->Prop(NCONTROL, P::ColGroupTitle, FIRSTGRPCOL)) : std::string();
    Caption(dc, d, title, DT_CENTER | DT_SINGLELINE, FONTCOLOR, fonts.title.Get(), FONTNAME, -LFONTSIZE);
    if (!title.empty() && !Clip(GROUPHEADERS).empty()) {
        // With d from 2 to 34 the line lies at 2 + 16 - 3 = 15. In a group of several lines it
        // depends on the font instead: size 11 gives 2 + 22 - 4 = 20.
        int y = NLINEHEIGHT > 8 ? d.top + (d.bottom - d.top) / 2 - 3 : d.bottom;
        if (GRPHASLASTONLINE == 1) y = d.top + 2 * LFONTSIZE - 4;
        DrawLine(dc, d.left + 3, y, kGroupLineColor, y, lineEnd);
    }
    // Cleared at the end, so that the column which closed this group can open the next one in the
    // same pass.
    GROUPMODE = 0;
    NUMLASTONLINE = 0;
    GRPHASLASTONLINE = 0;
    GROUPHEADERS.clear();
}

void ThemedList::Paint() {
    GROUPHEADERS.clear();
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    ui::Window* w = RuntimeWindow();
    if (!w || !HWND) return;
    if (NLASTHEADERHEIGHT == 0) NLASTHEADERHEIGHT = ReadHeaderHeight();

    RECT cr, wr;
    GetClientRect(HWND, &cr);
    GetWindowRect(HWND, &wr);
    if (cr.right - cr.left == wr.right - wr.left - 2) HASVSCROLL = 0;

    PaintBuffers b;
    RECT a{}, o{}, window{};
    HDC pdc = GetParentCanvas(b, a, o, window);
    if (!pdc) return;

    // The frame: the client area grown by one pixel, with the vertical bar when it shows, and the
    // horizontal bar as well (the ring would otherwise cross it).
    RECT f = a;
    OffsetRect(&f, o.left - 1, o.top - 1);
    if (HASVSCROLL == 1) f.right += NSCROLLBARW;
    const int belowClient = (wr.bottom - wr.top) - 2 - (cr.bottom - cr.top);
    if (belowClient > 0) f.bottom += belowClient;
    if (BTRN == 0 && HTHEME) {
        const RECT strips[4] = {{f.left, f.top, f.right, f.top + 1},
                                {f.left, f.bottom - 1, f.right, f.bottom},
                                {f.left, f.top, f.left + 1, f.bottom},
                                {f.right - 1, f.top, f.right, f.bottom}};
        for (const RECT& strip : strips) ux::DrawBackground(HTHEME, pdc, kListFramePart, 1, &f, &strip);
    }

    const RECT h{0, 0, a.right, NLASTHEADERHEIGHT};
    const int copyWidth = a.right - a.left - 2;
    if (!IsCurrent() && HBITMAP) {
        // Another window is current: the properties answer for it, so the last header stays.
        win::UniqueDC cache(CreateCompatibleDC(pdc));
        if (cache) {
            win::SelectIn selected(cache.Get(), HBITMAP);
            BitBlt(pdc, o.left, o.top, copyWidth, NLASTHEADERHEIGHT, cache.Get(), 0, 0, SRCCOPY);
        }
        return;
    }
    const std::string inputs = HeaderInputs();
    if (HBITMAP && inputs == lastInputs_) {
        win::UniqueDC cache(CreateCompatibleDC(pdc));
        if (cache) {
            win::SelectIn selected(cache.Get(), HBITMAP);
            BitBlt(pdc, o.left, o.top, copyWidth, NLASTHEADERHEIGHT, cache.Get(), 0, 0, SRCCOPY);
        }
        return;
    }
    lastInputs_.clear();
    if (HBITMAP) {
        DeleteObject(HBITMAP);
        HBITMAP = nullptr;
    }
    HDC buffer = CreateBuffer(b, pdc, h);
    if (!buffer) return;
    // What no column covers (no columns, all scrolled off) shows as an empty header, not as the
    // new bitmap's unset pixels.
    FillRect(buffer, &h, GetSysColorBrush(COLOR_WINDOW));

    NLINEHEIGHT = w->PropInt(NCONTROL, P::LineHeight);
    std::int32_t nextHeight = 0;
    {
        PixelMode pixels(*w);
        auto num = [&](P p, int col) { return w->PropInt(NCONTROL, p, col); };
        auto text = [&](P p, int col) { return Clip(w->Prop(NCONTROL, p, col)); };

        RECT e{1, 0, 0, HDRHEIGHT};
        NUMCOLS = w->PropInt(NCONTROL, P::ColCount);
        const int position = w->PropInt(NCONTROL, P::HScrollPos);
        const int firstShown = position + 1;
        NUMFIXED = 0;
        int lastSized = 0;
        for (int i = 1; i <= NUMCOLS; ++i) {
            if (num(P::ColFixed, i) || (num(P::ColFixed2, i) && i < NUMCOLS))
                NUMFIXED = static_cast<std::uint8_t>(i + 1);
            if (num(P::ColWidth, i) > 0) lastSized = i;
        }
        SCROLLPOS = static_cast<std::uint8_t>(position);
        if (w->PropInt(NCONTROL, P::HScroll) == 0) {
            MAXSCROLL = NUMCOLS - NUMFIXED;
            KEYBOARDSCROLL = std::clamp(KEYBOARDSCROLL, 0, std::max(MAXSCROLL, 0));
            SCROLLPOS = static_cast<std::uint8_t>(KEYBOARDSCROLL);
        }

        PaintFonts fonts;
        LFONTSIZE = MulDiv(FONTSIZE, GetDeviceCaps(pdc, LOGPIXELSY), 72);
        const int s = LFONTSIZE + 4;
        fonts.glyphSize = s;
        fonts.title.Reset(CreateFontA(-LFONTSIZE, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                      FONTNAME.c_str()));
        fonts.glyph.Reset(CreateFontA(-s, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                      GlyphFace().c_str()));
        if (fonts.glyph) {
            win::SelectIn selected(buffer, fonts.glyph.Get());
            char face[LF_FACESIZE] = {};
            GetTextFaceA(buffer, LF_FACESIZE, face);
            fonts.marlett = lstrcmpiA(face, "Marlett") == 0;
        }

        ui::SideScrollWalk walk(NUMFIXED, SCROLLPOS);
        int edgeExtra = 0, lineX = 0;
        bool previousBorder = false;  // the column shown before this one has a right border
        const int inset = Scaled(3);  // the plain header's margin, at the screen's resolution
        const int clientRight = static_cast<int>(cr.right);
        GROUPMODE = 0;
        GROUPNUM = 0;
        NUMLASTONLINE = 0;
        GRPHASLASTONLINE = 0;
        for (int col = 1; col <= NUMCOLS; ++col) {
            const int group = num(P::ColGroup, col);
            const auto g = static_cast<std::uint8_t>(group);
            std::string t = text(P::ColTitle, col);
            const int width = num(P::ColWidth, col);
            // 1-4: hidden columns, as the rows hide them.
            if (walk.Skips(col, width, g)) continue;

            // 5-7: the column's width and right edge.
            const int groupCount = num(P::ColGroupColumns, col);
            const bool border = num(P::ColRightBorder, col) != 0;
            COLWIDTH = groupCount == 1 ? num(P::ColGroupWidth, col) : width;
            if (col == lastSized) COLWIDTH = a.right - e.left;
            if (COLWIDTH <= 0) continue;
            if (border) COLWIDTH += 1;
            const int groupEnd = FIRSTGRPCOLX + GROUPWIDTH + 2;
            if (GROUPMODE) {
                edgeExtra = 0;
                if (group != GROUPNUM) {
                    edgeExtra = 1;
                    // After a group of several lines the next column starts at the group's end
                    // whatever its title: where the last title went says nothing about the line.
                    if (t.empty() && GRPHASLASTONLINE == 0)
                        edgeExtra += 2;
                    else
                        e.left = groupEnd;
                } else if (col == FIRSTGRPCOL + GROUPCOLUMNS - 1) {
                    COLWIDTH = groupEnd - e.left;
                }
            }
            e.right = e.left + COLWIDTH + edgeExtra;

            // 9-10: groups close and open.
            if (GROUPMODE && group != GROUPNUM) CloseGroup(buffer, e, e.left - 5, fonts);
            if (groupCount != 0) {
                if (!GROUPMODE) {
                    GROUPNUM = group;
                    GROUPMODE = 1;
                    GRPHASLASTONLINE = 0;
                    FIRSTGRPCOL = col;
                    FIRSTGRPCOLX = e.left - 1;
                    GROUPCOLUMNS = groupCount;
                    GROUPWIDTH = num(P::ColGroupWidth, col);
                    if (border) COLWIDTH -= 1;
                    // A group of one column: that column is also the group's last, so it reaches
                    // the group's end as the last column of a wider group does (one pixel would be
                    // left undrawn before the next column otherwise).
                    if (GROUPCOLUMNS == 1) COLWIDTH = FIRSTGRPCOLX + GROUPWIDTH + 2 - e.left;
                    e.right = e.left + COLWIDTH;
                    int marks = 0;
                    for (int j = col; j <= col + GROUPCOLUMNS && j <= NUMCOLS; ++j)
                        if (num(P::ColLastOnLine, j) == 1) ++marks;
                    if (marks > 0) {
                        NUMLASTONLINE = marks + 1;
                        lineX = FIRSTGRPCOLX;
                        GRPHASLASTONLINE = 1;
                    }
                } else {
                    // The separator between two columns of a group goes in the upper half, where
                    // the group title stands.
                    BitBlt(buffer, e.left - 2, e.top, 2, (e.bottom - e.top) / 2, buffer, e.left - 4, 0,
                           SRCCOPY);
                }
            }
            const int openGroupEnd = FIRSTGRPCOLX + GROUPWIDTH + 2;

            // 11: the item's background. Inside a group of one line the item covers the separator
            // of the column before it, which the rows show: it goes back under the group's title.
            const bool groupSeparator = GROUPMODE && group == GROUPNUM && col != FIRSTGRPCOL &&
                                        GRPHASLASTONLINE == 0 && previousBorder;
            const COLORREF separator = groupSeparator ? GetPixel(buffer, e.left, e.bottom - 2) : CLR_INVALID;
            if (!(GRPHASLASTONLINE == 1 && NUMLASTONLINE == 1)) {
                RECT item = e;
                if (col == 1 || col == firstShown) item.left -= 1;
                if (!border) item.right += 2;  // under the next item, which is drawn over it
                if (GRPHASLASTONLINE == 1 && NUMLASTONLINE == 2) item.right = openGroupEnd;
                ux::DrawBackground(HTHEMEHDR, buffer, kHeaderItemPart, kHeaderItemNormal, &item, &item);
            }
            const int separatorX = e.left;
            previousBorder = border;
            // 12-13: the group's titles, the sort marker.
            if (GROUPMODE && GROUPHEADERS.size() < kGroupHeadersMax)
                GROUPHEADERS += t.substr(0, kGroupHeadersMax - GROUPHEADERS.size());
            SORTORDER = StripMarker(t);
            if (!t.empty()) {
                // 15-16: alignment and the title's rectangle.
                const int align =
                    (num(P::ColTitleRight, col) ? 2 : 0) + (num(P::ColTitleCenter, col) ? 1 : 0);
                // The title keeps the plain header's margin from the separators on either side (the
                // first item begins at the frame; the last column's title and glyph end that margin
                // before the client area's edge, where the vertical bar begins).
                RECT d = e;
                if (d.top + LFONTSIZE + 2 < d.bottom) d.top += 2;
                const int itemLeft = col == 1 || col == firstShown ? e.left - 1 : e.left;
                const int itemRight =
                    col == lastSized ? std::min(static_cast<int>(e.right) - 1, clientRight) : e.right - 1;
                d.left = itemLeft + inset;
                d.right = itemRight - inset;
                int lineLeft = 0;  // where a line's glyph is measured from
                if (GROUPMODE) {
                    d.top = d.bottom - 4 - LFONTSIZE;
                    if (NUMLASTONLINE > 0) {
                        lineLeft = lineX + (align == 0 ? 3 : 0);
                        d.left = lineX + 1 + inset;  // a line's titles as any other's
                        d.top -= s * (NUMLASTONLINE - 1);
                    }
                    if (d.top < 1) d.top = 1;
                    if (NLINEHEIGHT <= 8) d.top += 1;
                }
                // 17: the item under the mouse.
                if (GRPHASLASTONLINE == 0 && BHOVER == 1) {
                    POINT p;
                    GetCursorPos(&p);
                    ScreenToClient(HWND, &p);
                    RECT hot = e;
                    hot.left -= 1;
                    hot.right -= 2;
                    if (GROUPMODE && !text(P::ColGroupTitle, FIRSTGRPCOL).empty())
                        hot.top = NLINEHEIGHT <= 8 ? hot.bottom - (LFONTSIZE + 2) : d.top - 3;
                    if (PtInRect(&hot, p))
                        ux::DrawBackground(HTHEMEHDR, buffer, kHeaderItemPart, kHeaderItemHot, &hot, &hot);
                }
                // 18: the sort glyph.
                const int rightOffset = num(P::ColTitleRightOffset, col);
                if (SORTORDER > 0) {
                    RECT glyph = d;
                    glyph.right = GRPHASLASTONLINE == 1 ? lineLeft + COLWIDTH - 4 : e.left + COLWIDTH - 2;
                    if (col == lastSized)
                        glyph.right = std::min(static_cast<int>(glyph.right), clientRight - inset);
                    glyph.left = glyph.right - s;
                    if (SORTORDER == 2) glyph.top -= 2;
                    Glyph(buffer, glyph, SORTORDER, s, fonts);
                    if (align == 2 && glyph.left < d.right - rightOffset) d.right -= s;
                }
                // 19: the title.
                d.left += num(P::ColTitleLeftOffset, col);
                d.right -= rightOffset;
                if (SORTORDER > 0 && align == 0) d.right -= s;  // never under the glyph
                Caption(buffer, d, t, DT_SINGLELINE + static_cast<UINT>(align), FONTCOLOR, fonts.title.Get(),
                        FONTNAME, -LFONTSIZE);
                // 20: the lines of a group of several lines.
                if (NUMLASTONLINE > 0) {
                    if (num(P::ColLastOnLine, col) == 1) {
                        NUMLASTONLINE -= 1;
                        lineX = FIRSTGRPCOLX;
                    } else {
                        lineX += COLWIDTH + 1;
                    }
                    e.left = FIRSTGRPCOLX;
                }
            }
            // Drawn last, so that a hot item does not cover it either.
            if (separator != CLR_INVALID)
                DrawLine(buffer, separatorX, e.top + (e.bottom - e.top) / 2, separator, e.bottom - 1,
                         separatorX);
            // 21: columns of a group overlap by one pixel.
            if (GROUPMODE) COLWIDTH -= 1;
            e.left += COLWIDTH;
        }
        if (GROUPMODE) CloseGroup(buffer, e, e.right - 5, fonts);
        nextHeight = e.bottom - e.top;
    }
    NLASTHEADERHEIGHT = nextHeight;
    BitBlt(pdc, o.left, o.top, copyWidth, NLASTHEADERHEIGHT, buffer, 0, 0, SRCCOPY);
    HBITMAP = b.bufferBitmap.Release();                                    // the header cache
    lastInputs_ = NLASTHEADERHEIGHT == h.bottom ? inputs : std::string();  // drawn to its full height
    ReleaseBuffers(b);
}

}  // namespace vk::theming
