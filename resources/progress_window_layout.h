#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the progress window, in control order.
struct ProgressWindowCtl {
    enum : int {
        EXIT = 1,
        SHEET1 = 2,
        TAB1 = 3,
        STRING1_2 = 4,
        LOC_FILESPEC = 5,
        STRING1 = 6,
        LOC_DESTINATIONFOLDER = 7,
        LOOKUPFILE = 8,
        PROGRESS1 = 9,
        PROGRESS_FILENAME = 10,
        PROGRESS_PERCENT = 11,
        STARTBUTTON2 = 12,
        VIEWFOLDERBUTTON = 13,
    };
};

extern const ui::WindowDef kProgressWindowLayout;

}  // namespace vk
