// The themed list's header and frame as drawn through a fake visual-styles library: the items,
// titles, glyphs and lines each case of the column format gives, the frame strips, hot tracking,
// sideways scrolling, the attach settings and the faults that must leave the list plain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/fake_theme.h"
#include "support/themed_run.h"
#include "theming/hooks.h"
#include "theming/list.h"
#include "tools/testkit/input.h"

// The cases name only the options they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vk::theming::test {
namespace {

using ui::ControlDef;
using ui::Kind;
using ui::Prop;
using ui::Window;

// The list is the one control in each layout built here, so its id is 1. The same number goes into
// the hover timer's id, which the Kill test expects to be 1 + 1978 = 1979.
constexpr int kList = 1;

// Compares class names without regard to case by lowering a copy of each. The cast to unsigned
// char matters because std::tolower is undefined for a negative char.
bool SameClass(const std::string& a, const char* b) {
    std::string x = a, y = b;
    for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x == y;
}

// One paint of one list, as drawn.
struct Painted {
    bool attached = false;
    std::vector<ThemeCall> items;   // "Header" backgrounds, in order
    std::vector<ThemeCall> frames;  // "ListView" backgrounds
    std::vector<HeaderDrawing> drawn;
    int header = 0;      // header height, pixels
    int client = 0;      // client width
    RECT ring{};         // the list's window rectangle in its parent's client coordinates
    int lineHeight = 0;  // after attach, in dialog units
    int fontSize = 0;    // LFONTSIZE of the paint
    std::int32_t keyboardScroll = 0, maxScroll = 0;
    std::string flat;
    int leftOffset = 0, rightOffset = 0;  // of column 1, pixels

