// Properties by number, read and written, on the gallery window (which holds every kind).
#include <windows.h>
#include <gtest/gtest.h>

#include "resources/gallery_layout.h"
#include "resources/resource_ids.h"
#include "runtime/win32/window.h"

namespace vk::ui {
namespace {

using G = GalleryCtl;

// Checks the numbered properties of the gallery window, where values travel as text. One table
// compares what a newly opened window answers, another writes values and reads them back, and a
// third asks controls that don't exist. Handles are compared as decimal text, which is why this
// helper is shared. Control 0 is the window itself, and the index picks a column or a status zone
// where a property has several.
std::string Handle(HWND h) {
    return std::to_string(reinterpret_cast<LONG_PTR>(h));
}

// Gives each test a newly opened gallery, so the values one test writes can't reach the next. The
// entry is bound to a string of the fixture, whose text the table below expects as the control's
// Text.
class PropsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        w = Window::Open(kMainGalleryLayout);
        ASSERT_NE(w, nullptr);
        // Bind gets the string's address, so the string has to stay in place while the window uses
        // it; as a member of the fixture it does.
        w->Bind(G::ENTRY, &entry, 255);
    }
    std::unique_ptr<Window> w;
    std::string entry = "C:\\Wayledger\\DATA\\";
};

TEST_F(PropsTest, ControlPropertiesAnswer) {
    // The index is 0 for a property of the whole control and the column number, from 1, for a
    // column's property.
    struct Case {
        int control;
        ui::Prop prop;
        int index;
        std::string want;
    };
    // The client handle is the same whether the window or a control on it is asked.
    const std::string kClient = Handle(w->ClientHandle());
    // A flag that is off mostly answers blank, yet some properties answer "0", so the exact text
    // matters. A tab has no window of its own and answers with its sheet's handle. Parent climbs
    // by control number and ends at 0. Positions and sizes are in layout units, since Pixels is
    // "0". Columns 2 and 3 form one group, which is why ColGroupWidth answers 115 for more than
    // column 2 alone.
    const Case cases[] = {
        {G::SHEET, Prop::Type, 0, "37"},
        {G::TAB_LIST, Prop::Type, 0, "38"},
        {G::STRING, Prop::Type, 0, "1"},
        {G::PROMPT, Prop::Type, 0, "10"},
        {G::ENTRY, Prop::Type, 0, "8"},
        {G::NOTES, Prop::Type, 0, "17"},
        {G::GROUP, Prop::Type, 0, "13"},
        {G::IMAGE, Prop::Type, 0, "4"},
        {G::PROGRESS, Prop::Type, 0, "5"},
        {G::TIPBUTTON, Prop::Type, 0, "3"},
        {G::LIST, Prop::Type, 0, "14"},
        {G::STRING, Prop::Parent, 0, "2"},
        {G::TAB_LIST, Prop::Parent, 0, "1"},
        {G::SHEET, Prop::Parent, 0, "0"},
        {G::ENTRY, Prop::Handle, 0, Handle(w->ControlHandle(G::ENTRY))},
        {G::TAB_LIST, Prop::Handle, 0, Handle(w->ControlHandle(G::SHEET))},
        {0, Prop::Handle, 0, Handle(w->Handle())},
        {0, Prop::ClientHandle, 0, kClient},
        {G::LIST, Prop::ClientHandle, 0, kClient},
        {G::ENTRY, Prop::Text, 0, "C:\\Wayledger\\DATA\\"},
        {G::TAB_LIST, Prop::Text, 0, "List"},
        {0, Prop::Text, 0, "Control gallery"},
        {G::STRING, Prop::Visible, 0, "1"},
        {G::LIST, Prop::Visible, 0, ""},  // its tab is not shown
        {G::TAB_CONTROLS, Prop::Visible, 0, "1"},
        {G::TAB_LIST, Prop::Visible, 0, ""},
        {G::ENTRY, Prop::Enabled, 0, "1"},
        {G::READONLY, Prop::ReadOnly, 0, "1"},
        {G::ENTRY, Prop::ReadOnly, 0, ""},
        {G::SHEET, Prop::Selected, 0, "1"},
        {G::WIZARD, Prop::Sheet1, 0, "1"},
        {G::SHEET, Prop::Sheet1, 0, ""},
        {G::SHEET, Prop::Sheet3, 0, "0"},
        {G::TAB_LIST, Prop::TabHidden, 0, ""},
        {G::TAB_LIST, Prop::TabDisabled, 0, ""},
        {G::IMAGE, Prop::Icon, 0, std::to_string(IDI_ACCEPT)},
        {G::STRING, Prop::Icon, 0, ""},
        {G::STRING, Prop::Transparent, 0, ""},
        {G::STRING, Prop::Background, 0, "-1"},
        {G::NOTES, Prop::VScroll, 0, "1"},
        {G::LIST, Prop::HScroll, 0, ""},
        {G::ENTRY, Prop::Xpos, 0, "60"},
        {G::ENTRY, Prop::Ypos, 0, "37"},
        {G::ENTRY, Prop::Width, 0, "150"},
        {G::ENTRY, Prop::Height, 0, "11"},
        {G::STRING, Prop::Justify, 0, "1"},
        {G::STRING, Prop::JustifyOffset, 0, ""},
        {G::TIPBUTTON, Prop::Drop, 0, ""},
        {0, Prop::TimerInterval, 0, "100"},
        {0, Prop::Pixels, 0, "0"},
        {0, Prop::AcceptAll, 0, "0"},
        {0, Prop::Type, 0, ""},
        // The list and its columns.
        {G::LIST, Prop::ColCount, 0, "6"},
        {G::LIST, Prop::ColTitle, 1, "<+No.>"},
        {G::LIST, Prop::ColFixed, 1, "1"},
        {G::LIST, Prop::ColFixed, 2, ""},
        {G::LIST, Prop::ColRightBorder, 1, "1"},
        {G::LIST, Prop::ColResizable, 1, "1"},
        {G::LIST, Prop::ColWidth, 1, "30"},
        {G::LIST, Prop::ColAlign, 1, "R"},
        {G::LIST, Prop::ColGroup, 1, ""},
        {G::LIST, Prop::ColGroupColumns, 1, "0"},
        {G::LIST, Prop::ColGroup, 2, "1"},
        {G::LIST, Prop::ColGroup, 3, "1"},
        {G::LIST, Prop::ColGroupColumns, 2, "2"},
        {G::LIST, Prop::ColGroupTitle, 2, "Archive"},
        {G::LIST, Prop::ColGroupWidth, 2, "115"},
        {G::LIST, Prop::ColTitle, 3, "Size [-]"},
        {G::LIST, Prop::ColTitleRight, 3, "1"},
        {G::LIST, Prop::ColTitleRightOffset, 3, "2"},
        {G::LIST, Prop::ColTitleLeftOffset, 3, ""},
        {G::LIST, Prop::ColTitleCenter, 4, "1"},
        {G::LIST, Prop::ColPicture, 4, "d06"},
        {G::LIST, Prop::ColPicture, 5, "T04"},
        {G::LIST, Prop::ColLastOnLine, 5, ""},
        {G::LIST, Prop::ColAlign, 6, "L"},
        {G::LIST, Prop::ColTitle, 7, ""},  // no such column
        {G::LIST, Prop::ColTitle, 0, ""},
        {G::ENTRY, Prop::ColCount, 0, ""},  // not a list
        {G::LIST, Prop::HScrollPos, 0, "0"},
        {G::LIST, Prop::ListColor, 0, "-1"},
    };
    for (const Case& c : cases) {
        // The enum value and the index go into the trace because the table's lines have no names
        // to tell them apart.
        SCOPED_TRACE(testing::Message() << "control " << c.control << " prop " << static_cast<int>(c.prop)
                                        << "[" << c.index << "]");
        EXPECT_EQ(w->Prop(c.control, c.prop, c.index), c.want);
    }
}

