#include "theming/window.h"

#include <string>

#include "runtime/layout.h"
#include "runtime/text.h"
#include "runtime/win32/window.h"
#include "theming/engine.h"

namespace vk::theming {

namespace {

using P = ui::Prop;
using ui::Kind;

constexpr int kTab = static_cast<int>(Kind::Tab);
constexpr int kToolbar = static_cast<int>(Kind::Toolbar);
constexpr int kList = static_cast<int>(Kind::List);
constexpr int kCombo = static_cast<int>(Kind::Combo);
// Bounds the numbered walks in AttachWindow and also the climb through parents in AddControl, so a
// chain of parents that loops still ends.
constexpr std::int32_t kMaxNumbered = 255;

constexpr int T(Kind k) {
    return static_cast<int>(k);
}

// A blank type is what ends the numbered walks in AttachWindow.
bool Blank(const std::string& v) {
    return Clip(v).empty();
}

}  // namespace

// Closes only when a procedure or a record is left, so destruction after an explicit close does
// nothing more.
ThemedWindow::~ThemedWindow() {
    if (WNDPROCADDR || !CONTROLSQ.empty()) CloseThemedWindow();
}

// Compares NFEQ alone, so it serves lists of control numbers and of type codes alike, and a record
// emptied by Forget still matches.
bool ThemedWindow::InList(const std::vector<ControlRecord>& list, std::int32_t value) {
    for (const ControlRecord& r : list)
        if (r.NFEQ == value) return true;
    return false;
}

// Only resets: it frees no object and puts no procedure back, so it belongs before an attach or
// after CloseThemedWindow, never between them.
void ThemedWindow::OpenThemedWindow() {
    WNDPROCADDR = nullptr;
    CONTROLSQ.clear();
    EXCLUDEQ.clear();
    EXCLUDETYPEQ.clear();
    SHEETQ.clear();
    INCLUDEQ.clear();
    BSETWNDCOLOR = 0;
    BSETAPPFRAMECOLOR = 0;
    FORCEBUFFER = 0;
}

void ThemedWindow::Subclass(::HWND hwnd) {
    HWND = hwnd;
    SetPropA(HWND, kWindowProp, reinterpret_cast<HANDLE>(this));
    WNDPROCADDR = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(HWND, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ThemedWindow::WindowSubclassProc)));
    if (!WNDPROCADDR) RemovePropA(HWND, kWindowProp);
}

// Tabs are left out of all three walks. On a return from the dormant state this runs again with
// the subclass still in place.
void ThemedWindow::AttachWindow(ui::Window& window, ThemeEngine* engine, std::uint8_t includeNegative) {
    UIWINDOW = &window;
    INCLUDENEGATIVE = includeNegative;
    PGLOBAL = engine;
    window.SetProp(0, P::Layout2, "0");
    const int last = window.ControlCount();
    for (int n = 1; n <= last; ++n)
        if (window.PropInt(n, P::Type) != kTab) AddControl(n, 1, 0);
    if (includeNegative) {
        for (int n = -1; n >= -kMaxNumbered; --n) {
            const std::string type = window.Prop(n, P::Type);
            if (Blank(type)) break;
            if (std::atoi(type.c_str()) != kTab) AddControl(n, 1, 0);
        }
    }
    // Starts again from 1: numbers already registered are turned away in AddControl, so with a
    // ControlCount of 3 and types present up to 5, it is 4 and 5 that come in here.
    for (int n = 1; n <= kMaxNumbered; ++n) {
        const std::string type = window.Prop(n, P::Type);
        if (Blank(type)) break;
        if (std::atoi(type.c_str()) != kTab) AddControl(n, 1, 0);
    }
    LAYOUT = static_cast<std::uint8_t>(window.PropInt(0, P::Layout));
    // RegisterControl may already have subclassed the parent of a control; a second subclass would
    // save our own procedure as the previous one and call itself without end.
    if (WNDPROCADDR || includeNegative) return;
    Subclass(HWND ? HWND : window.ClientHandle());
}