    // Keeps the order of drawing, so index i of the normal items is the i-th item from the left.
    // Hot items are asked for separately, by their own state.
    std::vector<ThemeCall> ItemsIn(int state) const {
        std::vector<ThemeCall> out;
        for (const ThemeCall& c : items)
            if (c.state == state) out.push_back(c);
        return out;
    }
    // The lines across: a group's line under its title (the others are separators).
    std::vector<HeaderDrawing> Across() const {
        std::vector<HeaderDrawing> out;
        for (const HeaderDrawing& d : Drawn(HeaderDrawing::Line))
            if (d.rect.left != d.rect.right) out.push_back(d);
        return out;
    }
    // Picks one kind of drawing in the order it was recorded. Tests rely on that order: titles
    // come column by column, and a group's title follows the titles of its columns.
    std::vector<HeaderDrawing> Drawn(HeaderDrawing::Kind kind) const {
        std::vector<HeaderDrawing> out;
        for (const HeaderDrawing& d : drawn)
            if (d.kind == kind) out.push_back(d);
        return out;
    }
};

// The cases set these by designated initialisers, which C++ requires in the order of declaration.
// Moving a field can therefore stop existing cases from compiling.
struct Options {
    std::uint32_t flags = ui::F_VSCROLL;
    std::vector<int> widths;                    // pixels, per column; empty = as the format says
    std::function<void(Window&, HWND)> before;  // after attach, before the paint
    int w = 240, h = 60;                        // dialog units
    std::function<void(FakeThemeApi&, HWND)> fake;
    bool direct = false;  // paint through the object, not through the list's own WM_PAINT
};

// Opens a window holding one list, attaches the theming to it, and records a single paint. The
// fake library is in place before the theming opens its classes, and the locals are destroyed in
// reverse, so the window goes before the theming and the theming before the fake.
Painted Paint(const char* format, const Options& o = {}) {
    Painted p;
    EngineScope engine;
    FakeThemeApi fake;
    const ControlDef controls[] = {
        {Kind::List, "?LIST", "", 5, 5, o.w, o.h, o.flags, nullptr, 0, 0, nullptr, format}};
    const ui::WindowDef layout{"Header", o.w + 10, o.h + 10, "MS Sans Serif", 8, 0, controls};
    WindowTheming theming;
    auto w = Window::Open(layout);
    EXPECT_NE(w, nullptr);
    if (!w) return p;
    HWND list = w->ControlHandle(kList);
    // Runs before Opened, because a class has to be made to fail before the attach asks for it.
    if (o.fake) o.fake(fake, list);
    w->Display();
    p.attached = theming.Opened(*w);
    // Null when the list was left plain, so each later use of the object is guarded.
    auto* object = static_cast<ThemedList*>(GetPropA(list, kControlProp));
    // Read straight after the attach, before the script's hook can change it.
    // ShortLinesPutTheGroupTitleAtTheTop, for example, sets the line height to 8 in that hook.
    p.lineHeight = w->PropInt(kList, Prop::LineHeight);
    p.flat = w->Prop(kList, Prop::Flat);
    ui::test::RunScript(
        *w, {[&](Window& win) {
                 // Switches the window to pixels so that the widths are taken exactly as the case
                 // gives them. It is switched back below, so a value set in the before hook counts
                 // in dialog units again.
                 win.SetProp(0, Prop::Pixels, "1");
                 // Columns are numbered from 1, so widths[0] goes to column 1. An empty vector
                 // sets nothing and leaves the widths of the format.
                 for (std::size_t i = 0; i < o.widths.size(); ++i)
                     win.SetProp(kList, Prop::ColWidth, std::to_string(o.widths[i]), static_cast<int>(i) + 1);
                 win.SetProp(0, Prop::Pixels, "0");
                 if (o.before) o.before(win, list);
             },
             [&](Window& win) {
                 // Drops the theme calls made by the first display, the attach and the before
                 // hook, so that what is counted below comes from one paint.
                 fake.ClearCalls();
                 // The recorder is static and holds a reference to the local p. It has to be
                 // cleared after the paint, or a later list would write into an object that no
                 // longer exists.
                 ThemedList::SetRecorder([&](const HeaderDrawing& d) { p.drawn.push_back(d); });
                 // Without this the list could show the header it kept from an earlier paint,
                 // which makes no Header calls at all, and the items would come out empty.
                 if (object) object->ForgetHeader();
                 // Windows sends no WM_PAINT to a hidden window, so the hidden case has to call
                 // the object's own Paint to reach the code under test.
                 if (o.direct && object)
                     object->Paint();
                 else
                     RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                 ThemedList::SetRecorder(nullptr);
                 // Sorts the calls by class. The fake records whatever is drawn through it, and
                 // backgrounds of other classes are left out of both lists.
                 for (const ThemeCall& c : fake.Calls(Fn::DrawThemeBackground)) {
                     if (SameClass(c.themeClass, "Header")) p.items.push_back(c);
                     if (SameClass(c.themeClass, "ListView")) p.frames.push_back(c);
                 }
                 // The header height and title offsets are compared with drawn rectangles, so they
                 // are read in pixels.
                 win.SetProp(0, Prop::Pixels, "1");
                 p.header = win.PropInt(kList, Prop::HeaderHeight);
                 p.leftOffset = win.PropInt(kList, Prop::ColTitleLeftOffset, 1);
                 p.rightOffset = win.PropInt(kList, Prop::ColTitleRightOffset, 1);
                 win.SetProp(0, Prop::Pixels, "0");
                 RECT r;
                 GetClientRect(list, &r);
                 // The client rectangle starts at 0, so its right edge is the width. It leaves out
                 // the vertical bar, which is why the frame test adds the bar's width back.
                 p.client = r.right;
                 GetWindowRect(list, &p.ring);
                 // A RECT is passed as two points, which turns the screen rectangle into the
                 // client coordinates of the parent, where the frame strips are drawn.
                 MapWindowPoints(nullptr, win.ClientHandle(), reinterpret_cast<POINT*>(&p.ring), 2);
                 if (object) {
                     p.fontSize = object->LFONTSIZE;
                     p.keyboardScroll = object->KEYBOARDSCROLL;
                     p.maxScroll = object->MAXSCROLL;
                 }
             }});
    // Closed while the window still exists. The window itself is destroyed when the locals go out
    // of scope.
    theming.Close();
    return p;
}

// The expected horizontal extent of one header item, in pixels of the list's client area.
struct Item {
    int left, right;
    int top = -1;  // -1: the header's top, 0
};

// Each item's left and right; a right of 0 stands for the right end (client width + 2, and
// `endExtra` more: a right border, the reach, the pixel after a group), which the last sized
// column reaches; with `endExtra` -1 it only has to reach it.
void ExpectItems(const Painted& p, const std::vector<Item>& want, int endExtra = 0) {
    const std::vector<ThemeCall> got = p.ItemsIn(kHeaderItemNormal);
    // Stops before the loop could index past the end. A fatal assertion leaves only this function,
    // so the calling test goes on with its next checks.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(got[i].rect.left, want[i].left);
        // With a client width of 300, a right of 0 means exactly 302 by default, 303 with an
        // endExtra of 1, and 302 or more with an endExtra of -1.
        if (want[i].right)
            EXPECT_EQ(got[i].rect.right, want[i].right);
        else if (endExtra < 0)
            EXPECT_GE(got[i].rect.right, p.client + 2);
        else
            EXPECT_EQ(got[i].rect.right, p.client + 2 + endExtra);
        // Each item spans the full height of the band, even a column standing under a group title,
        // and is clipped to exactly its own rectangle.
        EXPECT_EQ(got[i].rect.top, 0);
        EXPECT_EQ(got[i].rect.bottom, p.header);
        EXPECT_TRUE(got[i].hasClip);
        EXPECT_TRUE(EqualRect(&got[i].rect, &got[i].clip));
    }
}

