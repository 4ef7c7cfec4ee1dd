// Properties of windows and controls by number, as blank-able text.
#include <windows.h>
// commctrl.h needs windows.h before it
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/win32/screenshot.h"
#include "runtime/win32/ui_internal.h"

namespace vk::ui {

namespace {

std::string Num(long long v) {
    return std::to_string(v);
}
// False goes out as an empty string rather than "0", so callers can test a flag for blank. Both
// forms come back through ToBool as false, since the number read from an empty string is 0.
std::string OnOff(bool b) {
    return b ? "1" : "";
}  // blank = not set
// The view is copied first because atoi needs a terminating zero, which a string_view does not
// promise. Leading digits count and the rest is ignored: "12px" gives 12, while blank or
// non-numeric text gives 0.
int ToInt(std::string_view v) {
    return std::atoi(std::string(v).c_str());
}
bool ToBool(std::string_view v) {
    return ToInt(v) != 0;
}

// A linear search that returns a pointer into the vector itself, so the pointer must not be kept
// across an insertion. A null result means the key was never stored, which differs from a stored
// blank value.
std::string* Extra(std::vector<std::pair<int, std::string>>& list, int key) {
    for (auto& e : list)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Packs property and index into one key. For a property whose enum value is 7, index 12 gives
// 7012. The index must stay within 0 to 999: index 1000 would give 8000, the key of the next
// property at index 0.
int ExtraKey(ui::Prop p, int index) {
    return static_cast<int>(p) * 1000 + index;
}

// Background values: a COLORREF, or -1 for none; blank when given as blank.
long long ToColor(std::string_view v) {
    // Blank has to be told apart from "0", because 0 is a valid colour (black). Text of spaces
    // alone counts as blank too. The result is wider than int so that -1 can stand beside the
    // whole unsigned COLORREF range.
    if (TrimRight(v).empty()) return -1;
    return std::atoll(std::string(v).c_str());
}

}  // namespace

std::string Window::Prop(int control, ui::Prop p, int index) const {
    const Impl& d = *impl_;
    using P = ui::Prop;
    const bool px = d.pixelMode != 0;
    auto sx = [&](int v) { return Num(px ? v : d.PxToDuX(v)); };
    auto sy = [&](int v) { return Num(px ? v : d.PxToDuY(v)); };

    if (control == 0) {  // the window itself
        RECT r{};
        switch (p) {
            case P::Type:
                return {};
            case P::Text:
                return Caption();
            case P::Handle:
                return Num(reinterpret_cast<LONG_PTR>(d.frame));
            case P::ClientHandle:
                return Num(reinterpret_cast<LONG_PTR>(d.client));
            case P::Visible:
                return OnOff(d.frame && IsWindowVisible(d.frame));
            case P::Enabled:
                return OnOff(d.frame && IsWindowEnabled(d.frame));
            case P::Pixels:
                return Num(d.pixelMode);
            case P::TimerInterval:
                return Num(d.timer);
            case P::StatusText:
                return Status(index);
            case P::AcceptAll:
                return "0";
            case P::Icon:
                return d.def.icon ? Num(d.def.icon) : std::string();
            case P::Background:
                return Num(d.windowBackground);
            case P::Width:
            case P::Height:
                if (d.client) GetClientRect(d.client, &r);
                return p == P::Width ? sx(r.right) : sy(r.bottom);
            case P::Xpos:
            case P::Ypos:
                if (d.frame) GetWindowRect(d.frame, &r);
                return p == P::Xpos ? sx(r.left) : sy(r.top);
            case P::Layout:
            case P::Layout2:
            default: {
                auto& extra = const_cast<Impl&>(d).windowExtra;
                const std::string* v = Extra(extra, ExtraKey(p, index));
                return v ? *v : (p == P::Layout || p == P::Layout2 ? "0" : std::string());
            }
        }
    }

    if (control < 0) {  // the drop-down list or drop button of a control (SubControlNumber)
        const int owner = -control / 2;
        const bool button = (-control) % 2 == kSubButton;
        const Ctl* o = d.Find(owner);
        HWND h = !o ? nullptr : button ? o->dropButton : Impl::DropDownList(*o);
        if (!h) return {};
        RECT r{};
        GetWindowRect(h, &r);
        switch (p) {
            case P::Type:
                return Num(static_cast<int>(button ? Kind::Button : Kind::List));
            case P::Handle:
                return Num(reinterpret_cast<LONG_PTR>(h));
            case P::Parent:
                return Num(owner);
            case P::Visible:
                return OnOff(IsWindowVisible(h) != FALSE);
            case P::Enabled:
                return OnOff(IsWindowEnabled(h) != FALSE);
            case P::Width:
                return sx(r.right - r.left);
            case P::Height:
                return sy(r.bottom - r.top);
            case P::Flat:
                return OnOff(button ? o->buttonFlat : o->listFlat);
            default: {
                auto& extra = const_cast<Ctl*>(o)->*(button ? &Ctl::buttonExtra : &Ctl::listExtra);
                const std::string* v = Extra(extra, ExtraKey(p, index));
                return v ? *v : std::string();
            }
        }
    }

    const Ctl* c = d.Find(control);
    if (!c) return {};
    const Kind k = c->def->kind;
    ListControl* list = c->list.get();
    const int col = index - 1;
    auto needColumn = [&] { return list && col >= 0 && col < list->ColumnCount(); };
    const ListColumn* lc = needColumn() ? &list->Format().columns[static_cast<std::size_t>(col)] : nullptr;

    switch (p) {
        case P::Type:
            return Num(static_cast<int>(k));
        case P::Text:
            return Text(control);
        case P::Parent:
            return Num(k == Kind::Tab ? c->sheet : c->def->parent);
        case P::Handle:
            if (k == Kind::Tab) {
                const Ctl* s = d.Find(c->sheet);
                return Num(reinterpret_cast<LONG_PTR>(s ? s->hwnd : nullptr));
            }
            return Num(reinterpret_cast<LONG_PTR>(c->hwnd));
        case P::ClientHandle:
            return Num(reinterpret_cast<LONG_PTR>(d.client));
        case P::Visible:
            if (k == Kind::Tab) return OnOff(d.EffectiveVisible(*c));
            return OnOff(c->hwnd && IsWindowVisible(c->hwnd));
        case P::Enabled:
            if (k == Kind::Tab) return OnOff(!c->tabDisabled);
            return OnOff(c->hwnd && IsWindowEnabled(c->hwnd));
        case P::ReadOnly:
            return OnOff(c->hwnd && IsEditKind(k) && (GetWindowLongW(c->hwnd, GWL_STYLE) & ES_READONLY));
        case P::Transparent:
            return OnOff(c->transparent);
        case P::Flat:
            return OnOff(list ? list->Flat() : c->flat);
        case P::Background:
            return Num(c->background);
        case P::HScroll:
            if (k == Kind::Sheet) return OnOff((c->def->flags & F_HSCROLL) != 0);  // arrows at both ends
            return OnOff(c->hwnd && (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_HSCROLL));
        case P::VScroll:
            if (list) return OnOff(list->VScrollShown());
            return OnOff(c->hwnd && (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_VSCROLL));
        case P::Justify:
            return OnOff(c->justify == 0);
        case P::JustifyOffset:
            return OnOff(c->justify == 1);
        case P::JustifyMode:
            return OnOff(c->justify == 2);
        case P::Width:
        case P::Height:
        case P::Xpos:
        case P::Ypos: {
            if (!c->hwnd || k == Kind::Tab) return {};
            RECT r;
            GetWindowRect(c->hwnd, &r);
            MapWindowPoints(HWND_DESKTOP, d.client, reinterpret_cast<POINT*>(&r), 2);
            switch (p) {
                case P::Width:
                    return sx(r.right - r.left);
                case P::Height:
                    return sy(r.bottom - r.top);
                case P::Xpos:
                    return sx(r.left);
                default:
                    return sy(r.top);
            }
        }
        case P::HeaderHeight:
            return list ? sy(list->HeaderHeight()) : std::string();
        case P::LineHeight:
            if (c->dropList) return sy(static_cast<int>(SendMessageW(c->dropList, LB_GETITEMHEIGHT, 0, 0)));
            if (c->hwnd && IsComboKind(k))
                return sy(static_cast<int>(SendMessageW(c->hwnd, CB_GETITEMHEIGHT, 0, 0)));
            return list ? sy(list->LineHeight()) : std::string();
        case P::HScrollPos:
            return list ? Num(list->HScrollPos()) : std::string();
        case P::VScrollPos:
            return list ? Num(list->Thumb()) : std::string();
        case P::ListColor:
            return list ? Num(list->Color() == CLR_INVALID ? -1 : static_cast<long long>(list->Color()))
                        : std::string();
        case P::TextColor:
            return Num(Font(control).color);
        case P::Selected:
            if (k == Kind::Sheet) return Num(d.TabIndexOf(*c, c->selectedTab) + 1);
            if (list) return Num(list->Selection());
            return {};
        case P::Sheet1:
            return k == Kind::Sheet ? OnOff(c->wizard) : std::string();
        case P::Sheet2:
            return k == Kind::Sheet ? ((c->def->flags & F_ARROWSRIGHT) ? "1" : "0") : std::string();
        case P::Sheet3:
            return k == Kind::Sheet ? ((c->def->flags & F_TABSONLY) ? "1" : "0") : std::string();
        case P::TabHidden:
            return k == Kind::Tab ? OnOff(c->tabHidden) : std::string();
        case P::TabDisabled:
            return k == Kind::Tab ? OnOff(c->tabDisabled) : std::string();
        case P::Icon:
            return c->icon ? Num(c->icon) : std::string();
        case P::Drop:
            return OnOff(Impl::HasDropDown(*c));
        case P::DropListControl:
            return Impl::DropDownList(*c) ? Num(SubControlNumber(control, kSubList)) : std::string();
        case P::DropButtonControl:
            // A Win32 combo box (a drop list) draws its drop button as a part of itself: no window.
            return c->dropButton ? Num(SubControlNumber(control, kSubButton)) : std::string();
        case P::ColCount:
            return list ? Num(list->ColumnCount()) : std::string();
        case P::ColRightBorder:
            return lc ? OnOff(lc->rightBorder) : std::string();
        case P::ColTitle:
            return lc ? lc->title : std::string();
        case P::ColWidth:
            return lc ? sx(list->ColumnWidthPx(col)) : std::string();
        case P::ColResizable:
            return lc ? OnOff(lc->resizable) : std::string();
        case P::ColFixed2:
            return lc ? OnOff(lc->fixed2) : std::string();
        case P::ColPicture:
            return lc ? lc->picture : std::string();
        case P::ColLastOnLine:
            return lc ? OnOff(lc->lastOnLine) : std::string();
        case P::ColAlign:
            return lc ? std::string(1, lc->align) : std::string();
        case P::ColIndent:
            return lc ? sx(list->DuToPxX(lc->indent)) : std::string();
        case P::ColGroup:
            return lc ? (lc->group ? Num(lc->group) : std::string()) : std::string();
        case P::ColTitleLeftOffset:
            return lc && lc->titleAlign != 'R' && lc->titleOffset ? sx(list->DuToPxX(lc->titleOffset))
                                                                  : std::string();
        case P::ColTitleRightOffset:
            return lc && lc->titleAlign == 'R' && lc->titleOffset ? sx(list->DuToPxX(lc->titleOffset))
                                                                  : std::string();
        case P::ColTitleRight:
            return lc ? OnOff(lc->titleAlign == 'R') : std::string();
        case P::ColTitleCenter:
            return lc ? OnOff(lc->titleAlign == 'C') : std::string();
        case P::ColGroupTitle:
            return lc && lc->group ? list->Format().groups[static_cast<std::size_t>(lc->group - 1)].title
                                   : std::string();
        case P::ColGroupWidth:
            return lc && lc->group ? sx(list->GroupWidthPx(lc->group)) : std::string();
        case P::ColFixed:
            return lc ? OnOff(lc->fixed) : std::string();
        case P::ColGroupColumns:
            return lc ? Num(lc->group ? list->Format().groups[static_cast<std::size_t>(lc->group - 1)].count
                                      : 0)
                      : std::string();
        default: {
            auto& extra = const_cast<Ctl*>(c)->extra;
            const std::string* v = Extra(extra, ExtraKey(p, index));
            return v ? *v : std::string();
        }
    }
}

int Window::PropInt(int control, ui::Prop p, int index) const {
    // Blank becomes 0, so an unset flag, an unset extra and an unknown control cannot be told
    // apart here; use Prop where that matters.
    return ToInt(Prop(control, p, index));
}

void Window::SetProp(int control, ui::Prop p, std::string_view value, int index) {
    Impl& d = *impl_;
    using P = ui::Prop;
    auto store = [&](std::vector<std::pair<int, std::string>>& list) {
        const int key = ExtraKey(p, index);
        if (std::string* v = Extra(list, key))
            v->assign(value);
        else
            list.emplace_back(key, std::string(value));
    };
    const bool px = d.pixelMode != 0;
    auto toPxX = [&](int v) { return px ? v : d.DuX(v); };
    auto toPxY = [&](int v) { return px ? v : d.DuY(v); };

    if (control == 0) {
        switch (p) {
            case P::Text:
                SetCaption(value);
                return;
            case P::Pixels:
                d.pixelMode = ToInt(value);
                return;
            case P::TimerInterval:
                SetTimer(ToInt(value));
                return;
            case P::StatusText:
                SetStatus(index, value);
                return;
            case P::Background:
                d.windowBackground = ToColor(value);
                d.windowBrush.Reset();
                if (d.client) InvalidateRect(d.client, nullptr, TRUE);
                return;
            default:
                store(d.windowExtra);
                return;
        }
    }
    if (control < 0) {  // the drop-down list or drop button of a control: its flat look and the extras
        const bool button = (-control) % 2 == kSubButton;
        Ctl* o = d.Find(-control / 2);
        if (!o || !(button ? o->dropButton : Impl::DropDownList(*o))) return;
        if (p == P::Flat)
            (button ? o->buttonFlat : o->listFlat) = ToBool(value);
        else if (p != P::Type && p != P::Handle && p != P::Parent)
            store(button ? o->buttonExtra : o->listExtra);
        return;
    }
    Ctl* c = d.Find(control);
    if (!c) return;
    ListControl* list = c->list.get();
    const int col = index - 1;
    auto redraw = [&] {
        if (c->hwnd) InvalidateRect(c->hwnd, nullptr, TRUE);
    };
    switch (p) {
        case P::Text:
            SetText(control, value);
            return;
        case P::Visible:
            ToBool(value) ? Unhide(control) : Hide(control);
            return;
        case P::Enabled:
            ToBool(value) ? Enable(control) : Disable(control);
            return;
        case P::ReadOnly:
            c->readOnly = ToBool(value);
            if (c->hwnd && IsEditKind(c->def->kind)) SendMessageW(c->hwnd, EM_SETREADONLY, c->readOnly, 0);
            return;
        case P::Transparent:
            c->transparent = ToBool(value);
            // Made transparent, it shows what lies beneath: its old opaque face must go too.
            if (c->transparent)
                d.RepaintBeneath(*c, d.RectInClient(*c));
            else
                redraw();
            return;
        case P::Flat:
            c->flat = ToBool(value);
            if (list) list->SetFlat(c->flat);
            d.ApplyFlat(*c);
            return;
        case P::Background:
            c->background = ToColor(value);
            c->brush.Reset();
            redraw();
            return;
        case P::TextColor: {
            const long long v = ToColor(value);
            c->hasColor = v >= 0 || (c->def->flags & F_COLOR);
            c->color = v >= 0 ? static_cast<COLORREF>(v) : c->def->color;
            // A transparent control's old text stays on what lies beneath until that is painted again.
            if (c->transparent)
                d.RepaintBeneath(*c, d.RectInClient(*c));
            else
                redraw();
            return;
        }
        case P::Icon:
            SetImage(control, ToInt(value));
            return;
        case P::Selected:
            if (c->def->kind == Kind::Sheet)
                d.SelectTab(*c, ToInt(value));
            else if (list)
                list->Select(ToInt(value));
            return;
        case P::Sheet1:
            if (c->def->kind == Kind::Sheet) {
                const bool was = c->wizard;
                c->wizard = ToBool(value);
                if (was && !c->wizard) d.RebuildTabItems(*c);  // lays the row out again, arrows too
                redraw();
            } else {
                store(c->extra);
            }
            return;
        case P::TabHidden:
            if (c->def->kind == Kind::Tab) {
                c->tabHidden = ToBool(value);
                if (Ctl* sheet = d.Find(c->sheet)) d.RebuildTabItems(*sheet);
                d.ApplyVisibility();
            }
            return;
        case P::TabDisabled:
            if (c->def->kind == Kind::Tab) {
                c->tabDisabled = ToBool(value);
                if (const Ctl* sheet = d.Find(c->sheet); sheet && sheet->hwnd)
                    InvalidateRect(sheet->hwnd, nullptr, TRUE);
            }
            return;
        case P::Xpos:
        case P::Ypos:
        case P::Width:
        case P::Height: {
            if (!c->hwnd) return;
            RECT r;
            GetWindowRect(c->hwnd, &r);
            MapWindowPoints(HWND_DESKTOP, d.client, reinterpret_cast<POINT*>(&r), 2);
            int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
            const int v = ToInt(value);
            if (p == P::Xpos) x = toPxX(v);
            if (p == P::Ypos) y = toPxY(v);
            if (p == P::Width) w = toPxX(v);
            if (p == P::Height) h = toPxY(v);
            POINT at{x, y};  // a control on a toolbar moves in the toolbar's coordinates
            MapWindowPoints(d.client, GetParent(c->hwnd), &at, 1);
            MoveWindow(c->hwnd, at.x, at.y, w, h, TRUE);
            return;
        }
        case P::HeaderHeight:
            if (list) list->SetHeaderHeight(toPxY(ToInt(value)));
            return;
        case P::LineHeight:
            if (list) {
                list->SetLineHeight(toPxY(ToInt(value)));
            } else if (c->dropList && ToInt(value) > 0) {
                SendMessageW(c->dropList, LB_SETITEMHEIGHT, 0, toPxY(ToInt(value)));
                if (Impl::Dropped(*c)) d.PlaceDropDown(*c);
            } else if (c->hwnd && IsComboKind(c->def->kind) && ToInt(value) > 0) {
                SendMessageW(c->hwnd, CB_SETITEMHEIGHT, 0, toPxY(ToInt(value)));  // the rows of its list
                redraw();
            }
            return;
        case P::HScrollPos:
            if (list) list->SetHScrollPos(ToInt(value));
            return;
        case P::VScrollPos:
            if (list) list->SetThumb(ToInt(value));
            return;
        case P::VScroll:
            if (list) list->ShowVScroll(ToBool(value));
            return;
        case P::ListColor:
            if (list) {
                const long long v = ToColor(value);
                list->SetColor(v < 0 ? CLR_INVALID : static_cast<COLORREF>(v));
            }
            return;
        case P::ColWidth:
            if (list) list->SetColumnWidthPx(col, toPxX(ToInt(value)));
            return;
        default:
            store(c->extra);
            return;
    }
}

// Builds the description mostly from the definitions, not from the font handle: face and size come
// from the window, style and colour from the control. Only the character set is asked of the real
// font. An unknown control gets a default FontInfo, while 0 describes the window itself.
FontInfo Window::Font(int control) const {
    const Impl& d = *impl_;
    FontInfo f;
    const Ctl* c = control == 0 ? nullptr : d.Find(control);
    if (control != 0 && !c) return f;
    f.face = d.def.font && *d.def.font ? d.def.font : "MS Sans Serif";
    f.size = d.def.fontSize > 0 ? d.def.fontSize : 8;
    f.color = c && c->hasColor ? c->color : GetSysColor(COLOR_WINDOWTEXT);
    f.style = c ? c->def->fontStyle : 0;
    // The weight shares the style value with other bits. It is filled in only when the definition
    // gives none, so an explicit weight wins over F_BOLD; a style of 0 with F_BOLD becomes 700,
    // without it 400.
    if (!(f.style & kFontWeightMask)) f.style |= c && (c->def->flags & F_BOLD) ? FW_BOLD : FW_NORMAL;
    f.charset = DEFAULT_CHARSET;
    // Picks the font by precedence: the control's own, then the window's bold one, then the plain
    // one. If there is no handle or it cannot be queried, the default character set stays.
    if (HFONT h = c && c->ownFont                 ? c->ownFont.Get()
                  : c && (c->def->flags & F_BOLD) ? d.bold.Get()
                                                  : d.font.Get()) {
        LOGFONTA lf{};
        if (GetObjectA(h, sizeof(lf), &lf)) f.charset = lf.lfCharSet;
    }
    return f;
}

bool Window::SaveScreenshot(const std::string& path) const {
    // Without a frame window this is false and no capture is tried; otherwise the result is that
    // of the capture.
    return impl_->frame && CaptureWindowPng(impl_->frame, path);
}

}  // namespace vk::ui
