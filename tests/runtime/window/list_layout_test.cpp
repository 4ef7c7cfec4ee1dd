// Where the list's columns stand: sideways scrolling, groups, borders and the stretched last column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/win32/ui_listlayout.h"

namespace vk::ui::test {
namespace {

struct Span {
    int column;  // 1-based
    int left, right, line;
};

struct Case {
    const char* what;
    const char* format;
    std::vector<int> widths;  // pixels
    int scroll;
    std::vector<Span> shown;  // every other column is hidden
};

TEST(ListLayout, ColumnsStandWhereTheHeaderDrawsThem) {
    // The last sized column reaches 202 (the frame included) from where the column before it ended,
    // a little further when it starts at a group's end.
    const int client = 200;
    // Plain columns start at 1: widths 10 and 20 give 1 to 11 and 11 to 31, and the last stretches
    // to 202 whatever its own width. In the first group case the group starts at 12 and ends at 12
    // + 20 + 30 + 1 = 63, while its second column starts at 31, one before the first one's end. In
    // the case with position 2 and a zero width, columns 2 and 4 use up the two steps and column 3
    // goes uncounted.
    const Case cases[] = {
        {"plain columns advance by their width",
         "10L~A~20L~B~30L~C~",
         {10, 20, 30},
         0,
         {{1, 1, 11, 0}, {2, 11, 31, 0}, {3, 31, 202, 0}}},
        {"a right border adds its pixel",
         "10L|~A~20L|~B~30L|~C~",
         {10, 20, 30},
         0,
         {{1, 1, 12, 0}, {2, 12, 33, 0}, {3, 33, 203, 0}}},
        {"a group overlaps its columns by one and ends at its width",
         "10L|F~N~[20L|~A~30L|~B~]~G~10L|~X~5L|~Y~",
         {10, 20, 30, 10, 5},
         0,
         {{1, 1, 12, 0}, {2, 12, 32, 0}, {3, 31, 63, 0}, {4, 63, 74, 0}, {5, 74, 203, 0}}},
        {"an untitled column after a group starts a pixel earlier",
         "10L|F~N~[20L|~A~30L|~B~]~G~10L|5L|~Y~",
         {10, 20, 30, 10, 5},
         0,
         {{1, 1, 12, 0}, {2, 12, 32, 0}, {3, 31, 63, 0}, {4, 62, 73, 0}, {5, 73, 203, 0}}},
        {"a one-column group",
         "10L|~A~[20L|~B~]~G~10L~C~",
         {10, 20, 10},
         0,
         {{1, 1, 12, 0}, {2, 12, 33, 0}, {3, 33, 203, 0}}},
        {"a group of two lines: both lines from the group's left",
         "10L|~A~[20L|~B~/25L|~C~]~G~10L~D~",
         {10, 20, 25, 10},
         0,
         {{1, 1, 12, 0}, {2, 12, 38, 0}, {3, 12, 38, 1}, {4, 38, 203, 0}}},
        {"an untitled column after a group of two lines still starts at its end",
         "10L|~A~[20L|~B~/25L|~C~]~G~10L",
         {10, 20, 25, 10},
         0,
         {{1, 1, 12, 0}, {2, 12, 38, 0}, {3, 12, 38, 1}, {4, 38, 203, 0}}},
        {"zero-width columns take no room",
         "10L~A~0L~Z~20L~B~0L~Y~",
         {10, 0, 20, 0},
         0,
         {{1, 1, 11, 0}, {3, 11, 202, 0}}},
        {"position 2 after one fixed column hides columns 2 and 3, not counting zero widths",
         "10LF~N~10L~A~0L~Z~10L~B~10L~C~10L~D~",
         {10, 10, 0, 10, 10, 10},
         2,
         {{1, 1, 11, 0}, {5, 11, 21, 0}, {6, 21, 202, 0}}},
        {"without fixed columns the first ones go", "10L~A~10L~B~10L~C~", {10, 10, 10}, 2, {{3, 1, 202, 0}}},
        {"everything scrolled off", "10L~A~10L~B~", {10, 10}, 2, {}},
        {"a group whose first column is scrolled off goes whole",
         "10LF~N~[10L~A~10L~B~]~G~10L~C~10L~D~",
         {10, 10, 10, 10, 10},
         1,
         {{1, 1, 11, 0}, {4, 11, 21, 0}, {5, 21, 202, 0}}},
        {"the group counts as one step",
         "10LF~N~[10L~A~10L~B~]~G~10L~C~10L~D~",
         {10, 10, 10, 10, 10},
         2,
         {{1, 1, 11, 0}, {5, 11, 202, 0}}},
        {"a list narrower than its first column: the last one has no room",
         "300L|~A~20L~B~",
         {300, 20},
         0,
         {{1, 1, 302, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFormat f;
        ASSERT_TRUE(ParseListFormat(c.format, f));
        // The pixel widths are matched to columns by position, and both columns of a group count,
        // as does a zero-width one. The sizes must agree before the layout is asked for.
        ASSERT_EQ(f.columns.size(), c.widths.size());
        const std::vector<ColumnSpan> spans = LayColumns(f, c.widths, c.scroll, client);
        ASSERT_EQ(spans.size(), c.widths.size());
        std::vector<Span> got;
        // The layout returns a span for hidden columns too, so the index plus one is still the
        // column's number after the hidden ones are dropped.
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (spans[i].shown)
                got.push_back({static_cast<int>(i) + 1, spans[i].left, spans[i].right, spans[i].line});
        // The loop below indexes both lists together, so a differing count has to stop the test
        // here.
        ASSERT_EQ(got.size(), c.shown.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("column " + std::to_string(c.shown[i].column));
            EXPECT_EQ(got[i].column, c.shown[i].column);
            EXPECT_EQ(got[i].left, c.shown[i].left);
            EXPECT_EQ(got[i].right, c.shown[i].right);
            EXPECT_EQ(got[i].line, c.shown[i].line);
        }
    }
}

TEST(ListLayout, SideScrollReachesTheColumnsAfterTheFixedOnes) {
    struct Limit {
        const char* format;
        int firstAfterFixed, maxScroll;
    };
    // The first number is the column after the first run of fixed ones, counted from 1, or 0 when
    // none is fixed; a later fixed column, as in the fourth format, changes nothing. In each row
    // the limit equals the column count less that number: 3 - 2 = 1 for the second format. The
    // grouped one gives 4 - 2 = 2, its columns counted singly. An empty format must still parse,
    // and gives 0 for both.
    for (const Limit& l : {Limit{"10L~A~10L~B~10L~C~", 0, 3}, Limit{"10LF~A~10L~B~10L~C~", 2, 1},
                           Limit{"10L~A~10LF~B~10L~C~", 3, 0}, Limit{"10Lf~A~10L~B~10Lf~C~", 2, 1},
                           Limit{"10LF~A~[10L~B~10L~C~]~G~10L~D~", 2, 2}, Limit{"", 0, 0}}) {
        SCOPED_TRACE(l.format);
        ListFormat f;
        ASSERT_TRUE(ParseListFormat(l.format, f));
        EXPECT_EQ(FirstAfterFixed(f), l.firstAfterFixed);
        EXPECT_EQ(MaxSideScroll(f), l.maxScroll);
    }
}

}  // namespace
}  // namespace vk::ui::test