TEST(ThemedListHeader, ItemsStandWhereTheColumnsAre) {
    {
        SCOPED_TRACE("no groups: first from 0, 2 pixels of reach without a border, last to the end");
        // A has a right border and ends at 42, where B starts. B has none and runs to 74, two
        // pixels past C's start at 72, and C's item then covers that reach.
        const Painted p = Paint("40L|~A~30L~B~50L|~C~", {.widths = {40, 30, 50}});
        ASSERT_TRUE(p.attached);
        ExpectItems(p, {{0, 42}, {42, 74}, {72, 0}}, 1);
    }
    {
        SCOPED_TRACE("a group: overlapping by one, the last column to the group's end");
        // A ends at 72 and B starts at 71, the one pixel of overlap. B runs to the group's end at
        // 123, which is also where X starts.
        const Painted p = Paint("30L|F~N~[40L|~A~50L|~B~]~G~20L|~X~", {.widths = {30, 40, 50, 20}});
        // The column after a group starts at the group's end and is one pixel wider.
        ExpectItems(p, {{0, 32}, {32, 72}, {71, 123}, {123, 0}}, 3);
        const auto texts = p.Drawn(HeaderDrawing::Text);
        ASSERT_EQ(texts.size(), 5u);  // N, A, B, the group title, X
        EXPECT_EQ(texts[3].text, "G");
        EXPECT_EQ(texts[3].format, static_cast<UINT>(DT_CENTER | DT_SINGLELINE));
        EXPECT_EQ(texts[3].rect.left, 31);
        EXPECT_EQ(texts[3].rect.right, 119);
        EXPECT_EQ(texts[3].rect.top, 2);
        const auto lines = p.Drawn(HeaderDrawing::Line);
        ASSERT_EQ(lines.size(), 2u);
        // A's separator, which B's item covers, under the group's title where the rows have it
        // (A's right border is its pixel 71), in the colour the item drew it in.
        EXPECT_EQ(lines[0].rect.left, 71);
        // Left equals right, so this is a vertical line. With a header of 30 it runs from 15 to
        // 29, the lower half of the band, because the group's title takes the upper half.
        EXPECT_EQ(lines[0].rect.right, 71);
        EXPECT_EQ(lines[0].rect.top, p.header / 2);
        EXPECT_EQ(lines[0].rect.bottom, p.header - 1);
        EXPECT_EQ(lines[1].rect.left, 34);
        EXPECT_EQ(lines[1].rect.right, 118);
        // The line across sits three pixels above the middle of the band below its top two pixels.
        // With a header of 30 that is 2 + 14 - 3 = 13.
        EXPECT_EQ(lines[1].rect.top, 2 + (p.header - 2) / 2 - 3);
        EXPECT_EQ(lines[1].rect.top, lines[1].rect.bottom);
        EXPECT_EQ(lines[1].colour, RGB(199, 197, 178));
        // A's title under the group title, in the lower part of the band, 3 pixels inside the
        // separators on either side (N's at 31, A's at 71).
        EXPECT_EQ(texts[1].text, "A");
        EXPECT_EQ(texts[1].rect.left, 32 + 3);
        EXPECT_EQ(texts[1].rect.right, 71 - 3);
        // The title's top is measured up from the bottom of the band: a header of 30 and a font
        // size of 11 give 30 - 4 - 11 = 15.
        EXPECT_EQ(texts[1].rect.top, p.header - 4 - p.fontSize);
    }
    {
        SCOPED_TRACE("a group of one column is as wide as the group");
        // The only column takes the group's end at 73, where X starts. In the group of two columns
        // above, the same column A ended at 72.
        const Painted p = Paint("30L|~N~[40L|~A~]~G~20L~X~", {.widths = {30, 40, 20}});
        ExpectItems(p, {{0, 32}, {32, 73}, {73, 0}}, 4);
    }
    {
        SCOPED_TRACE("the separator line only with both titles");
        // The first format has column titles but no group title, and the second has a group title
        // but no column titles. Neither may draw a line across.
        for (const char* format : {"30L|~N~[40L|~A~50L|~B~]20L~X~", "30L|~N~[40L|50L|]~G~20L~X~"}) {
            SCOPED_TRACE(format);
            const Painted p = Paint(format, {.widths = {30, 40, 50, 20}});
            EXPECT_TRUE(p.Across().empty());
        }
    }
    {
        SCOPED_TRACE("a group of two lines: one item, titles on their lines, the line lower");
        // The slash puts B on a second line below A, so both columns share one item and the band
        // holds three levels of text.
        const Painted p = Paint("30L|~N~[40L|~A~/40L|~B~]~G~20L~X~", {.widths = {30, 40, 40, 20}});
        // N, then the group's one item (to the group's end), X from the group's end.
        ExpectItems(p, {{0, 32}, {32, 73}, {73, 0}}, -1);
        const auto texts = p.Drawn(HeaderDrawing::Text);
        ASSERT_EQ(texts.size(), 5u);
        // The step from one title line to the next. With a header of 40 and a font size of 11, B's
        // top is 25 and A's is 25 - 15 = 10. With a header of 24, A would come to -6 and is held
        // at 1.
        const int s = p.fontSize + 4;
        EXPECT_EQ(texts[1].text, "A");
        EXPECT_EQ(texts[1].rect.top, std::max(1, p.header - 4 - p.fontSize - s));
        EXPECT_EQ(texts[2].text, "B");
        EXPECT_EQ(texts[2].rect.top, p.header - 4 - p.fontSize);
        const auto lines = p.Drawn(HeaderDrawing::Line);
        ASSERT_EQ(lines.size(), 1u);
        // Here the line's place depends on the font size alone: 11 gives 2 + 22 - 4 = 20. In the
        // group of one line it follows the height of the header.
        EXPECT_EQ(lines[0].rect.top, 2 + 2 * p.fontSize - 4);
    }
}

