// The toolbar: a container window under the client area whose controls are its child windows.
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

// The size passed includes the closing zero. The buffer starts zeroed, so a failed call gives an
// empty name.
std::string ClassOf(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof(name));
    return name;
}

class ToolbarTest : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so the tests can use w without
    // checking it. Pump removes the opening events, which would otherwise stand in front of those
    // a test expects.
    void SetUp() override {
        w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        test::Pump(*w);
    }
    std::unique_ptr<Window> w;
};

TEST_F(ToolbarTest, ControlsAreItsChildWindowsAtTheirLayoutPlaces) {
    HWND bar = w->ControlHandle(G::TOOLBAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ClassOf(bar), "VkToolBar");
    EXPECT_EQ(GetParent(bar), w->ClientHandle());
    for (int control : {G::TOOLBAR_ENTRY, G::TOOLBAR_DROPLIST}) {
        SCOPED_TRACE(control);
        EXPECT_EQ(GetParent(w->ControlHandle(control)), bar);
        EXPECT_EQ(w->PropInt(control, Prop::Parent), G::TOOLBAR);
    }
    EXPECT_EQ(GetParent(w->ControlHandle(G::DROPLIST)), w->ClientHandle());  // not on the toolbar

    // Places answer and move in the client area's coordinates, on the toolbar or not.
    const int x = w->PropInt(G::TOOLBAR_ENTRY, Prop::Xpos), y = w->PropInt(G::TOOLBAR_ENTRY, Prop::Ypos);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 403);
    // Only x is written, as text, and goes from 8 to 12. Reading both back shows that the parent
    // window's own offset is not mixed in and that y keeps its value.
    w->SetProp(G::TOOLBAR_ENTRY, Prop::Xpos, std::to_string(x + 4));
    EXPECT_EQ(w->PropInt(G::TOOLBAR_ENTRY, Prop::Xpos), x + 4);
    EXPECT_EQ(w->PropInt(G::TOOLBAR_ENTRY, Prop::Ypos), y);
}

TEST_F(ToolbarTest, EventsOfItsControlsReachTheWindow) {
    HWND bar = w->ControlHandle(G::TOOLBAR);
    HWND drop = w->ControlHandle(G::TOOLBAR_DROPLIST);
    w->ListSetRows(G::TOOLBAR_DROPLIST, {{"One"}, {"Two"}});
    // CB_SETCURSEL sends no notification, so the test sends CBN_SELCHANGE itself, to the toolbar,
    // which is the drop list's parent and must pass it on.
    SendMessageA(drop, CB_SETCURSEL, 1, 0);
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(G::TOOLBAR_DROPLIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(drop));
    EXPECT_EQ(test::Pump(*w), (std::vector<Ev>{{EVENT_NewSelection, G::TOOLBAR_DROPLIST}}));
    // The combo box counts rows from 0 and ListSelection from 1, so index 1 is row 2.
    EXPECT_EQ(w->ListSelection(G::TOOLBAR_DROPLIST), 2);
}

TEST_F(ToolbarTest, HidingTheToolbarHidesItsControls) {
    w->Hide(G::TOOLBAR);
    // The entry was not hidden itself; its property takes the state of the toolbar into account.
    EXPECT_EQ(w->Prop(G::TOOLBAR_ENTRY, Prop::Visible), "");
    w->Unhide(G::TOOLBAR);
    EXPECT_EQ(w->Prop(G::TOOLBAR_ENTRY, Prop::Visible), "1");
}

}  // namespace
}  // namespace vk::ui