TEST_F(PropsTest, AMissingControlAnswersBlankForEveryProperty) {
    // The list is kept by hand: a property added to Prop is covered here only once it is added to
    // this array too.
    const ui::Prop all[] = {
        Prop::Type,
        Prop::Text,
        Prop::Parent,
        Prop::Handle,
        Prop::ClientHandle,
        Prop::Visible,
        Prop::Enabled,
        Prop::ReadOnly,
        Prop::Transparent,
        Prop::Flat,
        Prop::Background,
        Prop::VScroll,
        Prop::HScroll,
        Prop::Justify,
        Prop::JustifyOffset,
        Prop::JustifyMode,
        Prop::Layout,
        Prop::Layout2,
        Prop::Pixels,
        Prop::Width,
        Prop::Height,
        Prop::HeaderHeight,
        Prop::LineHeight,
        Prop::HScrollPos,
        Prop::Selected,
        Prop::Sheet1,
        Prop::Sheet2,
        Prop::Sheet3,
        Prop::TabHidden,
        Prop::TabDisabled,
        Prop::Icon,
        Prop::Drop,
        Prop::DropListControl,
        Prop::DropButtonControl,
        Prop::Appearance,
        Prop::ListColor,
        Prop::ColRightBorder,
        Prop::ColTitle,
        Prop::ColWidth,
        Prop::ColResizable,
        Prop::ColFixed2,
        Prop::ColPicture,
        Prop::ColLastOnLine,
        Prop::ColAlign,
        Prop::ColCount,
        Prop::ColIndent,
        Prop::ColGroup,
        Prop::ColTitleLeftOffset,
        Prop::ColTitleRight,
        Prop::ColTitleRightOffset,
        Prop::ColTitleCenter,
        Prop::ColGroupTitle,
        Prop::ColGroupWidth,
        Prop::ColFixed,
        Prop::ColGroupColumns,
        Prop::TimerInterval,
        Prop::StatusText,
        Prop::AcceptAll,
        Prop::Xpos,
        Prop::Ypos,
        Prop::VScrollPos,
    };
    // One number just past the last control, one negative and one far outside. Zero is left out
    // because it names the window.
    for (int control : {w->ControlCount() + 1, -1, 1000}) {
        for (ui::Prop p : all) {
            SCOPED_TRACE(testing::Message() << control << " " << static_cast<int>(p));
            // Index 1 makes the column properties ask for a column that could exist, so the blank
            // comes from the missing control and not from a bad column.
            EXPECT_EQ(w->Prop(control, p, 1), "");
            EXPECT_EQ(w->PropInt(control, p, 1), 0);
        }
        w->SetProp(control, Prop::Text, "ignored");  // and writing to it does nothing
    }
}