TEST(ThemedListHeader, SortMarkers) {
    // An order of 1 expects the glyph letter t, 2 expects u, and 0 expects no glyph at all.
    struct Case {
        const char* title;
        const char* shown;  // nullptr: nothing drawn
        int order;
    };
    // A marker is taken off the shown title only in a known form: <xName> stays whole, while <
    // alone leaves no text to draw. A \x escape takes in as many hex digits as follow, so the
    // letter after it must not be one; the N of Name ends it.
    const Case cases[] = {
        {"<+Name>", "Name", 1}, {"<-Name>", "Name", 2},  {"<xName>", "<xName>", 0}, {">Name", "Name", 1},
        {"<Name", "Name", 2},   {"\xBBName", "Name", 1}, {"\xABName", "Name", 2},   {"Name[+]", "Name", 1},
        {"Name[-]", "Name", 2}, {"<", nullptr, 0},       {"Plain", "Plain", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string format = std::string("80L~") + c.title + "~40L~X~";
        const Painted p = Paint(format.c_str(), {.widths = {80, 40}});
        ASSERT_TRUE(p.attached);
        const auto texts = p.Drawn(HeaderDrawing::Text);
        const auto glyphs = p.Drawn(HeaderDrawing::Glyph);
        // The second column's X is drawn in each case, so a title that vanishes leaves one text
        // instead of none.
        ASSERT_EQ(texts.size(), c.shown ? 2u : 1u);
        if (c.shown) {
            EXPECT_EQ(texts[0].text, c.shown);
        }
        ASSERT_EQ(glyphs.size(), c.order ? 1u : 0u);
        if (!c.order) continue;
        const int s = p.fontSize + 4;
        // These are letters of the Marlett symbol font, where they look like small triangles.
        EXPECT_EQ(glyphs[0].text, c.order == 1 ? "t" : "u");
        EXPECT_EQ(glyphs[0].colour, RGB(170, 170, 170));
        EXPECT_EQ(glyphs[0].height, -s);
        // The glyph is a column s wide at the right end of the title's column. With a font size of
        // 11, s is 15 and the glyph runs from 64 to 79. Its font height is negative because
        // Windows reads that as character height rather than cell height.
        EXPECT_EQ(glyphs[0].rect.right, 1 + 80 - 2);
        EXPECT_EQ(glyphs[0].rect.left, 1 + 80 - 2 - s);
        // The glyph for order 2 starts two pixels above the title's top, the one for order 1 level
        // with it.
        EXPECT_EQ(glyphs[0].rect.top, texts[0].rect.top - (c.order == 2 ? 2 : 0));
        EXPECT_LE(texts[0].rect.right, glyphs[0].rect.left);  // a left title never under the glyph
    }
}

TEST(ThemedListHeader, AlignmentsAndOffsets) {
    // A column of 80 pixels from x 1: the title rectangle of each form, 3 pixels inside the item
    // (from the frame at -1 to the next column at 81), as the plain header keeps them. Offsets are
    // read from the list, in pixels.
    struct Case {
        const char* title;      // with its alignment
        int left, right;        // without the offsets
        int leftOff, rightOff;  // how each offset counts
        UINT format;
    };
    const Case cases[] = {
        {"~Name~", 0 + 3, 80 - 3, 0, 0, DT_SINGLELINE},
        {"~Name~C", 0 + 3, 80 - 3, 0, 0, DT_SINGLELINE | DT_CENTER},
        {"~Name~R", 0 + 3, 80 - 3, 0, 0, DT_SINGLELINE | DT_RIGHT},
        {"~Name~L(6)", 0 + 3, 80 - 3, 1, 0, DT_SINGLELINE},
        {"~Name~C(6)", 0 + 3, 80 - 3, 1, 0, DT_SINGLELINE | DT_CENTER},
        {"~Name~R(6)", 0 + 3, 80 - 3, 0, 1, DT_SINGLELINE | DT_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string format = std::string("80L") + c.title + "40L~X~";
        const Painted p = Paint(format.c_str(), {.widths = {80, 40}});
        const auto texts = p.Drawn(HeaderDrawing::Text);
        ASSERT_EQ(texts.size(), 2u);
        // First checks that the list reports an offset just where the format gave one. The pixel
        // value depends on the dialog font, so it is read back and added below instead of being
        // fixed here.
        EXPECT_EQ(p.leftOffset > 0, c.leftOff == 1);
        EXPECT_EQ(p.rightOffset > 0, c.rightOff == 1);
        EXPECT_EQ(texts[0].rect.left, c.left + p.leftOffset);
        // A left or centred title with an offset loses room on its left edge, and a right one on
        // its right edge, so centring with an offset shifts the text by half of it.
        EXPECT_EQ(texts[0].rect.right, c.right - p.rightOffset);
        EXPECT_EQ(texts[0].format, c.format);
    }
    {
        SCOPED_TRACE("the last column's right title and glyph end 3 pixels before the vertical bar");
        // The widths add up to 120, less than the list's client width, so the last title is placed
        // against the client's right edge and not the end of its 40 pixels.
        const Painted p = Paint("80L~A~40L~Size~R", {.widths = {80, 40}});
        ASSERT_EQ(p.Drawn(HeaderDrawing::Text).size(), 2u);
        EXPECT_EQ(p.Drawn(HeaderDrawing::Text)[1].rect.right, p.client - 3);
        const Painted sorted = Paint("80L~A~40L~Size[+]~R", {.widths = {80, 40}});
        ASSERT_EQ(sorted.Drawn(HeaderDrawing::Glyph).size(), 1u);
        EXPECT_EQ(sorted.Drawn(HeaderDrawing::Glyph)[0].rect.right, sorted.client - 3);
    }
    {
        SCOPED_TRACE("a right title moves left by the glyph, unless its offset keeps it clear");
        // Without an offset the title gives up the glyph's width: with a font size of 11 its right
        // edge moves from 77 to 62.
        const Painted tight = Paint("80L~Name[+]~R40L~X~", {.widths = {80, 40}});
        const int s = tight.fontSize + 4;
        ASSERT_EQ(tight.Drawn(HeaderDrawing::Text).size(), 2u);
        EXPECT_EQ(tight.Drawn(HeaderDrawing::Text)[0].rect.right, 80 - 3 - s);
        const Painted clear = Paint("80L~Name[+]~R(12)40L~X~", {.widths = {80, 40}});
        // The case means something only if the offset is at least as wide as the glyph. The title
        // then moves by the offset alone and not by the glyph as well.
        ASSERT_GE(clear.rightOffset, s);
        ASSERT_EQ(clear.Drawn(HeaderDrawing::Text).size(), 2u);
        EXPECT_EQ(clear.Drawn(HeaderDrawing::Text)[0].rect.right, 80 - 3 - clear.rightOffset);
    }
}

TEST(ThemedListHeader, SidewaysScrolling) {
    {
        SCOPED_TRACE("position 2 after one fixed column: columns 2 and 3 go, zero widths do not count");
        // N is fixed. Position 2 counts A and B and passes over Z, whose width is 0, so C is drawn
        // right after N, in A's place.
        const Painted p = Paint("30LF~N~30L~A~0L~Z~30L~B~30L~C~40L~D~",
                                {.flags = ui::F_VSCROLL | ui::F_HSCROLL,
                                 .widths = {30, 30, 0, 30, 30, 40},
                                 .before = [](Window& w, HWND) { w.SetProp(kList, Prop::HScrollPos, "2"); }});
        const auto texts = p.Drawn(HeaderDrawing::Text);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, "N");
        EXPECT_EQ(texts[1].text, "C");
        EXPECT_EQ(texts[2].text, "D");
        ExpectItems(p, {{0, 33}, {31, 63}, {61, 0}}, 2);
    }
    {
        SCOPED_TRACE("a group whose first column is scrolled off goes whole");
        // Position 1 counts only A, but B goes with it because the group is drawn from its first
        // column or not at all.
        const Painted p = Paint("30LF~N~[30L~A~30L~B~]~G~30L~C~40L~D~",
                                {.flags = ui::F_VSCROLL | ui::F_HSCROLL,
                                 .widths = {30, 30, 30, 30, 40},
                                 .before = [](Window& w, HWND) { w.SetProp(kList, Prop::HScrollPos, "1"); }});
        std::vector<std::string> shown;
        for (const HeaderDrawing& d : p.Drawn(HeaderDrawing::Text)) shown.push_back(d.text);
        EXPECT_EQ(shown, (std::vector<std::string>{"N", "C", "D"}));
    }
    {
        SCOPED_TRACE("no bar: the arrow keys move within 0 ... columns after the fixed ones, rows too");
        const Painted p = Paint("30LF~N~30L~A~30L~B~40L~C~",
                                {.widths = {30, 30, 30, 40}, .before = [](Window& w, HWND list) {
                                     RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                     // Five presses against a range of two show that the position
                                     // stops at its limit. SendMessageA returns after the key has
                                     // been handled, so the position can be read at once.
                                     for (int i = 0; i < 5; ++i) SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
                                     EXPECT_EQ(w.PropInt(kList, Prop::HScrollPos), 2);
                                 }});
        // Three columns follow the fixed one, so the highest position is 3 - 1 = 2 and the last
        // column stays in view.
        EXPECT_EQ(p.maxScroll, 2);
        EXPECT_EQ(p.keyboardScroll, 2);
        std::vector<std::string> shown;
        for (const HeaderDrawing& d : p.Drawn(HeaderDrawing::Text)) shown.push_back(d.text);
        EXPECT_EQ(shown, (std::vector<std::string>{"N", "C"}));
    }
}

TEST(ThemedListHeader, ShortLinesPutTheGroupTitleAtTheTop) {
    // The height is set after the attach because attaching would raise a height of 8 to 11 and the
    // short layout would not be reached.
    const Painted p = Paint("30L|~N~[40L|~A~50L|~B~]~G~20L~X~",
                            {.widths = {30, 40, 50, 20},
                             .before = [](Window& w, HWND) { w.SetProp(kList, Prop::LineHeight, "8"); }});
    const auto texts = p.Drawn(HeaderDrawing::Text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[3].text, "G");
    EXPECT_EQ(texts[3].rect.top, -1);
    // With a font size of 11 the group's title runs from -1 to 12, and the line across lies
    // directly under it at 12. The column titles sit one pixel lower than with taller lines.
    EXPECT_EQ(texts[3].rect.bottom, -1 + p.fontSize + 2);
    EXPECT_EQ(texts[1].rect.top, p.header - 4 - p.fontSize + 1);
    const auto lines = p.Across();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rect.top, -1 + p.fontSize + 2);
}

