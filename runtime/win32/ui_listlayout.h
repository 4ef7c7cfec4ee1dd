// Where the list's columns stand: which are shown after sideways scrolling and their left and right
// edges. The rows, the plain header and a header drawn by anyone else from the list's properties
// follow this one rule, so titles stay over their columns.
#pragma once
#include <vector>

#include "runtime/win32/ui_listformat.h"

namespace vk::ui {

struct ColumnSpan {
    bool shown = false;  // has a place in the header
    int line = 0;        // its header line inside a group of several lines; rows show line 0
    int left = 0;        // client pixels; the first column starts at 1
    int right = 0;       // exclusive; a right border is the pixel right - 1
};

// The 1-based number of the column after the last fixed one; 0 when no column is fixed. A column
// with the second fixed mark counts as fixed unless it is the last column.
int FirstAfterFixed(const ListFormat& f);

// How far the columns scroll sideways: the number of columns after the fixed ones (all of them when
// none is fixed). A group counts as one step however many columns it has.
int MaxSideScroll(const ListFormat& f);

// A group is as wide as its widest header line.
int GroupWidth(const ListFormat& f, const std::vector<int>& widthPx, int group);

// Which columns sideways scrolling leaves out, asked column by column from the first: columns of
// width 0 have no place and are not counted; of the columns from `fixedEnd` on (FirstAfterFixed) the
// first `scroll` are hidden, and a group whose first column is hidden is hidden whole. The rows, the
// plain header and the themed header walk their columns through it.
class SideScrollWalk {
  public:
    SideScrollWalk(int fixedEnd, int scroll) : fixedEnd_(fixedEnd), scroll_(scroll) {}
    // Column `col` (1-based, in order) of `width` pixels in group `group` (0: none): true when it
    // has no place.
    bool Skips(int col, int width, int group);

  private:
    int fixedEnd_, scroll_;
    int zeroWidth_ = 0, skipGroup_ = 0, skippedMembers_ = 0;
};

// Sideways scrolling hides the first `scroll` columns after the fixed ones; columns of width 0 are
// not counted, and a group whose first column is hidden is hidden whole. Each column advances by its
// width, one more with a right border; the columns of a group overlap by one pixel and the group
// ends at its own width; the last column of any width reaches the right end (clientWidth + 2, the
// list's frame included). Inside a group of several lines each line starts at the group's left.
std::vector<ColumnSpan> LayColumns(const ListFormat& f, const std::vector<int>& widthPx, int scroll,
                                   int clientWidth);

}  // namespace vk::ui
