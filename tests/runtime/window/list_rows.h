// A page of rows for any list of a window, made from its columns: numbers, dates and times by the
// column's picture, otherwise the column's title and the row number.
#pragma once
#include <string>
#include <vector>

#include "runtime/datetime.h"
#include "runtime/win32/window.h"

namespace vk::ui::test {

inline std::vector<std::vector<std::string>> RowsFor(const Window& w, int list) {
    std::vector<std::vector<std::string>> rows;
    const int columns = w.PropInt(list, Prop::ColCount);
    for (int i = 1; i <= w.ListVisibleRows(list); ++i) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c) {
            const std::string pic = w.Prop(list, Prop::ColPicture, c);
            const char k = pic.empty() ? 's' : pic[0];
            row.push_back(k == 'n' || k == 'N'   ? std::to_string(c == 1 ? i : 1000 * i + 17)
                          : k == 'd' || k == 'D' ? std::to_string(DateFromYmd(2024, 3, i))
                          : k == 'T'             ? std::to_string(TimeFromHms(9, i, 31))
                                                 : w.Prop(list, Prop::ColTitle, c) + " " + std::to_string(i));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vk::ui::test