TEST(ThemedListHeader, HotItemUnderThePointerOnly) {
    // Makes a before hook that puts the pointer at x, y in the list. The inner lambda copies both
    // numbers because it runs after this call has returned.
    auto hover = [](int x, int y) { return [x, y](Window&, HWND list) { testkit::Hover(list, x, y); }; };
    const char* format = "30L|~N~[40L|~A~50L|~B~]~G~20L~X~";
    const std::vector<int> widths = {30, 40, 50, 20};
    {
        SCOPED_TRACE("over N");
        const Painted p = Paint(format, {.widths = widths, .before = hover(10, 5)});
        const auto hot = p.ItemsIn(kHeaderItemHot);
        ASSERT_EQ(hot.size(), 1u);
        EXPECT_EQ(hot[0].rect.left, 0);
        // The hot background stops at 30, two pixels short of the item's end at 32.
        EXPECT_EQ(hot[0].rect.right, 32 - 2);
        EXPECT_EQ(hot[0].rect.top, 0);
    }
    {
        SCOPED_TRACE("over A, under the group title");
        const Painted p = Paint(format, {.widths = widths, .before = hover(50, 0)});
        EXPECT_TRUE(p.ItemsIn(kHeaderItemHot).empty());  // the group title's band is not A's
        const Painted q = Paint(format, {.widths = widths, .before = hover(50, 30)});
        const auto hot = q.ItemsIn(kHeaderItemHot);
        // The header's height follows the font, so y 30 may already lie below it. The hot item is
        // checked only when the point is within the header.
        if (q.header > 30) {
            ASSERT_EQ(hot.size(), 1u);
            EXPECT_EQ(hot[0].rect.left, 31);
            EXPECT_EQ(hot[0].rect.right, 70);
            // Under a group title the hot part starts three pixels above the column's own title,
            // so the group's title stays out of it.
            EXPECT_EQ(hot[0].rect.top, q.header - 4 - q.fontSize - 3);
        }
    }
    {
        SCOPED_TRACE("over the rows: no item is hot");
        const Painted p = Paint(format, {.widths = widths, .before = hover(10, 60)});
        EXPECT_TRUE(p.ItemsIn(kHeaderItemHot).empty());
    }
    {
        SCOPED_TRACE("never in a group of several lines");
        const Painted p =
            Paint("30L|~N~[40L|~A~/40L|~B~]~G~20L~X~", {.widths = {30, 40, 40, 20}, .before = hover(50, 25)});
        EXPECT_TRUE(p.ItemsIn(kHeaderItemHot).empty());
    }
    // Ends the hover that the cases above set up.
    testkit::Leave();
}