void ThemedWindow::AddControl(std::int32_t control, std::uint8_t autoCleanup, std::uint8_t isEip) {
    ui::Window* w = UIWINDOW;
    if (!PGLOBAL || control == 0 || !w) return;
    // Nothing inside a toolbar, at any depth.
    int depth = 0;
    for (int p = w->PropInt(control, P::Parent); p != 0 && depth < kMaxNumbered;
         p = w->PropInt(p, P::Parent), ++depth)
        if (w->PropInt(p, P::Type) == kToolbar) return;
    const int type = w->PropInt(control, P::Type);
    const int dropDown = w->PropInt(control, P::Drop);
    if (BSETWNDCOLOR == 1 && w->PropInt(control, P::Background) == -1 &&
        w->PropInt(control, P::Transparent) != 1) {
        constexpr int kRichText = 40;
        const bool input = type == kRichText || type == T(Kind::Entry) || type == T(Kind::List) ||
                           type == T(Kind::DropList) || type == T(Kind::Combo) ||
                           type == T(Kind::DropCombo) || type == T(Kind::Spin) || type == T(Kind::Text);
        if (input) w->SetProp(control, P::Background, std::to_string(RGB(255, 255, 255)));
    }
    const int excludedAs = type == kList && dropDown > 0 ? kCombo : type;
    if (InList(EXCLUDETYPEQ, excludedAs) && !InList(INCLUDEQ, control)) return;
    if (InList(EXCLUDEQ, control) || InList(CONTROLSQ, control)) return;
    const FactoryRow* row = nullptr;
    for (const FactoryRow& r : FactoryTable()) {
        if (r.type != type) continue;
        if (r.dropDown == -1 || (r.dropDown == 1) == (dropDown > 0)) {
            row = &r;
            break;
        }
    }
    if (!row || !row->make) return;
    ThemedControl* object = row->make(*this, *w, control);
    if (!object) return;
    object->AUTOCLEANUP = autoCleanup;
    object->PWINDOW = this;
    object->ISEIP = isEip;
    object->UIWINDOW = w;
    (void)object->Init(control);  // an object whose theme data did not open stays, unsubclassed
    RegisterControl(object, control, row->btype);
    if (row->registered) row->registered(*this, *w, object, control);
}

void ThemedWindow::RegisterControl(ThemedControl* object, std::int32_t control, std::uint8_t type) {
    if (!object) return;
    object->KEEPER = this;
    CONTROLSQ.push_back({object, control, object->AUTOCLEANUP, type});
    if (object->HPARENTWND && !WNDPROCADDR) Subclass(object->HPARENTWND);
}

ThemedControl* ThemedWindow::FindControl(std::int32_t control) const {
    for (const ControlRecord& r : CONTROLSQ)
        if (r.NFEQ == control) return r.PCLASS;
    return nullptr;
}

// Empties records instead of erasing them, which keeps loops over the lists valid. Readers must
// therefore test PCLASS for null.
void ThemedWindow::Forget(ThemedControl* object) {
    for (ControlRecord& r : CONTROLSQ)
        if (r.PCLASS == object) r.PCLASS = nullptr;
    for (ControlRecord& r : SHEETQ)
        if (r.PCLASS == object) r.PCLASS = nullptr;
}

void ThemedWindow::SetAppFrameColor() {
    BSETAPPFRAMECOLOR = 1;
    if (HBKGBRUSH) DeleteObject(HBKGBRUSH);
    HBKGBRUSH = nullptr;
    if (!PGLOBAL || !HWND) return;
    HBKGBRUSH = CreateSolidBrush(PGLOBAL->GetColor(COLORSTYLE == 1 ? 14 : 13));
    // The class is shared by every window of the runtime: its own brush goes back at close.
    const auto previous = reinterpret_cast<HBRUSH>(
        SetClassLongPtrA(HWND, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(HBKGBRUSH)));
    // Only the first brush replaced is kept: on a repeated call the previous one is our own,
    // already deleted.
    if (!HPREVBRUSH) HPREVBRUSH = previous;
}

// Destroys the objects whatever their AUTOCLEANUP, unlike CloseThemedWindow, and leaves the
// subclass and the exclusion lists for a later attach.
void ThemedWindow::DetachObjects() {
    for (ControlRecord& r : CONTROLSQ) {
        if (!r.PCLASS) continue;
        r.PCLASS->Detach();
        DestroyObject(r.PCLASS);
        r.PCLASS = nullptr;
    }
    CONTROLSQ.clear();
    SHEETQ.clear();
}

