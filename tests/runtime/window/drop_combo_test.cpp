// Drop combos (and combo boxes whose list drops down): an entry, a drop button over its right
// end and a drop-down list, each a window with a number of its own. How they are built and
// numbered, how the list opens and closes, what choosing a row does, and what the window leaves
// behind when it closes with the list open.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace vk::ui {
namespace {

using G = GalleryCtl;
using test::Ev;

std::string ClassOf(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof(name));
    return name;
}

HWND HandleOf(const Window& w, int control) {
    const std::string v = w.Prop(control, Prop::Handle);
    return v.empty() ? nullptr : reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::stoll(v)));
}

struct Parts {
    HWND entry = nullptr, button = nullptr, list = nullptr;
};

Parts PartsOf(const Window& w, int control) {
    Parts p;
    p.entry = w.ControlHandle(control);
    p.button = HandleOf(w, w.PropInt(control, Prop::DropButtonControl));
    p.list = HandleOf(w, w.PropInt(control, Prop::DropListControl));
    return p;
}

std::vector<std::vector<std::string>> Rows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({"Row " + std::to_string(i)});
    return rows;
}

bool Dropped(HWND button) {
    return SendMessageA(button, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// A press and release of the left button, posted as the mouse gives them, so that they pass
// through the window's event loop.
void PostClick(HWND h, int x, int y) {
    PostMessageA(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void PostKey(HWND h, UINT key, bool alt = false) {
    const LPARAM l = 0x00000001 | (static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16) |
                     (alt ? 0x20000000 : 0);
    PostMessageA(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, l);
}

POINT RowCentre(HWND list, int row) {
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class DropComboTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        for (int n : {G::DROPCOMBO, G::COMBO_DROPDOWN}) w->ListSetRows(n, Rows(3));
        test::Pump(*w);  // the opening's own events
        p = PartsOf(*w, G::DROPCOMBO);
        ASSERT_TRUE(p.entry && p.button && p.list);
    }
    std::unique_ptr<Window> w;
    Parts p;
};

// Three windows: the entry is the control, the button its child at its right end (the text stops
// at the button), the list a hidden popup owned by the frame.
TEST_F(DropComboTest, ThreeWindowsEachWithItsNumber) {
    w->SetProp(0, Prop::Pixels, "1");
    for (int n : {G::DROPCOMBO, G::COMBO_DROPDOWN}) {
        for (const char* flat : {"", "1"}) {
            SCOPED_TRACE(testing::Message() << n << " flat '" << flat << "'");
            w->SetProp(n, Prop::Flat, flat);
            const Parts q = PartsOf(*w, n);
            EXPECT_EQ(ClassOf(q.entry), "Edit");
            EXPECT_EQ(ClassOf(q.button), "VkDropButton");
            EXPECT_EQ(GetParent(q.button), q.entry);
            EXPECT_EQ(GetWindow(q.list, GW_OWNER), w->Handle());
            EXPECT_TRUE(GetWindowLongA(q.list, GWL_STYLE) & WS_POPUP);
            EXPECT_FALSE(IsWindowVisible(q.list));
            EXPECT_EQ(w->Prop(n, Prop::Drop), "1");

            // The frame: one pixel flat, the two-pixel edge otherwise.
            RECT win{}, client{};
            GetWindowRect(q.entry, &win);
            GetClientRect(q.entry, &client);
            POINT origin{0, 0};
            ClientToScreen(q.entry, &origin);
            EXPECT_EQ(origin.x - win.left, *flat ? 1 : 2);
            EXPECT_EQ(win.right - origin.x - client.right, *flat ? 1 : 2);

            // The button: the right end of the client area, two pixels wider than it is high.
            RECT b{};
            GetWindowRect(q.button, &b);
            MapWindowPoints(HWND_DESKTOP, q.entry, reinterpret_cast<POINT*>(&b), 2);
            const int bw = client.bottom + 2;
            EXPECT_EQ(b.right, client.right);
            EXPECT_EQ(b.right - b.left, bw);
            EXPECT_EQ(b.top, 0);
            EXPECT_EQ(b.bottom, client.bottom);
            EXPECT_EQ(HIWORD(SendMessageA(q.entry, EM_GETMARGINS, 0, 0)), bw);

            // Its numbers: the list -2n, the button -2n-1, each answering for its window.
            const int list = w->PropInt(n, Prop::DropListControl),
                      button = w->PropInt(n, Prop::DropButtonControl);
            EXPECT_EQ(list, -2 * n);
            EXPECT_EQ(button, -2 * n - 1);
            EXPECT_EQ(GetDlgCtrlID(q.button), button);  // no number a driver or the layout uses
            struct Sub {
                int number;
                HWND h;
                const char* type;
            } const subs[] = {{list, q.list, "14"}, {button, q.button, "3"}};
            for (const Sub& s : subs) {
                SCOPED_TRACE(s.number);
                RECT r{};
                GetWindowRect(s.h, &r);
                EXPECT_EQ(w->Prop(s.number, Prop::Type), s.type);
                EXPECT_EQ(HandleOf(*w, s.number), s.h);
                EXPECT_EQ(w->PropInt(s.number, Prop::Parent), n);
                EXPECT_EQ(w->PropInt(s.number, Prop::Width), r.right - r.left);
                EXPECT_EQ(w->PropInt(s.number, Prop::Height), r.bottom - r.top);
                EXPECT_EQ(w->Prop(s.number, Prop::Visible), s.h == q.button ? "1" : "");
                w->SetProp(s.number, Prop::Flat, "0");
                w->SetProp(s.number, Prop::Appearance, "0");
                EXPECT_EQ(w->Prop(s.number, Prop::Flat), "");
                EXPECT_EQ(w->Prop(s.number, Prop::Appearance), "0");
            }
            EXPECT_EQ(w->Prop(n, Prop::Flat), *flat ? "1" : "");  // the control's own stays
        }
    }
    // Controls without a drop button: 31251 blank and its number answers nothing.
    for (int n : {G::DROPLIST, G::COMBO_SIMPLE, G::ENTRY, G::TOOLBAR_DROPLIST}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(w->Prop(n, Prop::DropButtonControl), "");
        EXPECT_EQ(w->Prop(-2 * n - 1, Prop::Type), "");
        EXPECT_EQ(w->Prop(-2 * n - 1, Prop::Handle), "");
    }
}

// The walk of the layout's numbers (1 upwards until blank) meets every control of the layout, in
// its own number, and none of the drop combos' parts.
TEST_F(DropComboTest, NoWalkMeetsTheParts) {
    const Parts a = PartsOf(*w, G::DROPCOMBO), b = PartsOf(*w, G::COMBO_DROPDOWN);
    int n = 1;
    for (; n <= 255 && !w->Prop(n, Prop::Type).empty(); ++n) {
        HWND h = HandleOf(*w, n);
        for (HWND part : {a.button, a.list, b.button, b.list}) EXPECT_NE(h, part) << n;
        if (w->PropInt(n, Prop::Type) == static_cast<int>(Kind::Tab)) continue;  // answers for its sheet
        EXPECT_EQ(h, w->ControlHandle(n)) << n;
        if (h) {
            EXPECT_EQ(GetDlgCtrlID(h), n);
        }
    }
    EXPECT_EQ(n - 1, w->ControlCount());
    EXPECT_EQ(w->PropInt(G::DROPCOMBO, Prop::Type), static_cast<int>(Kind::DropCombo));
    EXPECT_EQ(w->PropInt(G::COMBO_DROPDOWN, Prop::Type), static_cast<int>(Kind::Combo));
}

enum class Way {
    Button,
    F4,
    AltDown,
    Message,
    Escape,
    ClickEntry,
    ClickElsewhere,
    ClickBackground,
    FocusLoss,
    ChooseRow,
};

const char* Name(Way way) {
    switch (way) {
        case Way::Button:
            return "button";
        case Way::F4:
            return "F4";
        case Way::AltDown:
            return "Alt+Down";
        case Way::Message:
            return "CB_SHOWDROPDOWN";
        case Way::Escape:
            return "Escape";
        case Way::ClickEntry:
            return "click on the entry";
        case Way::ClickElsewhere:
            return "click on another control";
        case Way::ClickBackground:
            return "click on the window";
        case Way::FocusLoss:
            return "focus elsewhere";
        case Way::ChooseRow:
            return "row chosen";
    }
    return "?";
}

void Act(Window& w, const Parts& p, Way way, bool open) {
    switch (way) {
        case Way::Button:
            PostClick(p.button, 3, 3);
            break;
        case Way::F4:
            PostKey(p.entry, VK_F4);
            break;
        case Way::AltDown:
            PostKey(p.entry, VK_DOWN, true);
            break;
        case Way::Message:
            SendMessageA(p.button, CB_SHOWDROPDOWN, open ? TRUE : FALSE, 0);
            break;
        case Way::Escape:
            PostKey(p.entry, VK_ESCAPE);
            break;
        case Way::ClickEntry:
            PostClick(p.entry, 3, 3);
            break;
        case Way::ClickElsewhere:
            PostClick(w.ControlHandle(G::LOOSECHECK), 3, 3);
            break;
        case Way::ClickBackground:
            PostClick(w.ClientHandle(), 1, 1);
            break;
        case Way::FocusLoss:
            SetFocus(w.ControlHandle(G::ENTRY));
            break;
        case Way::ChooseRow: {
            const POINT c = RowCentre(p.list, 1);
            PostClick(p.list, c.x, c.y);
            break;
        }
    }
    test::Pump(w);
}

// Every way of opening and of closing; after each close a click on the button opens the list
// again at once (its state is the list's real one, whichever way it closed).
TEST_F(DropComboTest, OpensAndClosesEveryWay) {
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    for (Way open : {Way::Button, Way::F4, Way::AltDown, Way::Message}) {
        for (Way close : {Way::Button, Way::F4, Way::AltDown, Way::Message, Way::Escape, Way::ClickEntry,
                          Way::ClickElsewhere, Way::ClickBackground, Way::FocusLoss, Way::ChooseRow}) {
            SCOPED_TRACE(testing::Message() << "open by " << Name(open) << ", close by " << Name(close));
            w->Select(G::DROPCOMBO);
            test::Pump(*w);
            Act(*w, p, open, true);
            ASSERT_TRUE(Dropped(p.button));
            EXPECT_TRUE(IsWindowVisible(p.list));
            EXPECT_EQ(SendMessageA(p.entry, CB_GETDROPPEDSTATE, 0, 0), 1);
            EXPECT_EQ(GetFocus(), p.entry);  // the list never takes it
            EXPECT_EQ(GetActiveWindow(), w->Handle());
            // Under the control, as wide as it is.
            RECT e{}, l{};
            GetWindowRect(p.entry, &e);
            GetWindowRect(p.list, &l);
            EXPECT_EQ(l.top, e.bottom);
            EXPECT_EQ(l.left, e.left);
            EXPECT_EQ(l.right, e.right);

            Act(*w, p, close, false);
            EXPECT_FALSE(Dropped(p.button));
            EXPECT_FALSE(IsWindowVisible(p.list));
            w->Select(G::DROPCOMBO);
            test::Pump(*w);
            Act(*w, p, Way::Button, true);
            EXPECT_TRUE(Dropped(p.button)) << "one click after closing opens it";
            SendMessageA(p.button, CB_SHOWDROPDOWN, FALSE, 0);
            w->ListSelect(G::DROPCOMBO, 0);
            test::Pump(*w);
        }
    }
}

// A disabled or hidden drop combo does not open, and one open closes when it is disabled or hidden.
TEST_F(DropComboTest, DisabledOrHiddenStaysClosed) {
    w->Disable(G::DROPCOMBO);
    for (Way open : {Way::Button, Way::Message, Way::F4}) {
        SCOPED_TRACE(Name(open));
        Act(*w, p, open, true);
        EXPECT_FALSE(Dropped(p.button));
    }
    w->Enable(G::DROPCOMBO);
    for (bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        Act(*w, p, Way::Message, true);
        ASSERT_TRUE(Dropped(p.button));
        hide ? w->Hide(G::DROPCOMBO) : w->Disable(G::DROPCOMBO);
        EXPECT_FALSE(Dropped(p.button));
        w->Unhide(G::DROPCOMBO);
        w->Enable(G::DROPCOMBO);
    }
}

// The user's choice (a row clicked, Enter on the highlighted row, Up and Down) goes into the
// entry and raises the new-selection event once; the program's choice and Escape raise nothing.
TEST_F(DropComboTest, ChoosingARowFillsTheEntryAndRaisesTheEvent) {
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    const std::vector<Ev> chosen{{EVENT_NewSelection, G::DROPCOMBO}};

    Act(*w, p, Way::Button, true);
    const POINT row3 = RowCentre(p.list, 2);
    PostClick(p.list, row3.x, row3.y);
    EXPECT_EQ(test::Pump(*w), chosen);
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 3");
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 3);
    EXPECT_FALSE(Dropped(p.button));

    // Open: Up moves to row 2 (into the entry at once), Enter closes on it; no second event.
    PostKey(p.entry, VK_F4);
    PostKey(p.entry, VK_UP);
    EXPECT_EQ(test::Pump(*w), chosen);
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 2");
    EXPECT_TRUE(Dropped(p.button));
    PostKey(p.entry, VK_RETURN);
    EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});
    EXPECT_FALSE(Dropped(p.button));
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 2);

    // Closed: Down and Up choose the neighbours; at the ends they hold.
    PostKey(p.entry, VK_DOWN);
    EXPECT_EQ(test::Pump(*w), chosen);
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 3");
    PostKey(p.entry, VK_DOWN);
    EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 3);

    // Escape closes without choosing the highlighted row.
    PostKey(p.entry, VK_F4);
    test::Pump(*w);
    SendMessageA(p.list, LB_SETCURSEL, 0, 0);
    PostKey(p.entry, VK_ESCAPE);
    EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 3");

    // The program's choice: into the entry, no event; 0 empties the entry.
    w->ListSelect(G::DROPCOMBO, 1);
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 1");
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 1);
    w->ListSelect(G::DROPCOMBO, 0);
    EXPECT_EQ(w->Text(G::DROPCOMBO), "");
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 0);
    EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});

    // Typed text chooses the row it equals, any other text none.
    SetWindowTextA(p.entry, "row 2");
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 2);
    SetWindowTextA(p.entry, "Row 22");
    EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 0);
    EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});
}