TEST(ThemedListHeader, FrameStripsRoundTheListAndItsBar) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    for (bool vscroll : {true, false}) {
        SCOPED_TRACE(vscroll ? "with the bar" : "without it");
        const Painted p = Paint(
            "40L~A~40L~B~", {.before = [vscroll](Window& w, HWND) { w.ListShowVScroll(kList, vscroll); }});
        // The frame is drawn four times over the list's whole rectangle, each time clipped to one
        // edge a pixel wide. The style thus lays out a full frame, but nothing is painted over the
        // rows or the bar.
        ASSERT_EQ(p.frames.size(), 4u);
        for (const ThemeCall& f : p.frames) {
            EXPECT_EQ(f.part, 1);
            EXPECT_EQ(f.state, 1);
            EXPECT_TRUE(EqualRect(&f.rect, &p.ring))
                << f.rect.left << "," << f.rect.top << "," << f.rect.right << "," << f.rect.bottom;
        }
        const RECT& r = p.ring;
        // The ring is one pixel of frame on either side of the client area, plus the bar when it
        // shows: a client width of 300 and a bar of 16 give 318.
        EXPECT_EQ(r.right - r.left, p.client + 2 + (vscroll ? bar : 0));
        // Top, bottom, left, right. The strips are compared by index, so the order of drawing is
        // checked too. Each corner pixel belongs to two strips.
        const RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                               {r.left, r.bottom - 1, r.right, r.bottom},
                               {r.left, r.top, r.left + 1, r.bottom},
                               {r.right - 1, r.top, r.right, r.bottom}};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(EqualRect(&p.frames[i].clip, &edges[i])) << "strip " << i;
    }
    {
        SCOPED_TRACE("a transparent list: no frame, not made flat");
        const Painted p = Paint("40L~A~40L~B~", {.flags = ui::F_VSCROLL | ui::F_TRANSPARENT});
        EXPECT_TRUE(p.attached);
        EXPECT_TRUE(p.frames.empty());
        EXPECT_EQ(p.flat, "");
    }
}

