#include "runtime/win32/ui_listlayout.h"

#include <algorithm>

namespace vk::ui {

int FirstAfterFixed(const ListFormat& f) {
    const int n = static_cast<int>(f.columns.size());
    int first = 0;
    for (int col = 1; col <= n; ++col) {
        const ListColumn& c = f.columns[static_cast<std::size_t>(col - 1)];
        // The last fixed column decides: with columns 1 and 3 of 5 fixed the answer is 4, so
        // column 2 stays in place too.
        if (c.fixed || (c.fixed2 && col < n)) first = col + 1;
    }
    return first;
}

int MaxSideScroll(const ListFormat& f) {
    // When the last of 5 columns is fixed, FirstAfterFixed returns 6 and the difference is -1,
    // hence the floor at 0.
    return std::max(static_cast<int>(f.columns.size()) - FirstAfterFixed(f), 0);
}

int GroupWidth(const ListFormat& f, const std::vector<int>& widthPx, int group) {
    if (group < 1 || group > static_cast<int>(f.groups.size())) return 0;
    const ListGroup& g = f.groups[static_cast<std::size_t>(group - 1)];
    int best = 0, line = 0;
    // Widths 30 and 20 on one line and 60 on the next give lines of 50 and 60, so the group is 60
    // wide.
    for (int i = g.first; i < g.first + g.count && i < static_cast<int>(widthPx.size()); ++i) {
        line += widthPx[static_cast<std::size_t>(i)];
        if (f.columns[static_cast<std::size_t>(i)].lastOnLine || i == g.first + g.count - 1) {
            best = std::max(best, line);
            line = 0;
        }
    }
    return best;
}

bool SideScrollWalk::Skips(int col, int width, int group) {
    if (width <= 0) {
        ++zeroWidth_;
        return true;
    }
    if (skipGroup_ > 0 && group > 0 && group == skipGroup_) {
        ++skippedMembers_;
        return true;
    }
    if (scroll_ != 0 && col >= fixedEnd_) {
        const int last = fixedEnd_ + scroll_ + skippedMembers_ + zeroWidth_ - (fixedEnd_ > 0 ? 1 : 0);
        if (col <= last) {
            skipGroup_ = group;
            return true;
        }
    }
    skipGroup_ = 0;
    return false;
}

std::vector<ColumnSpan> LayColumns(const ListFormat& f, const std::vector<int>& widthPx, int scroll,
                                   int clientWidth) {
    const int n = static_cast<int>(std::min(f.columns.size(), widthPx.size()));
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(n));
    const int fixedEnd = FirstAfterFixed(f);
    int lastSized = 0;
    for (int col = 1; col <= n; ++col)
        if (widthPx[static_cast<std::size_t>(col - 1)] > 0) lastSized = col;
    const int rightEnd = clientWidth + 2;

    int x = 1;
    SideScrollWalk walk(fixedEnd, scroll);
    // The open group: its number, first column, columns, edges, and the line being laid out.
    int groupNum = 0, groupFirst = 0, groupColumns = 0, groupLeft = 0, groupEnd = 0;
    bool severalLines = false;
    int line = 0, lineX = 0;
    for (int col = 1; col <= n; ++col) {
        const ListColumn& c = f.columns[static_cast<std::size_t>(col - 1)];
        const int w = widthPx[static_cast<std::size_t>(col - 1)];
        const int g = c.group;
        if (walk.Skips(col, w, g)) continue;

        const int count = g ? f.groups[static_cast<std::size_t>(g - 1)].count : 0;
        int colWidth = count == 1 ? GroupWidth(f, widthPx, g) : w;
        if (col == lastSized) colWidth = rightEnd - x;
        if (colWidth <= 0) continue;
        if (c.rightBorder) colWidth += 1;

        if (groupNum) {
            if (g != groupNum) {
                // After a group of several lines the next column always starts at the group's
                // end: where the column before it stopped says nothing about its own line.
                if (!c.title.empty() || severalLines) x = groupEnd;
                groupNum = 0;
                severalLines = false;
            } else if (col == groupFirst + groupColumns - 1) {
                colWidth = groupEnd - x;
            }
        }
        bool opened = false;
        if (count != 0 && !groupNum) {
            groupNum = g;
            groupFirst = col;
            groupColumns = count;
            groupEnd = x - 1 + GroupWidth(f, widthPx, g) + 2;
            if (c.rightBorder) colWidth -= 1;
            if (count == 1) colWidth = groupEnd - x;  // its only column is also its last
            severalLines = false;
            // As the header counts: the group's columns and the one after it.
            for (int j = col; j <= col + count && j <= n; ++j)
                if (f.columns[static_cast<std::size_t>(j - 1)].lastOnLine) severalLines = true;
            groupLeft = lineX = x;
            line = 0;
            opened = true;
        }

        ColumnSpan& s = spans[static_cast<std::size_t>(col - 1)];
        if (groupNum && severalLines) {
            const int own = opened && c.rightBorder ? colWidth + 1 : colWidth;
            s.shown = true;
            s.line = line;
            s.left = lineX;
            s.right = c.lastOnLine || col == groupFirst + groupColumns - 1 ? groupEnd
                                                                           : std::min(lineX + own, groupEnd);
            lineX = s.right;
            if (c.lastOnLine) {
                ++line;
                lineX = groupLeft;
            }
            x = groupEnd - 1;  // the next column finds the group's end
            continue;
        }
        s.shown = true;
        s.left = x;
        s.right = x + colWidth;
        if (groupNum) colWidth -= 1;
        x += colWidth;
    }
    return spans;
}

}  // namespace vk::ui