// The same with the mouse and the keyboard as a user gives them.
TEST_F(DropComboTest, DrivenMouseOpensAndChooses) {
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    ASSERT_TRUE(testkit::Hover(p.button));
    testkit::Press();
    testkit::Release();
    test::Pump(*w);
    ASSERT_TRUE(Dropped(p.button));
    const POINT row2 = RowCentre(p.list, 1);
    ASSERT_TRUE(testkit::Hover(p.list, row2.x, row2.y));
    test::Pump(*w);
    EXPECT_EQ(SendMessageA(p.list, LB_GETCURSEL, 0, 0), 1);  // the row under the pointer is lit
    testkit::Press();
    testkit::Release();
    EXPECT_EQ(test::Pump(*w), (std::vector<Ev>{{EVENT_NewSelection, G::DROPCOMBO}}));
    EXPECT_EQ(w->Text(G::DROPCOMBO), "Row 2");
    EXPECT_FALSE(Dropped(p.button));
    ASSERT_TRUE(testkit::Key(p.entry, VK_F4));
    test::Pump(*w);
    EXPECT_TRUE(Dropped(p.button));
    ASSERT_TRUE(testkit::Key(p.entry, VK_ESCAPE));
    test::Pump(*w);
    EXPECT_FALSE(Dropped(p.button));
    testkit::Leave();
}

