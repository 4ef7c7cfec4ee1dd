// The list's format string, parsed into columns and column groups (syntax: docs/list-format.md).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vk::ui {

struct ListColumn {
    int width = 0;     // dialog units as written
    char align = 'L';  // data alignment: L, C, R
    int indent = 0;    // dialog units
    bool rightBorder = false;
    bool resizable = false;
    bool fixed = false;
    bool fixed2 = false;      // counts as fixed unless it is the last column
    bool lastOnLine = false;  // the next column starts a new line inside its group
    std::string title;
    char titleAlign = 'L';
    int titleOffset = 0;  // dialog units: from the left (L, C) or from the right (R)
    std::string picture;
    int group = 0;  // 1-based group number; 0 = none
};

struct ListGroup {
    std::string title;
    int first = 0;  // 0-based index of its first column
    int count = 0;
};

struct ListFormat {
    std::vector<ListColumn> columns;
    std::vector<ListGroup> groups;
};

// False when the text is not a valid format; `out` then holds the columns read before the fault
// and `errorAt` the offset of the fault.
[[nodiscard]] bool ParseListFormat(std::string_view text, ListFormat& out, std::size_t* errorAt = nullptr);

// The text a column shows for a raw value: dates, times and numbers through their picture.
std::string ApplyPicture(std::string_view raw, std::string_view picture);

}  // namespace vk::ui
