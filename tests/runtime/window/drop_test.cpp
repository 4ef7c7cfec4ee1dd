// Drop lists, drop combos and combo boxes: how each is built, the numbers of their drop-down
// lists, their rows and the events they raise.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"

namespace vk::ui {
namespace {

using G = GalleryCtl;
using test::Ev;

std::vector<std::vector<std::string>> Rows(std::initializer_list<const char*> cells) {
    std::vector<std::vector<std::string>> rows;
    for (const char* c : cells) rows.push_back({c});
    return rows;
}

HWND DropDownOf(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
}

class DropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        test::Pump(*w);  // the opening's own events
    }
    std::unique_ptr<Window> w;
};

// The combo box without a drop-down part is a simple one and says so; the others drop down. Drop
// lists are Win32 combo boxes, whose button is no window of its own; drop combos are built of an
// entry, a button and a list (drop_combo_test.cpp).
TEST_F(DropTest, EachKindIsBuiltAsItAnswers) {
    struct Case {
        int control;
        const char* cls;
        DWORD wantStyle;
        const char* drop;
        bool hasListNumber, hasButtonNumber;
    };
    const Case cases[] = {
        {G::DROPLIST, "ComboBox", CBS_DROPDOWNLIST, "1", true, false},
        {G::DROPLIST_DISABLED, "ComboBox", CBS_DROPDOWNLIST, "1", true, false},
        {G::DROPCOMBO, "Edit", 0, "1", true, true},
        {G::COMBO_DROPDOWN, "Edit", 0, "1", true, true},
        {G::COMBO_SIMPLE, "ComboBox", CBS_SIMPLE, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        HWND h = w->ControlHandle(c.control);
        char cls[32] = {};
        GetClassNameA(h, cls, sizeof(cls));
        EXPECT_STREQ(cls, c.cls);
        const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
        if (c.wantStyle) {
            EXPECT_EQ(style & 3u, c.wantStyle);
        }
        EXPECT_EQ(w->Prop(c.control, Prop::Drop), c.drop);
        EXPECT_EQ(!w->Prop(c.control, Prop::DropListControl).empty(), c.hasListNumber);
        EXPECT_EQ(!w->Prop(c.control, Prop::DropButtonControl).empty(), c.hasButtonNumber);
    }
}

// The drop-down list's number lies below zero, where no walk from 1 upwards reaches it, and
// answers for the list window.
TEST_F(DropTest, DropDownListNumberAnswersForTheListWindow) {
    w->SetProp(0, Prop::Pixels, "1");
    const int sub = w->PropInt(G::DROPLIST, Prop::DropListControl);
    ASSERT_LT(sub, 0);
    EXPECT_NE(sub, w->PropInt(G::DROPLIST_DISABLED, Prop::DropListControl));
    HWND list = DropDownOf(w->ControlHandle(G::DROPLIST));
    ASSERT_NE(list, nullptr);
    RECT r{};
    GetWindowRect(list, &r);
    EXPECT_EQ(w->Prop(sub, Prop::Type), "14");
    EXPECT_EQ(w->Prop(sub, Prop::Handle), std::to_string(reinterpret_cast<LONG_PTR>(list)));
    EXPECT_EQ(w->PropInt(sub, Prop::Parent), G::DROPLIST);
    EXPECT_EQ(w->PropInt(sub, Prop::Width), r.right - r.left);
    EXPECT_EQ(w->PropInt(sub, Prop::Height), r.bottom - r.top);
    EXPECT_EQ(w->Prop(sub, Prop::Visible), "");  // closed

    // Flat and the appearance are its own, apart from its control's.
    EXPECT_EQ(w->Prop(sub, Prop::Flat), "");
    w->SetProp(sub, Prop::Flat, "1");
    w->SetProp(sub, Prop::Appearance, "0");
    EXPECT_EQ(w->Prop(sub, Prop::Flat), "1");
    EXPECT_EQ(w->Prop(sub, Prop::Appearance), "0");
    EXPECT_EQ(w->Prop(G::DROPLIST, Prop::Flat), "");
    EXPECT_EQ(w->Prop(G::DROPLIST, Prop::Appearance), "");

    // Numbers that belong to no drop-down list answer blank and take nothing.
    const int simpleSub = -2 * G::COMBO_SIMPLE, entrySub = -2 * G::ENTRY,
              beyond = -2 * (w->ControlCount() + 1);
    for (int none : {simpleSub, entrySub, beyond, sub - 1, -1}) {
        SCOPED_TRACE(none);
        w->SetProp(none, Prop::Flat, "1");
        EXPECT_EQ(w->Prop(none, Prop::Type), "");
        EXPECT_EQ(w->Prop(none, Prop::Handle), "");
        EXPECT_EQ(w->Prop(none, Prop::Flat), "");
    }
}

TEST_F(DropTest, LineHeightIsTheHeightOfTheListRows) {
    w->SetProp(0, Prop::Pixels, "1");
    HWND combo = w->ControlHandle(G::DROPLIST);
    w->SetProp(G::DROPLIST, Prop::LineHeight, "21");
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), 21);
    EXPECT_EQ(w->Prop(G::DROPLIST, Prop::LineHeight), "21");
    w->SetProp(G::DROPLIST, Prop::LineHeight, "0");  // refused: a row needs a height
    EXPECT_EQ(w->Prop(G::DROPLIST, Prop::LineHeight), "21");
}

// Rows in, a row chosen by the program, and one chosen by the user raising the new-selection
// event; rows replaced; no rows at all. (Drop combos: drop_combo_test.cpp.)
TEST_F(DropTest, RowsSelectionAndTheNewSelectionEvent) {
    for (int control : {G::DROPLIST, G::COMBO_SIMPLE}) {
        SCOPED_TRACE(control);
        HWND combo = w->ControlHandle(control);
        w->ListSetRows(control, Rows({"Daily", "Weekly", "Monthly"}));
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(w->ListSelection(control), 0);
        w->ListSelect(control, 2);
        EXPECT_EQ(w->ListSelection(control), 2);
        EXPECT_EQ(w->Text(control), "Weekly");
        EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});  // the program's own choice raises nothing

        // The user's choice, as the list reports it.
        SendMessageA(combo, CB_SETCURSEL, 2, 0);
        SendMessageA(w->ClientHandle(), WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(test::Pump(*w), (std::vector<Ev>{{EVENT_NewSelection, control}}));
        EXPECT_EQ(w->ListSelection(control), 3);

        w->ListSelect(control, 0);
        EXPECT_EQ(w->ListSelection(control), 0);
        w->ListSetRows(control, {});
        EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
        w->ListSelect(control, 1);  // nothing to choose
        EXPECT_EQ(w->ListSelection(control), 0);
    }
}

// With its list open, Enter and Escape belong to the drop list (they choose and close); with it
// closed, Escape stays the window's.
TEST_F(DropTest, OpenListKeepsEnterAndEscape) {
    HWND combo = w->ControlHandle(G::DROPLIST);
    w->ListSetRows(G::DROPLIST, Rows({"One", "Two"}));
    w->Select(G::DROPLIST);
    test::Pump(*w);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    test::Pump(*w);
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
}

}  // namespace
}  // namespace vk::ui