// The rows' height is the list's row height; the open list holds as many rows as fit (one at
// least), with none or a thousand rows.
TEST_F(DropComboTest, RowHeightAndTheListsSizeFromNoneToAThousandRows) {
    w->SetProp(0, Prop::Pixels, "1");
    w->SetProp(G::DROPCOMBO, Prop::LineHeight, "21");
    EXPECT_EQ(SendMessageA(p.list, LB_GETITEMHEIGHT, 0, 0), 21);
    EXPECT_EQ(w->Prop(G::DROPCOMBO, Prop::LineHeight), "21");
    w->SetProp(G::DROPCOMBO, Prop::LineHeight, "0");  // refused
    EXPECT_EQ(w->Prop(G::DROPCOMBO, Prop::LineHeight), "21");
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    for (int rows : {0, 1, 3, 1000}) {
        SCOPED_TRACE(rows);
        w->ListSetRows(G::DROPCOMBO, Rows(rows));
        EXPECT_EQ(SendMessageA(p.list, LB_GETCOUNT, 0, 0), rows);
        EXPECT_EQ(w->ListSelection(G::DROPCOMBO), 0);
        w->ListSelect(G::DROPCOMBO, rows);
        Act(*w, p, Way::F4, true);
        ASSERT_TRUE(Dropped(p.button));
        RECT c{};
        GetClientRect(p.list, &c);
        EXPECT_EQ(c.bottom % 21, 0);
        EXPECT_EQ(c.bottom / 21, rows == 0 ? 1 : std::min<long>(rows, c.bottom / 21));
        EXPECT_GE(c.bottom / 21, 1);
        if (rows == 1000) {
            EXPECT_LT(c.bottom / 21, 20);
            EXPECT_TRUE(GetWindowLongA(p.list, GWL_STYLE) & WS_VSCROLL);
            // The chosen last row is in sight.
            const int top = static_cast<int>(SendMessageA(p.list, LB_GETTOPINDEX, 0, 0));
            EXPECT_GT(top, 900);
            EXPECT_EQ(SendMessageA(p.list, LB_GETCURSEL, 0, 0), 999);
        }
        PostKey(p.entry, VK_DOWN);  // nothing to go to: at the end, or no rows
        EXPECT_EQ(test::Pump(*w), std::vector<Ev>{});
        EXPECT_EQ(w->ListSelection(G::DROPCOMBO), rows);
        Act(*w, p, Way::Escape, false);
        EXPECT_FALSE(Dropped(p.button));
    }
}