void ThemedWindow::CloseThemedWindow() {
    if (WNDPROCADDR) {
        if (IsWindow(HWND)) {
            SetWindowLongPtrW(HWND, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WNDPROCADDR));
            RemovePropA(HWND, kWindowProp);
        }
        WNDPROCADDR = nullptr;
    }
    if (HBKGBRUSH) {
        if (IsWindow(HWND))
            SetClassLongPtrA(HWND, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(HPREVBRUSH));
        DeleteObject(HBKGBRUSH);
        HBKGBRUSH = nullptr;
        HPREVBRUSH = nullptr;
    }
    for (ControlRecord& r : CONTROLSQ) {
        ThemedControl* object = r.PCLASS;
        if (!object) continue;
        // Objects that never attached never see their control's WM_DESTROY: free them here too.
        if (r.AUTOCLEANUP == 0 || !object->Attached()) {
            DestroyObject(object);
        } else {
            object->PWINDOW = nullptr;  // it outlives its manager until its control goes
            object->KEEPER = nullptr;
        }
        r.PCLASS = nullptr;
    }
    INCLUDEQ.clear();
    SHEETQ.clear();
    EXCLUDETYPEQ.clear();
    EXCLUDEQ.clear();
    CONTROLSQ.clear();
    UIWINDOW = nullptr;
    DORMANT = 0;
}

LRESULT CALLBACK ThemedWindow::WindowSubclassProc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<ThemedWindow*>(GetPropA(hwnd, kWindowProp));
    if (!self || !self->WNDPROCADDR) return DefWindowProcW(hwnd, message, wParam, lParam);
    ui::Window* w = self->UIWINDOW;
    const bool onClient = w && self->HWND == w->ClientHandle();
    switch (message) {
        case WM_ERASEBKGND: {
            if (self->FORCEBUFFER && onClient && w->PropInt(0, P::Layout2) == 1)
                w->SetProp(0, P::Layout2, "0");
            if (self->BSETWNDCOLOR == 1 && onClient && w->PropInt(0, P::Background) == -1 && self->PGLOBAL) {
                if (self->BSETAPPFRAMECOLOR == 1) self->SetAppFrameColor();
                w->SetProp(0, P::Background,
                           std::to_string(self->PGLOBAL->GetColor(self->COLORSTYLE == 1 ? 11 : 12)));
            }
            const HDC dc = reinterpret_cast<HDC>(wParam);
            for (const ControlRecord& r : self->SHEETQ)
                if (auto* sheet = dynamic_cast<SheetEraseHooks*>(r.PCLASS)) sheet->ClipTabStrip(dc);
            const LRESULT result = CallWindowProcW(self->WNDPROCADDR, hwnd, message, wParam, lParam);
            for (const ControlRecord& r : self->SHEETQ)
                if (auto* sheet = dynamic_cast<SheetEraseHooks*>(r.PCLASS)) sheet->DrawPaneOnParent(dc);
            return result;
        }
        case WM_THEMECHANGED: {
            if (self->BSETWNDCOLOR == 1 && onClient) w->SetProp(0, P::Background, "-1");
            if (self->PGLOBAL && w) {
                // Styles switched off: the objects go and the controls get their plain look back;
                // switched on again: the window is attached afresh.
                const bool active = self->PGLOBAL->ThemesActive();
                if (!active && !self->DORMANT) {
                    self->DetachObjects();
                    self->DORMANT = 1;
                } else if (active && self->DORMANT) {
                    self->DORMANT = 0;
                    self->AttachWindow(*w, self->PGLOBAL, self->INCLUDENEGATIVE);
                }
            }
            return 0;
        }
        case WM_DESTROY:
            if (self->HBKGBRUSH) {
                SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(self->HPREVBRUSH));
                DeleteObject(self->HBKGBRUSH);
                self->HBKGBRUSH = nullptr;
                self->HPREVBRUSH = nullptr;
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(self->WNDPROCADDR, hwnd, message, wParam, lParam);
}

}  // namespace vk::theming
