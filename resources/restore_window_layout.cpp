/*
 * Describes the restore window as constant data: one sheet with one tab that carries the folder
 * fields and the backup list, and below it the buttons to restore and to close. Parents are given
 * through RestoreWindowCtl, whose values have to equal the rows' places in the table, counted from
 * 1. The list takes its columns from kBackupListFormat in the header.
 */
#include "resources/restore_window_layout.h"

#include "resources/resource_ids.h"

namespace vk {

namespace {

using ui::ControlDef;
using ui::Kind;
using C = RestoreWindowCtl;

// The sheet's single tab row takes the top of the sheet; controls on it start at y=26.
constexpr ControlDef kControls[] = {
    {Kind::Sheet, "?SHEET1", "", 3, 5, 389, 235},
    {Kind::Tab, "?TAB1", "Backups", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET1},
    {Kind::Prompt, "?PROMPT1:3", "Data Folder:", 10, 26, 0, 0, ui::F_NATURAL, nullptr, 0, C::TAB1},
    // The destination of every restore: shown, not edited here.
    {Kind::Entry, "?GLO:DATAPATH", "", 10, 36, 377, 10, ui::F_READONLY | ui::F_BUTTONFACE, nullptr, 0,
     C::TAB1, "s255"},
    {Kind::Prompt, "?PROMPT1", "Select folder containing backups:", 10, 54, 0, 0, ui::F_NATURAL, nullptr, 0,
     C::TAB1},
    {Kind::Entry, "?LOC:BACKUPFOLDER", "", 10, 64, 361, 10, 0, nullptr, 0, C::TAB1, "s255"},
    {Kind::Button, "?RESTOREBUTTON", "Restore Data", 266, 244, 60, 14, 0, "Restore data to the data folder"},
    {Kind::Button, "?LOOKUPFILE", "...", 375, 63, 12, 12, 0, "Select Folder", 0, C::TAB1},
    {Kind::Prompt, "?PROMPT1:2", "Select backup to restore:", 10, 82, 0, 0, ui::F_NATURAL, nullptr, 0,
     C::TAB1},
    {Kind::List, "?LIST", "", 10, 92, 377, 143, ui::F_VSCROLL, nullptr, 0, C::TAB1, nullptr,
     kBackupListFormat},
    {Kind::Button, "?CLOSEBUTTON", "Close", 342, 244, 50, 14},
    {Kind::Button, "?RESTOREDROPBUTTON", "", 326, 244, 14, 14, 0, "Check This Backup, Extract a Copy...",
     IDI_QBDROP},
};

// A single zone: the -1 is an entry of its own, as it is in the main window's three.
constexpr int kStatusZones[] = {-1};

}  // namespace

const ui::WindowDef kRestoreWindowLayout = {
    "Restore Data Files", 395, 260, "MS Sans Serif", 8, IDI_EXCHANGE, kControls, kStatusZones, 0,
};

}  // namespace vk