// The window closed with its list open: the list goes with it; nothing is left behind.
TEST(DropComboResources, WindowClosedWithTheListOpenLeavesNothing) {
    auto cycle = [] {
        auto w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        w->ListSetRows(G::DROPCOMBO, Rows(1000));
        w->ListSelect(G::DROPCOMBO, 500);
        test::Pump(*w);
        const Parts p = PartsOf(*w, G::DROPCOMBO);
        SendMessageA(p.button, CB_SHOWDROPDOWN, TRUE, 0);
        ASSERT_TRUE(Dropped(p.button));
        w.reset();
        EXPECT_FALSE(IsWindow(p.list));
        EXPECT_FALSE(IsWindow(p.button));
    };
    cycle();  // classes and caches come into being once
    const int gdi = vk::test::LiveGdiObjects();
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 10; ++i) cycle();
    EXPECT_LE(vk::test::LiveGdiObjects(), gdi + 5);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 5);
}

// Opening and closing the list a thousand times costs no GDI object.
TEST_F(DropComboTest, AThousandOpeningsLeaveTheGdiCountUnchanged) {
    w->ListSetRows(G::DROPCOMBO, Rows(50));
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    auto cycle = [&] {
        SendMessageA(p.button, CB_SHOWDROPDOWN, TRUE, 0);
        UpdateWindow(p.list);
        SendMessageA(p.button, CB_SHOWDROPDOWN, FALSE, 0);
        UpdateWindow(p.entry);
    };
    cycle();
    test::Pump(*w);
    const int gdi = vk::test::LiveGdiObjects();
    for (int i = 0; i < 1000; ++i) cycle();
    test::Pump(*w);
    EXPECT_EQ(vk::test::LiveGdiObjects(), gdi);
    EXPECT_FALSE(Dropped(p.button));
}

