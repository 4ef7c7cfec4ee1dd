/*
 * Names each control of the main window by its place in the control table, counted from 1, so that
 * code can address it without a literal; the window definition is only declared here.
 */
#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the main window, in control order.
struct MainWindowCtl {
    enum : int {
        EXIT = 1,
        SHEET1 = 2,
        TAB1 = 3,
        STRING1_2 = 4,
        GLO_DATAPATH = 5,
        STRING1 = 6,
        LOC_DESTINATIONFOLDER = 7,
        LOOKUPFILE = 8,
        GROUP1 = 9,
        TICK = 10,
        PROGRESSTEXT = 11,
        CROSS = 12,
        LOC_LASTBACKUP = 13,
        RESTOREBUTTON = 14,
        STARTBUTTON2 = 15,
        STARTDROPBUTTON = 16,
        VIEWFOLDERBUTTON = 17,
        LASTCOPY = 18,
    };
};

extern const ui::WindowDef kMainWindowLayout;

}  // namespace vk
