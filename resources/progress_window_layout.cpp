/*
 * Describes the window that runs a backup, with source, destination, progress bar and two text
 * lines on one wizard tab and three buttons below. Parents are given as ProgressWindowCtl names,
 * whose values have to match the table order: the sheet second, the tab third. Order and place are
 * separate matters, as the file name line comes before the percent line in the table but lies
 * below it.
 */
#include "resources/progress_window_layout.h"

#include "resources/resource_ids.h"

namespace vk {

namespace {

using ui::ControlDef;
using ui::Kind;
using C = ProgressWindowCtl;

// The sheet has one tab and no tab row (the first label sits 6 units below its top edge).
constexpr ControlDef kControls[] = {
    {Kind::Button, "?EXIT", "Close", 237, 120, 50, 14},
    {Kind::Sheet, "?SHEET1", "", 6, 3, 281, 110, ui::F_WIZARD},
    {Kind::Tab, "?TAB1", "Tab 1", 0, 0, 0, 0, 0, nullptr, 0, C::SHEET1},
    {Kind::String, "?STRING1:2", "Backup Source:", 14, 9, 0, 0, ui::F_NATURAL, nullptr, 0, C::TAB1},
    {Kind::Text, "?LOC:FILESPEC", "", 14, 19, 265, 24, ui::F_READONLY, nullptr, 0, C::TAB1},
    {Kind::String, "?STRING1", "Backup Destination Folder:", 14, 50, 0, 0, ui::F_NATURAL, nullptr, 0,
     C::TAB1},
    {Kind::Entry, "?LOC:DESTINATIONFOLDER", "", 14, 60, 249, 11, 0, nullptr, 0, C::TAB1, "s255"},
    {Kind::Button, "?LOOKUPFILE", "...", 267, 60, 12, 11, 0, "Select Folder", 0, C::TAB1},
    {Kind::Progress, "?PROGRESS1", "", 14, 76, 265, 8, 0, nullptr, 0, C::TAB1},
    {Kind::String, "?PROGRESS:FILENAME", "", 14, 96, 265, 10, 0, nullptr, 0, C::TAB1},
    {Kind::String, "?PROGRESS:PERCENT", "", 14, 88, 265, 10, 0, nullptr, 0, C::TAB1},
    {Kind::Button, "?STARTBUTTON2", "Start", 158, 120, 77, 14},
    {Kind::Button, "?VIEWFOLDERBUTTON", "View Backup Folder", 80, 120, 77, 14},
};

}  // namespace

// Unlike the main window it passes no status zones. The sheet and the Close button both end at
// 287, 5 units short of the width of 292.
const ui::WindowDef kProgressWindowLayout = {
    "Backup", 292, 139, "MS Sans Serif", 8, IDI_EXCHANGE, kControls,
};

}  // namespace vk