// Pictures of the drop combo closed and open (the open list is a window of its own, laid over
// the window's picture where it lies), and what the plain button shows.
TEST(DropComboLook, ClosedAndOpenPictures) {
    testkit::ScopedLook classic(testkit::Look::Classic);
    ASSERT_TRUE(classic.ok());
    auto w = Window::Open(kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    w->ListSetRows(G::DROPCOMBO, Rows(8));
    w->ListSelect(G::DROPCOMBO, 2);
    w->Select(G::DROPCOMBO);
    test::Pump(*w);
    const Parts p = PartsOf(*w, G::DROPCOMBO);
    RgbImage closed;
    ASSERT_TRUE(CaptureWindow(w->Handle(), closed));
    EXPECT_TRUE(WritePng(vk::test::ArtifactPath("drop_combo_closed.png"), closed));

    // The button: button face with a dark arrow in its middle, and the entry's text left of it.
    RECT fr{}, b{};
    GetWindowRect(w->Handle(), &fr);
    GetWindowRect(p.button, &b);
    const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(closed.At(b.left - fr.left + 3, b.top - fr.top + 3), faceRgb);
    EXPECT_EQ(closed.At((b.left + b.right) / 2 - fr.left, (b.top + b.bottom) / 2 - fr.top), 0x000000u);
    // Its first column is the entry's background (a themed button leaves that column to it).
    const std::uint32_t back = GetSysColor(COLOR_WINDOW);
    const std::uint32_t backRgb = ((back & 0xFF) << 16) | (back & 0xFF00) | ((back >> 16) & 0xFF);
    for (int y = b.top; y < b.bottom; ++y) EXPECT_EQ(closed.At(b.left - fr.left, y - fr.top), backRgb) << y;

    SendMessageA(p.button, CB_SHOWDROPDOWN, TRUE, 0);
    test::Pump(*w);
    RgbImage open, list;
    ASSERT_TRUE(CaptureWindow(w->Handle(), open));
    ASSERT_TRUE(CaptureWindow(p.list, list));
    RECT lr{};
    GetWindowRect(p.list, &lr);
    for (int y = 0; y < list.height; ++y)
        for (int x = 0; x < list.width; ++x) {
            const int ox = lr.left - fr.left + x, oy = lr.top - fr.top + y;
            if (ox < 0 || oy < 0 || ox >= open.width || oy >= open.height) continue;
            for (int k = 0; k < 3; ++k)
                open.pixels[(static_cast<std::size_t>(oy) * open.width + ox) * 3 + k] =
                    list.pixels[(static_cast<std::size_t>(y) * list.width + x) * 3 + k];
        }
    EXPECT_TRUE(WritePng(vk::test::ArtifactPath("drop_combo_open.png"), open));
    // The chosen row is lit in the open list.
    const POINT lit = RowCentre(p.list, 1);
    const std::uint32_t hi = GetSysColor(COLOR_HIGHLIGHT);
    const std::uint32_t hiRgb = ((hi & 0xFF) << 16) | (hi & 0xFF00) | ((hi >> 16) & 0xFF);
    EXPECT_EQ(list.At(lit.x + 1 + 20, lit.y + 1), hiRgb);
    SendMessageA(p.button, CB_SHOWDROPDOWN, FALSE, 0);

    // Flat: the drop combos with a one-pixel frame.
    for (int n : {G::DROPCOMBO, G::COMBO_DROPDOWN}) w->SetProp(n, Prop::Flat, "1");
    test::Pump(*w);
    EXPECT_TRUE(CaptureWindowPng(w->Handle(), vk::test::ArtifactPath("drop_flat.png")));
}

}  // namespace
}  // namespace vk::ui
