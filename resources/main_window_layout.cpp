/*
 * Lays out the main window as constant data: a table of controls, a table of status bar zones, and
 * the window definition that ties them together and is the one name visible outside. Controls on
 * the sheet name their parent by number, so the order of the table is part of its meaning. The
 * constants in MainWindowCtl count the same order, so a row and its constant must move together.
 */
#include "resources/main_window_layout.h"

#include "resources/resource_ids.h"

namespace vk {

namespace {

using ui::ControlDef;
using ui::Kind;
using namespace ui;  // flags

constexpr std::uint32_t kGrey = 0x808080;  // RGB(128, 128, 128)

// A control's number is its place here, counted from 1: the tab gives 2 as its parent, the sheet
// in row 2, and the controls on the tab give 3. A row added above them shifts these literals as
// well as MainWindowCtl. The tick and the cross share the spot 280, 87 and both start hidden.
const ControlDef kControls[] = {
    {Kind::Button, "?EXIT", "Close", 254, 145, 62, 14},
    {Kind::Sheet, "?SHEET1", "", 4, 4, 312, 136, F_WIZARD},
    {Kind::Tab, "?TAB1", "Tab 1", 0, 0, 0, 0, 0, nullptr, 0, 2},
    {Kind::String, "?STRING1:2", "Data Folder:", 10, 10, 0, 0, F_NATURAL | F_TRANSPARENT, nullptr, 0, 3},
    {Kind::Entry, "?GLO:DATAPATH", "", 10, 20, 299, 10, F_READONLY | F_BUTTONFACE, nullptr, 0, 3, "s256"},
    {Kind::String, "?STRING1", "Backup Destination Folder:", 10, 41, 0, 0, F_NATURAL | F_TRANSPARENT, nullptr,
     0, 3},
    {Kind::Entry, "?LOC:DESTINATIONFOLDER", "", 10, 51, 283, 11, F_READONLY | F_BUTTONFACE, nullptr, 0, 3,
     "s255"},
    {Kind::Button, "?LOOKUPFILE", "...", 297, 51, 12, 11, 0, "Select backup destination folder", 0, 3},
    {Kind::Group, "?GROUP1", "Progress", 10, 71, 299, 48, F_TRANSPARENT, nullptr, 0, 3},
    {Kind::Image, "?TICK", "", 280, 87, 0, 0, F_NATURAL | F_HIDDEN, nullptr, IDI_ACCEPT, 3},
    {Kind::String, "?PROGRESSTEXT", "", 26, 92, 216, 10, F_BOLD | F_TRANSPARENT | F_GROWLINES, nullptr, 0, 3},
    {Kind::Image, "?CROSS", "", 280, 87, 0, 0, F_NATURAL | F_HIDDEN, nullptr, IDI_REJECT, 3},
    {Kind::String, "?LOC:LASTBACKUP", "", 10, 124, 299, 10, F_BOLD | F_COLOR | F_TRANSPARENT | F_GROWLINES,
     nullptr, 0, 3, "s131", nullptr, kGrey},
    {Kind::Button, "?RESTOREBUTTON", "Restore", 3, 145, 77, 14, 0,
     "Restore data files from previous backups"},
    {Kind::Button, "?STARTBUTTON2", "Backup Data", 160, 145, 77, 14, 0,
     "Backup Data only\n(click drop option to backup Program + Data)"},
    {Kind::Button, "?STARTDROPBUTTON", "", 238, 145, 14, 14, 0, "Backup Program + Data...", IDI_QBDROP},
    {Kind::Button, "?VIEWFOLDERBUTTON", "View Backup Folder", 81, 145, 77, 14},
    // Beside the last-backup line, blank without a copy folder.
    {Kind::String, "?LASTCOPY", "", 170, 124, 139, 10, F_BOLD | F_COLOR | F_TRANSPARENT, nullptr, 0, 3,
     nullptr, nullptr, kGrey},
};

// Zone 1 is left empty; zone 2 holds the weekday and date, zone 3 the time.
const int kStatusZones[] = {100, 230, -1};

}  // namespace

const ui::WindowDef kMainWindowLayout = {
    "Backup", 319, 163, "MS Sans Serif", 8, IDI_EXCHANGE, kControls, kStatusZones, 100,
};

}  // namespace vk
