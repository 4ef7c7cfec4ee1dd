// The factory table: which themed object each kind of control gets. A themed class adds its row
// here (first matching row wins); a row with no maker leaves the control as it is.
#include <cstdint>

#include "runtime/layout.h"
#include "runtime/win32/window.h"
#include "theming/button.h"
#include "theming/droplist.h"
#include "theming/edit.h"
#include "theming/list.h"
#include "theming/sheet.h"
#include "theming/spin.h"
#include "theming/window.h"

namespace vk::theming {

namespace {

using ui::Kind;

template <class T>
ThemedControl* Make(ThemedWindow&, ui::Window&, std::int32_t) {
    return new T();
}

// A list box takes the window's default line height.
ThemedControl* MakeList(ThemedWindow& manager, ui::Window&, std::int32_t) {
    auto* list = new ThemedList();
    list->NDEFAULTLINEHEIGHT = manager.NDEFAULTLINEHEIGHT;
    return list;
}

// A sheet that shows tabs only, without a body, keeps its plain look.
ThemedControl* MakeSheet(ThemedWindow&, ui::Window& window, std::int32_t control) {
    if (window.PropInt(control, ui::Prop::Sheet3) != 0) return nullptr;
    return new ThemedSheet();
}

// A spin box: its scroll-bar settings off first (the runtime keeps its arrows whatever they say).
ThemedControl* MakeSpin(ThemedWindow&, ui::Window& window, std::int32_t control) {
    window.SetProp(control, ui::Prop::HScroll, "0");
    window.SetProp(control, ui::Prop::VScroll, "0");
    return new ThemedSpin();
}

constexpr int T(Kind k) {
    return static_cast<int>(k);
}

// A drop list or drop combo. A combo takes the themed look only when the runtime built it with a
// drop-button window of its own (the object draws the button over it).
ThemedControl* MakeDropList(ThemedWindow&, ui::Window& window, std::int32_t control) {
    const int type = window.PropInt(control, ui::Prop::Type);
    const bool combo = type == T(Kind::Combo) || type == T(Kind::DropCombo);
    if (combo && window.PropInt(control, ui::Prop::DropButtonControl) == 0) return nullptr;
    return new ThemedDropList();
}

// A sheet once registered: its erase hooks and transparent labels, then its themed check boxes and
// radio buttons.
void SheetWithButtons(ThemedWindow& manager, ui::Window& window, ThemedControl* object,
                      std::int32_t control) {
    SheetRegistered(manager, window, object, control);
    ButtonsOnSheet(manager, window, object, control);
}

// type, drop-down (-1 any), registered as, maker, after registration
const FactoryRow kRows[] = {
    // entry
    {T(Kind::Entry), -1, 8, &Make<ThemedEdit>, nullptr},
    // list box with a drop-down part: a drop list
    {T(Kind::List), 1, 33, &MakeDropList, nullptr},
    // list box
    {T(Kind::List), 0, 14, &MakeList, nullptr},
    // drop list
    {T(Kind::DropList), -1, 33, &MakeDropList, nullptr},
    // combo box with a drop-down part: a drop combo
    {T(Kind::Combo), 1, 34, &MakeDropList, nullptr},
    // combo box without one: a simple combo box stays as it is
    {T(Kind::Combo), 0, 0, nullptr, nullptr},
    // drop combo
    {T(Kind::DropCombo), -1, 34, &MakeDropList, nullptr},
    // spin box
    {T(Kind::Spin), -1, 16, &MakeSpin, nullptr},
    // sheet with a body
    {T(Kind::Sheet), -1, 37, &MakeSheet, &SheetWithButtons},
    // tab: no object of its own (the sheet collects its tabs)
    {T(Kind::Tab), -1, 0, &TabToSheet, nullptr},
};

}  // namespace

std::span<const FactoryRow> FactoryTable() {
    return kRows;
}

}  // namespace vk::theming