TEST_F(PropsTest, WrittenPropertiesReadBack) {
    // The value written and the answer wanted are separate because they can differ: ReadOnly is
    // written as "0" and reads back blank.
    struct Case {
        int control;
        ui::Prop prop;
        int index;
        std::string value;
        std::string want;
    };
    // The order counts, since all cases share one window. Background goes to 255 and then back to
    // -1, which takes the colour away again. The list's tab is hidden before the sheet is switched
    // to its second tab, and the checks after the loop depend on both.
    const Case cases[] = {
        {G::STRING, Prop::Transparent, 0, "1", "1"},
        {G::STRING, Prop::Background, 0, "255", "255"},
        {G::STRING, Prop::Background, 0, "-1", "-1"},
        {G::LIST, Prop::ListColor, 0, "11913158", "11913158"},
        {G::LIST, Prop::Flat, 0, "1", "1"},
        {G::TAB_LIST, Prop::TabHidden, 0, "1", "1"},
        {G::SHEET, Prop::Selected, 0, "2", "2"},
        {G::LIST, Prop::LineHeight, 0, "11", "11"},
        {G::LIST, Prop::ColWidth, 2, "80", "80"},
        {G::ENTRY, Prop::Appearance, 0, "0", "0"},
        {0, Prop::Layout2, 0, "0", "0"},
        {0, Prop::Text, 0, "Another caption", "Another caption"},
        {0, Prop::StatusText, 2, "zone two", "zone two"},
        {0, Prop::TimerInterval, 0, "50", "50"},
        {G::PROGRESS, Prop::Text, 0, "33", "33"},
        {G::TIPBUTTON, Prop::Text, 0, "Pressed", "Pressed"},
        {G::READONLY, Prop::ReadOnly, 0, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " prop " << static_cast<int>(c.prop));
        // SetProp takes the value before the index, whereas Prop takes the index right after the
        // property.
        w->SetProp(c.control, c.prop, c.value, c.index);
        EXPECT_EQ(w->Prop(c.control, c.prop, c.index), c.want);
    }
    // The sheet now shows its second tab, which is hidden: so are the controls on it.
    EXPECT_FALSE(IsWindowVisible(w->ControlHandle(G::LIST)));
    // Showing the tab again is enough to bring its controls back; the sheet still has it selected,
    // so Selected need not be written again.
    w->SetProp(G::TAB_LIST, Prop::TabHidden, "0");
    EXPECT_TRUE(IsWindowVisible(w->ControlHandle(G::LIST)));
    // With Pixels on, the 200 written next is in pixels and can be compared with GetWindowRect. In
    // layout units the control would come out at another size.
    w->SetProp(0, Prop::Pixels, "1");
    w->SetProp(G::ENTRY, Prop::Width, "200");
    RECT r;
    GetWindowRect(w->ControlHandle(G::ENTRY), &r);
    EXPECT_EQ(r.right - r.left, 200);
    // The width is read in the same unit as it was written, so it must match the real window
    // exactly.
    EXPECT_EQ(w->PropInt(G::ENTRY, Prop::Width), 200);
}

TEST_F(PropsTest, FontAnswersFaceSizeColourStyleCharset) {
    // The style is the font's weight, so bold text answers FW_BOLD, while the grey is a colour of
    // the control's own.
    const FontInfo bold = w->Font(G::BOLDTEXT);
    EXPECT_EQ(bold.face, "MS Sans Serif");
    EXPECT_EQ(bold.size, 8);
    EXPECT_EQ(bold.color, RGB(128, 128, 128));
    EXPECT_EQ(bold.style, FW_BOLD);
    EXPECT_EQ(bold.charset, DEFAULT_CHARSET);
    const FontInfo plain = w->Font(G::STRING);
    EXPECT_EQ(plain.style, FW_NORMAL);
    // A control without a colour of its own answers the system's window text colour, and not a
    // marker such as the -1 of Background.
    EXPECT_EQ(plain.color, GetSysColor(COLOR_WINDOWTEXT));
    // A control that doesn't exist gives a FontInfo with an empty face, so a caller can test the
    // face to find out.
    EXPECT_EQ(w->Font(999).face, "");
}

}  // namespace
}  // namespace vk::ui
