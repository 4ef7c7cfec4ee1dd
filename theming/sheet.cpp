#include "theming/sheet.h"

#include <algorithm>

#include "runtime/layout.h"
#include "runtime/text.h"
#include "runtime/win32/window.h"
#include "theming/ux_api.h"

namespace vk::theming {

namespace {

using P = ui::Prop;
using ui::Kind;

// PropInt answers kinds as plain integers, so the enumerator is cast here for the comparisons.
constexpr int T(Kind k) {
    return static_cast<int>(k);
}

// Stands in when the window's Background reads -1. The high bit is set, so it is cast to a signed
// value before it goes to ResolveColor.
constexpr std::uint32_t kButtonFaceColour = 0x8000000F;
// Bounds the walks up the parent chain, so that a chain that loops still ends.
constexpr int kMaxDepth = 255;

// PtInRect leaves out the right and bottom edges, so of two tabs that share an edge only one is
// hit: with 1..61 and 61..121, x = 61 belongs to the second.
bool Inside(const RECT& r, POINT p) {
    return PtInRect(&r, p) != FALSE;
}

// A left of -1 marks a tab the last layout did not place. Real rectangles cannot collide with it:
// the row starts at 1 and a tab moves left by one pixel at most.
bool Drawn(const TabRecord& t) {
    return t.RMOUSE.left != -1;
}

// The rectangle is converted as two points; a null window stands for screen coordinates.
RECT Mapped(::HWND from, ::HWND to, RECT r) {
    MapWindowPoints(from, to, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The tab's font: its face and size, regular weight.
win::UniqueFont TabFont(HDC dc, const TabRecord& t) {
    // Points become pixels of this DC, and the minus sign asks for character height rather than
    // cell height: 8 points at 96 dpi give -11.
    return win::UniqueFont(CreateFontA(-MulDiv(t.BSIZE, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, 0, FALSE,
                                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, t.SZFONT.c_str()));
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    win::UniqueBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.Get());
}

}  // namespace

// FIRSTPAINT at 0 holds ClipTabStrip back until a paint has filled in the tab rectangles.
ThemedSheet::ThemedSheet() {
    DRAWBACKGROUND = 1;
    FIRSTPAINT = 0;
}

// Kill has to run here, while TABQ, BUTTONS and the other members of this class still exist; by
// the time the base destructor runs they are gone.
ThemedSheet::~ThemedSheet() {
    ThemedSheet::Kill();
}

// Guards the reads that go through ui::CurrentWindow: with another window current, the same
// control numbers would name that window's controls.
bool ThemedSheet::IsCurrentWindow() const {
    ui::Window* cur = ui::CurrentWindow();
    return cur && cur->ClientHandle() == HPARENTWND;
}

std::uint8_t ThemedSheet::Init(std::int32_t control) {
    ui::Window* w = RuntimeWindow();
    TABQ.clear();
    ACTIVETAB = 1;
    SCROLLPOS = 1;
    HOVEREDTAB = 0;
    SCROLLLEFTSTATE = kLeftNormal;
    SCROLLRIGHTSTATE = kRightNormal;
    NCONTROL = control;
    if (!w) return 0;
    const std::int32_t bg = w->PropInt(0, P::Background);
    CBGCOLOR = ResolveColor(bg == -1 ? static_cast<std::int32_t>(kButtonFaceColour) : bg);
    const int last = w->ControlCount();
    for (int n = 1; n <= last; ++n)
        if (w->PropInt(n, P::Type) == T(Kind::Tab) && w->PropInt(n, P::Parent) == control) AddTab(n);
    PARENTSHEET = 0;
    int depth = 0;
    for (int p = w->PropInt(control, P::Parent); p != 0 && depth < kMaxDepth;
         p = w->PropInt(p, P::Parent), ++depth) {
        if (w->PropInt(p, P::Type) == T(Kind::Sheet)) {
            PARENTSHEET = p;
            break;
        }
    }
    ISWIZARD = w->PropInt(control, P::Sheet1) == 1 ? 1 : 0;
    HTHEME2 = ux::Open(nullptr, "Scrollbar");
    if (!HTHEME2) return 0;
    if (!AttachControl(control, "Tab", &ThemedSheet::SheetSubclassProc)) {
        ux::Close(HTHEME2);
        HTHEME2 = nullptr;
        return 0;
    }
    SetPropA(HWND, kSheetProp, reinterpret_cast<HANDLE>(this));
    w->SetProp(control, P::Sheet1, "1");
    FORCEDWIZARD = 1;
    const LONG style = GetWindowLongA(HWND, GWL_STYLE);
    if (!(style & WS_CLIPCHILDREN)) {
        SetWindowLongA(HWND, GWL_STYLE, style | WS_CLIPCHILDREN);
        ADDEDCLIPCHILDREN = 1;
    }
    LTABHEIGHT = Scaled(21);
    hideFocus_ = (SendMessageA(HWND, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) ? 1 : 0;
    // A sheet the layout or the program disabled stays disabled.
    EnableWindow(HWND, ISENABLED ? TRUE : FALSE);
    return 1;
}

// The same tab can arrive twice, from Init and from TabToSheet, so a control number already in the
// list is ignored; a second entry would shift the numbers of the tabs after it.
void ThemedSheet::AddTab(std::int32_t control) {
    ui::Window* w = RuntimeWindow();
    if (!w) return;
    for (const TabRecord& t : TABQ)
        if (t.NFEQ == control) return;
    // As many trailing blanks as it has leading ones, so that the caption stays centred.
    const std::string caption = w->Prop(control, P::Text);
    const std::string trimmed = Clip(caption);
    const std::size_t first = caption.find_first_not_of(' ');
    // A caption of blanks only has no first non-blank character; 256 is then taken as the count,
    // and the cut to 255 bounds the result.
    const std::size_t leading = first == std::string::npos ? 256 : first;
    TabRecord t;
    t.NFEQ = control;
    t.STEXT = Cut(trimmed + std::string(leading, ' '), 255);
    const ui::FontInfo font = w->Font(control);
    t.SZFONT = Cut(font.face, 49);
    t.BSIZE = static_cast<std::uint8_t>(std::clamp(font.size, 0, 255));
    t.CTEXT = font.color;
    TABQ.push_back(std::move(t));
}

std::uint8_t ThemedSheet::Refresh() {
    if (!IsCurrentWindow()) return ThemedControl::Refresh();
    ui::Window* w = ui::CurrentWindow();
    ACTIVETAB = w->PropInt(NCONTROL, P::Selected);
    // Looked up each time: the enclosing sheet's object may have gone with a theme change.
    LPPARENTSHEET =
        PARENTSHEET && PWINDOW ? dynamic_cast<ThemedSheet*>(PWINDOW->FindControl(PARENTSHEET)) : nullptr;
    for (TabRecord& t : TABQ) {
        t.ISVISIBLE = w->PropInt(t.NFEQ, P::TabHidden) == 1 ? 0 : 1;
        t.ISENABLED = w->PropInt(t.NFEQ, P::TabDisabled) == 1 ? 0 : 1;
        t.STEXT = Cut(w->Prop(t.NFEQ, P::Text), 255);
        const ui::FontInfo font = w->Font(t.NFEQ);
        t.SZFONT = Cut(font.face, 49);
        t.BSIZE = static_cast<std::uint8_t>(std::clamp(font.size, 0, 255));
        t.CTEXT = font.color;
    }
    const int count = static_cast<int>(TABQ.size());
    if (ACTIVETAB >= 1 && ACTIVETAB <= count && !TABQ[static_cast<std::size_t>(ACTIVETAB - 1)].ISENABLED) {
        // The last selectable tab from it on, else the last one before it; hidden tabs are not
        // chosen, and with none selectable the selection stays.
        std::int32_t pick = ACTIVETAB;
        for (int t = ACTIVETAB; t <= count; ++t)
            if (Selectable(t)) pick = t;
        if (pick == ACTIVETAB)
            for (int t = 1; t < ACTIVETAB; ++t)
                if (Selectable(t)) pick = t;
        if (pick != ACTIVETAB) {
            ACTIVETAB = pick;
            // Chosen without taking the focus: this runs inside a paint.
            w->SetProp(NCONTROL, P::Selected, std::to_string(pick));
            w->Post(ui::EVENT_NewSelection, NCONTROL);
        }
    }
    ThemedControl::Refresh();
    HASVSCROLL = w->PropInt(NCONTROL, P::Sheet2) == 1 ? 1 : 0;
    const std::int32_t bg = w->PropInt(0, P::Background);
    CBGCOLOR = ResolveColor(bg == -1 ? static_cast<std::int32_t>(kButtonFaceColour) : bg);
    return 1;
}

bool ThemedSheet::ShowsFocus() const {
    return hideFocus_ == 0 && GetFocus() == HWND;
}

void ThemedSheet::UpdateCues(WPARAM change) {
    if (!(HIWORD(change) & UISF_HIDEFOCUS)) return;
    switch (LOWORD(change)) {
        case UIS_SET:
            hideFocus_ = 1;
            break;
        case UIS_CLEAR:
            hideFocus_ = 0;
            break;
        default:  // initialised: as the window manager keeps it
            hideFocus_ = (SendMessageA(HWND, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) ? 1 : 0;
            break;
    }
}

// Takes a tab number counted from 1; numbers outside the list, 0 included, are simply not
// selectable, so callers need no check of their own.
bool ThemedSheet::Selectable(std::int32_t tab) const {
    if (tab < 1 || tab > static_cast<int>(TABQ.size())) return false;
    const TabRecord& t = TABQ[static_cast<std::size_t>(tab - 1)];
    return t.ISVISIBLE && t.ISENABLED;
}

void ThemedSheet::Paint() {
    (void)Refresh();
    if (ISVISIBLE == 0) return;
    win::WindowDC screen(HWND);
    if (!screen) return;
    RECT cr;
    GetClientRect(HWND, &cr);
    PaintBuffers b;
    HDC buffer = KeptPaintBuffer(screen.Get(), cr);
    if (!buffer) return;
    Fill(buffer, cr, CBGCOLOR);
    // What reaches the screen: the tab strip and the pane's frame; the inside stays the window's.
    RECT w;
    GetWindowRect(HWND, &w);
    w = Mapped(nullptr, HWND, w);
    const RECT inside{w.left + 1, w.top + 1 + (ISWIZARD ? 0 : LTABHEIGHT), w.right - 3, w.bottom - 3};
    RECT pane = cr;
    if (!ISWIZARD) pane.top += LTABHEIGHT;
    if (LPPARENTSHEET) {
        if (PROPBUFFER == 0 && LPPARENTSHEET->DRAWBACKGROUND == 1) {
            const RECT strip{cr.left, cr.top, cr.right, ISWIZARD ? cr.top : pane.top};
            if (strip.bottom > strip.top) LPPARENTSHEET->DrawPaneFor(buffer, HWND, strip);
        } else if (ui::Window* rw = RuntimeWindow()) {
            Fill(buffer, cr, ResolveColor(rw->PropInt(0, P::Background)));
        }
    }
    // The pane, drawn only in the strips of its frame that are copied out (the whole pane costs
    // milliseconds for a large sheet).
    const RECT strips[] = {
        {pane.left, pane.top, std::min(inside.left, pane.right), pane.bottom},
        {pane.left, pane.top, pane.right, std::min(inside.top, pane.bottom)},
        {std::max(inside.right, pane.left), pane.top, pane.right, pane.bottom},
        {pane.left, std::max(inside.bottom, pane.top), pane.right, pane.bottom},
    };
    for (const RECT& s : strips)
        if (s.right > s.left && s.bottom > s.top) pane_.Draw(HTHEME, buffer, kTabPane, 0, pane, s);
    PaintTabs(buffer);
    ExcludeClipRect(screen.Get(), inside.left, inside.top, inside.right, inside.bottom);
    BitBlt(screen.Get(), 0, 0, cr.right - cr.left, cr.bottom - cr.top, buffer, 0, 0, SRCCOPY);
    ReleaseBuffers(b);
    FIRSTPAINT = 1;
}

// The selected tab lying beyond the row scrolls it forward; the passes that only find how far
// draw nothing, so that the row is drawn once, without the leftovers of a longer row.
void ThemedSheet::PaintTabs(HDC dc) {
    if (ISWIZARD == 1) return;
    // Each true answer has moved SCROLLPOS one tab forward, and TabPass gives none once SCROLLPOS
    // reaches the selected tab, so the loop ends.
    while (TabPass(dc, false)) {
    }
    TabPass(dc, true);
}

bool ThemedSheet::TabPass(HDC dc, bool draw) {
    RECT cr;
    GetClientRect(HWND, &cr);
    const int count = static_cast<int>(TABQ.size());
    const bool arrows = HASHSCROLL || HASVSCROLL;
    const int arrowTop = cr.top + 2, arrowBottom = LTABHEIGHT - 2;
    const int limit = (cr.right - cr.left) - Scaled(HASVSCROLL ? 35 : 21);
    {
        RECT t{1, cr.top, cr.right, LTABHEIGHT};
        if (HASHSCROLL) {
            RSCROLLLEFT = {2, arrowTop, 2 + Scaled(14), arrowBottom};
            RSCROLLRIGHT = {cr.right - Scaled(18), arrowTop, cr.right - Scaled(4), arrowBottom};
            t.left += Scaled(18);
        } else if (HASVSCROLL) {
            RSCROLLRIGHT = {cr.right - Scaled(18), arrowTop, cr.right - Scaled(4), arrowBottom};
            RSCROLLLEFT = {cr.right - Scaled(32), arrowTop, cr.right - Scaled(18), arrowBottom};
        }
        NUMVISIBLE = 0;
        NUMMAXVISIBLE = 0;
        SCROLLING = 0;
        int firstVisible = 0, lastVisible = 0, firstDrawn = 0;
        for (int i = 1; i < SCROLLPOS && i <= count; ++i) {
            TabRecord& r = TABQ[static_cast<std::size_t>(i - 1)];
            if (r.ISVISIBLE) {
                ++NUMVISIBLE;
                if (!firstVisible) firstVisible = i;
                lastVisible = i;
            }
            r.RMOUSE.left = -1;
        }
        int stop = 0;
        for (int i = std::max(SCROLLPOS, 1); i <= count; ++i) {
            TabRecord& r = TABQ[static_cast<std::size_t>(i - 1)];
            if (!r.ISVISIBLE) {
                r.RMOUSE.left = -1;  // a hidden tab is never hit
                continue;
            }
            ++NUMVISIBLE;
            if (!firstDrawn) firstDrawn = i;
            if (!firstVisible) firstVisible = i;
            win::UniqueFont font = TabFont(dc, r);
            const int measured = MeasureTextWidth(dc, t, r.STEXT, true, 0, font.Get());
            const int width = measured == 0 ? Scaled(40) : measured + Scaled(10);
            t.right = t.left + width;
            if (HASVSCROLL) {
                t.left -= 1;
                t.right -= 2;
            }
            if (t.right - cr.left > limit) {
                // The first tab of the row is drawn even when it does not fit, cut at the row's
                // end, so that a selected tab wider than the row still shows.
                if (i != firstDrawn || t.left >= cr.left + limit) {
                    SCROLLING = 1;
                    stop = i;
                    break;
                }
                t.right = cr.left + limit;
            }
            lastVisible = i;
            ++NUMMAXVISIBLE;
            int state = i == HOVEREDTAB ? kTabHot : kTabNormal;
            if (!r.ISENABLED) state = kTabDisabled;
            if (draw) ux::DrawBackground(HTHEME, dc, kTabItemBothEdge, state, &t, &t);
            if (!EqualRect(&r.RMOUSE, &t)) r.RMOUSE = t;
            const RECT caption{t.left - 2, t.top, t.right, t.bottom + 2};
            if (draw)
                DrawCaption(dc, caption, r.STEXT, true, 0, false, r.ISENABLED ? r.CTEXT : RGB(128, 128, 128),
                            font.Get());
            t.left += width;
        }
        if (stop) {
            for (int i = stop; i <= count; ++i) {
                TabRecord& r = TABQ[static_cast<std::size_t>(i - 1)];
                if (r.ISVISIBLE) {
                    ++NUMVISIBLE;
                    if (!firstVisible) firstVisible = i;
                    lastVisible = i;
                }
                r.RMOUSE.left = -1;
            }
        }
        if (NUMVISIBLE > NUMMAXVISIBLE) SCROLLING = 1;
        const bool named = ACTIVETAB >= 1 && ACTIVETAB <= count;
        if (named && Drawn(TABQ[static_cast<std::size_t>(ACTIVETAB - 1)])) {
            const TabRecord& r = TABQ[static_cast<std::size_t>(ACTIVETAB - 1)];
            RECT s = r.RMOUSE;
            s.top = cr.top;
            s.bottom = LTABHEIGHT + 2;
            const RECT caption{s.left - 2, s.top, s.right, s.bottom};
            s.left -= 2;
            s.right += 1;
            int part = kTopTabItem;
            if (ACTIVETAB == SCROLLPOS || ACTIVETAB == firstDrawn) {
                part = kTopTabItemLeft;
                s.left += 1;
                if (arrows) s.left += 1;
            } else if (ACTIVETAB == count) {
                s.right -= 1;
            }
            if (r.ISVISIBLE && draw) {
                win::UniqueFont font = TabFont(dc, r);
                ux::DrawBackground(HTHEME, dc, part, kTabSelected, &s, &s);
                DrawCaption(dc, caption, r.STEXT, true, 0, false, r.ISENABLED ? r.CTEXT : RGB(128, 128, 128),
                            font.Get());
                if (ShowsFocus()) {
                    // Inside the selected tab, as the plain tab control draws it.
                    const int in = Scaled(3);
                    const RECT focus{s.left + in, s.top + in, s.right - in, LTABHEIGHT - Scaled(1)};
                    if (focus.right > focus.left && focus.bottom > focus.top) DrawFocusRect(dc, &focus);
                }
            }
        }
        if (ACTIVETAB == firstVisible) SCROLLLEFTSTATE = kLeftDisabled;
        if (ACTIVETAB == lastVisible) SCROLLRIGHTSTATE = kRightDisabled;
        if (arrows && draw) PaintScrollArrows(dc);
        // The selected tab lies beyond the row: scroll forward. Never past the selected tab itself
        // (it is then the first of the row, which is always drawn).
        if (!draw && named && stop && ACTIVETAB > stop - 1 && SCROLLPOS < ACTIVETAB) {
            ++SCROLLPOS;
            return true;
        }
    }
    return false;
}

void ThemedSheet::PaintScrollArrows(HDC dc) {
    if (SCROLLING != 1) return;
    ux::DrawBackground(HTHEME2, dc, kArrowButton, SCROLLLEFTSTATE, &RSCROLLLEFT, &RSCROLLLEFT);
    ux::DrawBackground(HTHEME2, dc, kArrowButton, SCROLLRIGHTSTATE, &RSCROLLRIGHT, &RSCROLLRIGHT);
}

void ThemedSheet::DrawPaneFor(HDC dc, ::HWND target, const RECT& clip) {
    RECT r;
    GetClientRect(HWND, &r);
    if (target != HWND) r = Mapped(HWND, target, r);
    if (!ISWIZARD) r.top += LTABHEIGHT;
    pane_.Draw(HTHEME, dc, kTabPane, 0, r, clip);
}

// Takes the drawn tabs and arrows out of the clip region of a DC of the parent window, so that
// later drawing through it leaves them alone. The rectangles are kept in the sheet's coordinates
// and have to be mapped first.
void ThemedSheet::ClipTabStrip(HDC dc) {
    if (FIRSTPAINT != 1 || ISVISIBLE != 1 || ISWIZARD != 0) return;
    for (int i = std::max(SCROLLPOS, 1); i <= static_cast<int>(TABQ.size()); ++i) {
        const TabRecord& t = TABQ[static_cast<std::size_t>(i - 1)];
        if (!Drawn(t) || !t.ISVISIBLE) continue;
        const RECT r = Mapped(HWND, HPARENTWND, t.RMOUSE);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    if ((HASHSCROLL || HASVSCROLL) && NUMVISIBLE > NUMMAXVISIBLE) {
        for (const RECT& a : {RSCROLLLEFT, RSCROLLRIGHT}) {
            const RECT r = Mapped(HWND, HPARENTWND, a);
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
    }
}

void ThemedSheet::DrawPaneOnParent(HDC dc) {
    // Of what Refresh reads, the pane needs only the sheet's visibility and the buffer setting.
    // Every erase of the window comes here, and so does every parent background a themed entry or
    // Wine's own themed button asks for: a whole Refresh there read every tab again and asked the
    // sheet window for its caption, twenty erases a repaint for each sheet. The tabs are read again
    // by the sheet's own paint, which every change of a tab asks for.
    (void)RefreshShown();  // another window current: the values of the last reading stand
    if (ISVISIBLE != 1 || DRAWBACKGROUND != 1 || PROPBUFFER != 0) return;
    RECT r;
    GetClientRect(HWND, &r);
    r = Mapped(HWND, HPARENTWND, r);
    if (!ISWIZARD) r.top += LTABHEIGHT;
    // Only what the erase can change is drawn: the pane clipped to the DC's clip box.
    RECT box{}, clip{};
    if (GetClipBox(dc, &box) == NULLREGION || !IntersectRect(&clip, &r, &box)) return;
    pane_.Draw(HTHEME, dc, kTabPane, 0, r, clip);
}

// Returns 0 when no tab qualifies. With wrap the second loop starts over at 1 and can come back to
// ACTIVETAB itself, which TabKeyTarget turns into 0.
std::int32_t ThemedSheet::NextSelectableTab(bool wrap) const {
    const int count = static_cast<int>(TABQ.size());
    for (int t = ACTIVETAB + 1; t <= count; ++t)
        if (Selectable(t)) return t;
    if (wrap)
        for (int t = 1; t <= count; ++t)
            if (Selectable(t)) return t;
    return 0;
}

std::int32_t ThemedSheet::PreviousSelectableTab(bool wrap) const {
    const int count = static_cast<int>(TABQ.size());
    // The selection read from the runtime can lie beyond the list, so the search starts at the
    // last known tab at most.
    for (int t = std::min(ACTIVETAB - 1, count); t >= 1; --t)
        if (Selectable(t)) return t;
    if (wrap)
        for (int t = count; t >= 1; --t)
            if (Selectable(t)) return t;
    return 0;
}

// Marks one thing at most as hot: the arrows are tested first and return, so a tab is looked for
// only when neither is hit. The change shows with the repaint asked for at the end.
void ThemedSheet::TrackHover(POINT point) {
    if (HASVSCROLL || HASHSCROLL) {
        SCROLLLEFTSTATE = kLeftNormal;
        SCROLLRIGHTSTATE = kRightNormal;
        if (Inside(RSCROLLLEFT, point)) {
            SCROLLLEFTSTATE = kLeftHot;
            HOVEREDTAB = 0;
            Invalidate();
            return;
        }
        if (Inside(RSCROLLRIGHT, point)) {
            SCROLLRIGHTSTATE = kRightHot;
            HOVEREDTAB = 0;
            Invalidate();
            return;
        }
    }
    HOVEREDTAB = 0;
    for (std::size_t i = 0; i < TABQ.size(); ++i) {
        if (Drawn(TABQ[i]) && Inside(TABQ[i].RMOUSE, point)) {
            HOVEREDTAB = static_cast<std::int32_t>(i) + 1;
            break;
        }
    }
    Invalidate();
}

// An arrow both scrolls the row by one and selects the neighbouring selectable tab; at the end of
// the tabs the selection stays. TrackHover follows because the arrows' state has to be worked out
// afresh.
void ThemedSheet::HandleClick(POINT point) {
    ui::Window* w = RuntimeWindow();
    if (ISWIZARD == 1 || !w) return;
    const bool arrows = HASVSCROLL || HASHSCROLL;
    if (arrows && Inside(RSCROLLLEFT, point)) {
        if (SCROLLPOS > 1) --SCROLLPOS;
        if (const std::int32_t n = PreviousSelectableTab(false)) {
            ACTIVETAB = n;
            w->Select(NCONTROL, n);
            w->Post(ui::EVENT_NewSelection, NCONTROL);
            Invalidate();
        }
        TrackHover(point);
        return;
    }
    if (arrows && Inside(RSCROLLRIGHT, point)) {
        // Five tabs with three fitting: NUMVISIBLE is 6 with the tab at stop counted twice, so the
        // limit is 6 - 3 - 1 = 2 and SCROLLPOS can reach 3, where tabs 3 to 5 fill the row.
        if (SCROLLPOS <= NUMVISIBLE - NUMMAXVISIBLE - 1) ++SCROLLPOS;
        if (const std::int32_t n = NextSelectableTab(false)) {
            ACTIVETAB = n;
            w->Post(ui::EVENT_TabChanging, NCONTROL);
            w->Select(NCONTROL, n);
            w->Post(ui::EVENT_NewSelection, NCONTROL);
            Invalidate();
        }
        TrackHover(point);
        return;
    }
    for (std::size_t i = 0; i < TABQ.size(); ++i) {
        const TabRecord& t = TABQ[i];
        if (!Drawn(t) || !t.ISENABLED || !t.ISVISIBLE || !Inside(t.RMOUSE, point)) continue;
        const std::int32_t tab = static_cast<std::int32_t>(i) + 1;
        ACTIVETAB = tab;
        // A click on the tab already selected posts no events and asks for no repaint.
        if (w->PropInt(NCONTROL, P::Selected) != tab) {
            w->Post(ui::EVENT_TabChanging, NCONTROL);
            w->Select(NCONTROL, tab);
            w->Post(ui::EVENT_NewSelection, NCONTROL);
            Invalidate();
            TrackHover(point);
            return;
        }
        return;
    }
}

// Finds out that the mouse has left by asking on each tick which window is under the cursor. While
// it is this one the timer runs on; otherwise it stops and the hot states are cleared. The next
// WM_MOUSEMOVE starts it again.
void ThemedSheet::OnTimer() {
    POINT cursor;
    GetCursorPos(&cursor);
    if (WindowFromPoint(cursor) == HWND) return;
    KillTimer(HWND, TimerId());
    SCROLLLEFTSTATE = kLeftNormal;
    SCROLLRIGHTSTATE = kRightNormal;
    LTIMER = 0;
    HOVEREDTAB = 0;
    Invalidate();
}

void ThemedSheet::ThemeChanged() {
    pane_.Drop();
    ThemedControl::ThemeChanged();  // detaches when the class no longer opens
    if (!Attached()) return;
    ux::Close(HTHEME2);
    HTHEME2 = ux::Open(HWND, "Scrollbar");
}

void ThemedSheet::ForgetPart(SheetPart* part) {
    BUTTONS.erase(std::remove(BUTTONS.begin(), BUTTONS.end(), part), BUTTONS.end());
}

void ThemedSheet::Kill() {
    const bool attached = Attached();
    if (LTIMER) {
        KillTimer(HWND, TimerId());
        LTIMER = 0;
    }
    // The buttons paint this sheet's pane: they let go first.
    const std::vector<SheetPart*> parts = std::move(BUTTONS);
    BUTTONS.clear();
    for (SheetPart* p : parts) p->SheetGone();
    ThemedControl::Kill();
    pane_.Drop();
    if (HWND && IsWindow(HWND)) RemovePropA(HWND, kSheetProp);
    if (attached && HWND && IsWindow(HWND)) {
        // The plain tab row comes back as it was.
        if (ui::Window* w = RuntimeWindow(); w && FORCEDWIZARD && w->ControlHandle(NCONTROL) == HWND)
            w->SetProp(NCONTROL, P::Sheet1, ISWIZARD ? "1" : "0");
        for (std::int32_t n : MADETRANSPARENT)
            if (ui::Window* w = RuntimeWindow(); w && w->ControlHandle(n)) w->SetProp(n, P::Transparent, "0");
        if (ADDEDCLIPCHILDREN)
            SetWindowLongA(HWND, GWL_STYLE,
                           GetWindowLongA(HWND, GWL_STYLE) & ~static_cast<LONG>(WS_CLIPCHILDREN));
        InvalidateRect(HWND, nullptr, TRUE);
    }
    FORCEDWIZARD = 0;
    ADDEDCLIPCHILDREN = 0;
    MADETRANSPARENT.clear();
    ux::Close(HTHEME2);
    HTHEME2 = nullptr;
    TABQ.clear();
}

// Answers the tab the key leads to, or 0 for none. With three selectable tabs and the third
// selected, Tab gives 0 and Ctrl+Tab gives 1.
std::int32_t ThemedSheet::TabKeyTarget(bool shift, bool control) const {
    if (control) {
        const std::int32_t n = shift ? PreviousSelectableTab(true) : NextSelectableTab(true);
        return n != ACTIVETAB ? n : 0;
    }
    // No wrap: at the last selectable tab in that direction the key moves the focus on.
    return shift ? PreviousSelectableTab(false) : NextSelectableTab(false);
}

void ThemedSheet::OnTabKey(bool shift, bool control) {
    ui::Window* w = RuntimeWindow();
    const std::int32_t n = TabKeyTarget(shift, control);
    if (!w || n == 0 || n == ACTIVETAB) return;
    ACTIVETAB = n;
    w->SetProp(NCONTROL, P::Selected, std::to_string(n));
    w->Post(ui::EVENT_NewSelection, NCONTROL);
    w->Select(NCONTROL, 0);
}

namespace {

// The high bit tells whether the key is down, as of the message being handled.
bool KeyDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The Tab key as the sheet takes it: repeat count 1 and the Tab key's scan code.
bool IsTabKey(const MSG& m) {
    // The mask keeps the 16 bits of the repeat count and the low four of the scan code. The
    // previous-state bit is masked away, so the repeats of a held key pass too.
    return m.message == WM_KEYDOWN && m.wParam == VK_TAB &&
           (static_cast<DWORD>(m.lParam) & 0xFFFFF) == 0xF0001;
}

}  // namespace

LRESULT CALLBACK ThemedSheet::SheetSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<ThemedSheet*>(GetPropA(hwnd, kSheetProp));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
        case WM_NCHITTEST: {
            POINT p = point;
            ScreenToClient(hwnd, &p);
            if (p.y < self->LTABHEIGHT) return HTCLIENT;
            break;
        }
        case WM_MOUSEMOVE:
            if (!self->LTIMER) self->LTIMER = SetTimer(hwnd, self->TimerId(), kHoverTimerMs, nullptr);
            self->TrackHover(point);
            break;
        case WM_LBUTTONDOWN:
            self->HandleClick(point);
            break;
        case WM_PAINT:
            self->Paint();
            ValidateRect(hwnd, nullptr);
            break;
        case WM_ENABLE:
            self->ISENABLED = wParam ? 1 : 0;
            self->Invalidate();
            break;
        case WM_SIZE:
            self->Invalidate();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE: {
            // The focus rectangle comes and goes with the focus and with the keyboard cues. The
            // cues are kept here too: Wine's window manager keeps no such state for a window.
            const LRESULT result = self->CallOld(hwnd, message, wParam, lParam);
            if (message == WM_UPDATEUISTATE) self->UpdateCues(wParam);
            self->Invalidate();
            return result;
        }
        case WM_THEMECHANGED:
            self->ThemeChanged();
            return 0;
        case WM_TIMER:
            if (wParam == self->TimerId()) {
                self->OnTimer();
                return 0;
            }
            break;
        case WM_GETDLGCODE: {
            // The dialog handling gives the sheet the Tab key only where it changes tabs; elsewhere
            // the key moves the focus on, so a focused sheet never traps it.
            LRESULT code = self->CallOld(hwnd, message, wParam, lParam);
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
                const bool control = KeyDown(VK_CONTROL);
                if (control || (IsTabKey(*msg) && self->TabKeyTarget(KeyDown(VK_SHIFT), false) != 0))
                    code |= DLGC_WANTTAB;
            }
            return code;
        }
        case WM_KEYDOWN:
            if (wParam == VK_TAB) {
                const bool control = KeyDown(VK_CONTROL);
                const MSG m{hwnd, message, wParam, lParam, 0, {}};
                if (control || IsTabKey(m)) {
                    // A key on the sheet shows the keyboard cues from now on, as the dialog
                    // handling does for the keys it takes itself.
                    if (self->hideFocus_) {
                        self->hideFocus_ = 0;
                        SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_CHANGEUISTATE,
                                     MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
                    }
                    self->OnTabKey(KeyDown(VK_SHIFT), control);
                    return 0;
                }
            }
            break;
        case WM_DESTROY:
            if (self->AUTOCLEANUP == 1) {
                self->DestroyWithControl();
                return 1;
            }
            break;
        case ui::kSheetTabShownMessage:
            if (self->IsCurrentWindow() &&
                ui::CurrentWindow()->PropInt(self->NCONTROL, P::Selected) != self->ACTIVETAB)
                self->Invalidate();
            break;
        default:
            break;
    }
    return self->CallOld(hwnd, message, wParam, lParam);
}

// A tab gets no object of its own, hence the null result: it becomes a record of its parent sheet,
// if that sheet has been registered as a themed one.
ThemedControl* TabToSheet(ThemedWindow& manager, ui::Window& window, std::int32_t control) {
    if (auto* sheet = dynamic_cast<ThemedSheet*>(manager.FindControl(window.PropInt(control, P::Parent))))
        sheet->AddTab(control);
    return nullptr;
}

bool OnSheetTabs(ui::Window& window, std::int32_t control, std::int32_t sheet) {
    // The sheet is the grandparent or higher.
    int depth = 1;
    for (int p = window.PropInt(control, P::Parent); p != 0 && depth < kMaxDepth;
         p = window.PropInt(p, P::Parent), ++depth)
        if (depth >= 2 && p == sheet) return true;
    return false;
}

void SheetRegistered(ThemedWindow& manager, ui::Window& window, ThemedControl* object, std::int32_t control) {
    auto* sheet = dynamic_cast<ThemedSheet*>(object);
    if (!sheet) return;
    manager.SHEETQ.push_back(
        {object, control, object->AUTOCLEANUP, static_cast<std::uint8_t>(T(Kind::Sheet))});
    // A sheet that kept its plain look keeps plain controls on it.
    if (!sheet->Attached()) return;
    const int last = window.ControlCount();
    for (int n = 1; n <= last; ++n) {
        if (!OnSheetTabs(window, n, control)) continue;
        const int type = window.PropInt(n, P::Type);
        if (type == T(Kind::Group) || type == T(Kind::OptionGroup) || type == T(Kind::Prompt) ||
            type == T(Kind::String) || type == T(Kind::StringAlt)) {
            if (window.PropInt(n, P::Background) == -1 && window.PropInt(n, P::Transparent) != 1) {
                window.SetProp(n, P::Transparent, "1");
                sheet->MADETRANSPARENT.push_back(n);
            }
        }
    }
}

}  // namespace vk::theming