TEST(ThemedListHeader, AttachRaisesShortLinesAndMakesTheListFlat) {
    struct Case {
        int lineHeight;  // dialog units before attaching; 0: the runtime's own
        int after;
    };
    // Heights below 10 become 11, while 10 and above stay as they are. 9 and 10 stand on either
    // side of that limit. The window is built here and not through Paint because the height must
    // be set before the attach.
    for (const Case& c : {Case{9, 11}, Case{5, 11}, Case{10, 10}, Case{14, 14}}) {
        SCOPED_TRACE(c.lineHeight);
        Painted p;
        EngineScope engine;
        FakeThemeApi fake;
        const ControlDef controls[] = {
            {Kind::List, "?LIST", "", 5, 5, 200, 60, ui::F_VSCROLL, nullptr, 0, 0, nullptr, "40L~A~"}};
        const ui::WindowDef layout{"Attach", 210, 70, "MS Sans Serif", 8, 0, controls};
        WindowTheming theming;
        auto w = Window::Open(layout);
        ASSERT_NE(w, nullptr);
        w->SetProp(kList, Prop::LineHeight, std::to_string(c.lineHeight));
        ASSERT_TRUE(theming.Opened(*w));
        EXPECT_EQ(w->PropInt(kList, Prop::LineHeight), c.after);
        EXPECT_EQ(w->PropInt(kList, Prop::Flat), 1);
        theming.Close();
    }
}

TEST(ThemedListHeader, MissingClassesLeaveTheListPlain) {
    for (const char* missing : {"Header", "ListView"}) {
        SCOPED_TRACE(missing);
        const Painted p = Paint("40L~A~40L~B~", {.fake = [missing](FakeThemeApi& fake, HWND list) {
                                    // Header is made to fail for the whole fake, ListView for this
                                    // list's window.
                                    if (std::string(missing) == "Header")
                                        fake.FailClass(missing);
                                    else
                                        fake.FailClassFor(list, missing);
                                }});
        // Either class missing takes away both the header and the frame: the list is themed as a
        // whole or not at all.
        EXPECT_TRUE(p.items.empty());
        EXPECT_TRUE(p.frames.empty());
        EXPECT_TRUE(p.drawn.empty());
        EXPECT_EQ(p.flat, "");
        // An attach would have raised a height below 10 to 11, so 9 or less shows that the setting
        // was not touched.
        EXPECT_LE(p.lineHeight, 9);  // the runtime's own line height stays
    }
}

