#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the list gallery: lists with every header form the runtime and the themed
// header draw (groups of one and two lines, fixed, zero-width and scrolled columns, title
// alignments and sort markers, a transparent list), for looking at both looks side by side.
struct ListGalleryCtl {
    enum : int {
        MARKERSTEXT = 1,
        MARKERS = 2,  // fixed column, a group of two columns, sort markers, right-aligned title
        TWOLINESTEXT = 3,
        TWOLINES = 4,  // a group of two header lines, centred and offset titles, "<x...>" and "<"
        WIDETEXT = 5,
        WIDE = 6,  // no horizontal bar, wider than the list: the arrow keys scroll it
        BARTEXT = 7,
        BAR = 8,  // a horizontal bar, one fixed column
        CLEARTEXT = 9,
        CLEAR = 10,  // transparent
        SHORTTEXT = 11,
        SHORT = 12,  // a group, for short lines (the line height is set at run time)
    };
};

extern const ui::WindowDef kListGalleryLayout;

}  // namespace vk
