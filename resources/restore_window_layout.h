#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the restore window, in control order.
struct RestoreWindowCtl {
    enum : int {
        SHEET1 = 1,
        TAB1 = 2,
        PROMPT1_3 = 3,
        GLO_DATAPATH = 4,
        PROMPT1 = 5,
        LOC_BACKUPFOLDER = 6,
        RESTOREBUTTON = 7,
        LOOKUPFILE = 8,
        PROMPT1_2 = 9,
        LIST = 10,
        CLOSEBUTTON = 11,
        RESTOREDROPBUTTON = 12,
    };
};

// Format of the backup list: date, time and file name of each archive.
inline constexpr const char* kBackupListFormat =
    "47R(2)|M~Date~C(0)@d06@35R(2)|M~Time~C(0)@T04@1020L(2)|M~File Name~@s255@";

extern const ui::WindowDef kRestoreWindowLayout;

}  // namespace vk