TEST(ThemedListHeader, BadFormatsDrawOnlyInsideTheBand) {
    const std::string longTitle(255, 'W');
    // Built by appending: "[" + a temporary string trips GCC 12's false -Wrestrict at -O2 (GCC bug
    // 105651, operator+ of a literal and a temporary string).
    std::string longGroup = "[";
    // Six titles of 255 characters come to 1530, well beyond 1024 for the group as a whole.
    for (int i = 0; i < 6; ++i) longGroup += "20L~" + longTitle + "~";
    longGroup += "]~G~";
    struct Case {
        std::string what, format;
        std::vector<int> widths;
        int w = 240;
    };
    const Case cases[] = {
        {"no columns", "", {}},
        {"all of width 0", "0L~A~0L~B~", {0, 0}},
        {"a faulty format", "40L~A~30X", {}},
        {"titles of 255 characters", "40L~" + longTitle + "~40L~" + longTitle + "~R", {}},
        {"a group's titles beyond 1024 characters", longGroup + "20L~X~", {}},
        {"narrower than its first column", "400L|~A~40L~B~", {}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Painted p = Paint(c.format.c_str(), {.widths = c.widths, .w = c.w});
        EXPECT_TRUE(p.attached);
        for (const ThemeCall& item : p.items) {
            EXPECT_GE(item.rect.top, 0);
            EXPECT_LE(item.rect.bottom, p.header);
        }
        // The frame does not depend on the columns, so all four strips are drawn even when the
        // format gives no items.
        EXPECT_EQ(p.frames.size(), 4u);
    }
    {
        SCOPED_TRACE("hidden: nothing at all");
        const Painted p = Paint("40L~A~", {.flags = ui::F_VSCROLL | ui::F_HIDDEN, .direct = true});
        EXPECT_TRUE(p.items.empty());
        EXPECT_TRUE(p.frames.empty());
    }
}

TEST(ThemedListHeader, KillStopsTheHoverTimerAndClosesBothHandles) {
    EngineScope engine;
    FakeThemeApi fake;
    const ControlDef controls[] = {
        {Kind::List, "?LIST", "", 5, 5, 200, 60, ui::F_VSCROLL, nullptr, 0, 0, nullptr, "40L~A~40L~B~"}};
    const ui::WindowDef layout{"Kill", 210, 70, "MS Sans Serif", 8, 0, controls};
    // Taken after the engine and the fake are set up, so the checks below count only what this
    // list opens and closes.
    const int before = fake.OpenBalance();
    {
        WindowTheming theming;
        auto w = Window::Open(layout);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(theming.Opened(*w));
        HWND list = w->ControlHandle(kList);
        auto* object = static_cast<ThemedList*>(GetPropA(list, kControlProp));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(fake.OpenBalance(), before + 2);  // "Header" and "ListView"
        // The first mouse move over the list starts the hover timer. The id is read before Kill so
        // that it can be tried afterwards.
        SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ASSERT_NE(object->HTIMER, 0u);
        const UINT_PTR id = object->HoverTimerId();
        EXPECT_EQ(id, static_cast<UINT_PTR>(kList + 1978));
        object->Kill();
        // KillTimer returns FALSE when the window has no timer of that id, which shows that Kill
        // had already stopped it.
        EXPECT_FALSE(KillTimer(list, id));  // already gone
        EXPECT_EQ(fake.OpenBalance(), before);
        EXPECT_EQ(GetPropA(list, kControlProp), nullptr);
        // The property is gone but the pointer is used again, so Kill must detach the object
        // without freeing it.
        object->Kill();  // twice is harmless
        theming.Close();
    }
    // Kill has run twice and Close after it, and the window is destroyed. The balance would be off
    // if any of these closed a handle again.
    EXPECT_EQ(fake.OpenBalance(), before);
}

TEST(ThemedListHeader, WithoutMarlettTheGlyphIsATriangleNeverALetter) {
    ThemedList::SetGlyphFace("No Such Face");
    const Painted p = Paint("80L~<+No.>~80L~Size[-]~40L~X~", {.widths = {80, 80, 40}});
    // The face is static and is put back before the first assertion, because a fatal one would
    // leave the test and carry the false name into later ones.
    ThemedList::SetGlyphFace("Marlett");
    const auto glyphs = p.Drawn(HeaderDrawing::Glyph);
    ASSERT_EQ(glyphs.size(), 2u);
    for (const HeaderDrawing& g : glyphs) EXPECT_EQ(g.face, "");  // drawn, not a letter of a font
    // With the font installed (setup copies it into the prefix) its letter is drawn.
    HDC screen = GetDC(nullptr);
    // Windows substitutes another font when the named one is missing, so the call succeeds either
    // way. The face name read back from the device context tells which font was really selected.
    HFONT font = CreateFontA(-15, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Marlett");
    HGDIOBJ old = SelectObject(screen, font);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(screen, LF_FACESIZE, face);
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    const bool installed = lstrcmpiA(face, "Marlett") == 0;
    const Painted q = Paint("80L~<+No.>~40L~X~", {.widths = {80, 40}});
    ASSERT_EQ(q.Drawn(HeaderDrawing::Glyph).size(), 1u);
    // Both outcomes are accepted according to the machine: the letter where the font is installed,
    // the drawn triangle where it is not.
    EXPECT_EQ(q.Drawn(HeaderDrawing::Glyph)[0].face, installed ? "Marlett" : "");
}

TEST(ThemedListHeader, APageOfRowsShowsTheKeptHeaderAgain) {
    EngineScope engine;
    FakeThemeApi fake;
    const ControlDef controls[] = {
        {Kind::List, "?LIST", "", 5, 5, 200, 60, ui::F_VSCROLL, nullptr, 0, 0, nullptr, "40L|~A~40L~B~"}};
    const ui::WindowDef layout{"Kept", 210, 70, "MS Sans Serif", 8, 0, controls};
    WindowTheming theming;
    auto w = Window::Open(layout);
    ASSERT_NE(w, nullptr);
    w->Display();
    ASSERT_TRUE(theming.Opened(*w));
    HWND list = w->ControlHandle(kList);
    auto count = [&](const char* themeClass) {
        int n = 0;
        for (const ThemeCall& c : fake.Calls(Fn::DrawThemeBackground))
            n += SameClass(c.themeClass, themeClass);
        return n;
    };
    ui::test::RunScript(*w, {[](Window&) {},
                             [&](Window& win) {
                                 // With the pointer away no item is hot, and the paint that
                                 // follows composes the header the list keeps. Clearing the calls
                                 // then leaves only what the new rows cause.
                                 testkit::Leave();
                                 RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                                 fake.ClearCalls();
                                 win.ListSetRows(kList, {{"a", "b"}, {"c", "d"}});
                                 // UpdateWindow paints only if something is invalid, so the four
                                 // frame strips below also prove that a paint took place and that
                                 // the count of 0 is not an idle one.
                                 UpdateWindow(list);
                                 EXPECT_EQ(count("Header"), 0);    // nothing of it changed
                                 EXPECT_EQ(count("ListView"), 4);  // the frame is drawn each time
                                 fake.ClearCalls();
                                 win.SetProp(0, Prop::Pixels, "1");
                                 // A new width makes the kept header out of date. The next paint
                                 // draws its two items again, one for each column.
                                 win.SetProp(kList, Prop::ColWidth, "60", 1);
                                 win.SetProp(0, Prop::Pixels, "0");
                                 UpdateWindow(list);
                                 EXPECT_EQ(count("Header"), 2);  // composed afresh
                             }});
    theming.Close();
}

}  // namespace
}  // namespace vk::theming::test
