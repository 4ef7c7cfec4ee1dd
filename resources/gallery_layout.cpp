/*
 * Describes the control gallery window purely as data: a list format string, a table of controls,
 * the status zones and the window definition that ties them together. A control's number is its
 * position in the table counted from 1, and the GalleryCtl constants repeat those numbers. A child
 * names its container by that number, so a chain such as sheet 1, tab 26, inner sheet 48, inner
 * tab 49, text 51 builds a sheet inside a tab. Nothing here sets contents or state at run time;
 * the entries give captions, places, flags and formats only. Adding or moving an entry therefore
 * means keeping table and constants in step.
 */
#include "resources/gallery_layout.h"

#include "resources/resource_ids.h"

namespace vk {

namespace {

using ui::ControlDef;
using ui::Kind;
using namespace ui;  // flags

// The list has a fixed first column, a group of two columns with a group title, sort markers in
// three titles and a right-aligned title.
constexpr const char* kGalleryListFormat =
    "30R(2)|MF~<+No.>~C(0)@n5@"
    "[70L(2)|M~Name~@s40@45R(2)|M~Size [-]~R(2)@n9@]~Archive~"
    "47R(2)|M~Date~C(0)@d06@35R(2)|M~Time~C(0)@T04@"
    "200L(2)|M~>Notes~@s80@";

// The order is the numbering: the first entry is 1 (SHEET), the sixth is 6 (ENTRY), so a new
// control goes at the end, or later numbers and the parents that use them shift. Each parent
// stands before its children, but siblings need not be adjacent: tabs 2 and 3 and tabs 26 to 35
// all belong to sheet 1. Places are counted from the window, not the parent: the wizard text at y
// 335 lies in a sheet that starts at y 328. Controls of different tabs may share a place, as the
// two prompts at 12, 24 and the inner sheet do.
const ControlDef kGalleryControls[] = {
    {Kind::Sheet, "?SHEET", "", 4, 4, 312, 232},
    {Kind::Tab, "?TAB:CONTROLS", "Controls", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:LIST", "List", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::String, "?STRING", "Text string:", 12, 24, 0, 0, F_NATURAL, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Prompt, "?PROMPT", "&Prompt:", 12, 38, 0, 0, F_NATURAL, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Entry, "?LOC:ENTRY", "", 60, 37, 150, 11, 0, "An entry bound to a value", 0,
     GalleryCtl::TAB_CONTROLS, "s255"},
    {Kind::Entry, "?LOC:READONLY", "", 60, 52, 150, 11, F_READONLY | F_BUTTONFACE, nullptr, 0,
     GalleryCtl::TAB_CONTROLS, "s255"},
    {Kind::Text, "?LOC:NOTES", "", 12, 68, 198, 30, F_VSCROLL, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Group, "?GROUP", "Group box", 218, 22, 90, 76, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Image, "?IMAGE", "", 226, 34, 0, 0, F_NATURAL, nullptr, IDI_ACCEPT, GalleryCtl::TAB_CONTROLS},
    {Kind::Progress, "?PROGRESS", "", 12, 104, 296, 8, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::String, "?BOLDTEXT", "Bold grey text", 12, 118, 196, 10, F_BOLD | F_COLOR, nullptr, 0,
     GalleryCtl::TAB_CONTROLS, nullptr, nullptr, 0x808080},
    {Kind::Button, "?ICONBUTTON", "", 226, 76, 14, 14, 0, "A button showing an image", IDI_QBDROP,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Button, "?TIPBUTTON", "Tool tip", 244, 76, 58, 14, 0, "A tip of two lines:\nthe second line", 0,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Prompt, "?LISTPROMPT", "A list with a group, a fixed column and sort markers:", 12, 24, 0, 0,
     F_NATURAL, nullptr, 0, GalleryCtl::TAB_LIST},
    {Kind::List, "?LIST", "", 12, 34, 296, 140, F_VSCROLL, nullptr, 0, GalleryCtl::TAB_LIST, nullptr,
     kGalleryListFormat},
    {Kind::Sheet, "?WIZARD", "", 4, 328, 180, 22, F_WIZARD},
    {Kind::Tab, "?WIZARDTAB", "Hidden tab row", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::WIZARD},
    {Kind::String, "?WIZARDTEXT", "A wizard sheet: a pane without tabs", 10, 335, 0, 0, F_NATURAL, nullptr, 0,
     GalleryCtl::WIZARDTAB},
    {Kind::String, "?STATUSTEXT", "", 190, 335, 60, 10},
    {Kind::Button, "?CLOSE", "Close", 254, 334, 62, 14, F_DEFAULT},
    {Kind::Entry, "?LOC:DISABLED", "", 12, 134, 95, 11, F_DISABLED, nullptr, 0, GalleryCtl::TAB_CONTROLS,
     "s255"},
    {Kind::Entry, "?LOC:PLAINREADONLY", "", 113, 134, 95, 11, F_READONLY, nullptr, 0,
     GalleryCtl::TAB_CONTROLS, "s255"},
    {Kind::Entry, "?LOC:COLOUR", "", 12, 150, 95, 11, F_COLOR, nullptr, 0, GalleryCtl::TAB_CONTROLS, "s255",
     nullptr, 0x000080},
    {Kind::String, "?CLEARLABEL", "A transparent label", 113, 151, 0, 0, F_NATURAL | F_TRANSPARENT, nullptr,
     0, GalleryCtl::TAB_CONTROLS},
    // More tabs than the row holds: an empty caption, one that starts with a blank, a disabled and
    // a hidden one.
    {Kind::Tab, "?TAB:NESTED", "Nested", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:EMPTY", "", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:BLANK", " Leading blank", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:DISABLED", "Disabled", 0, 0, 0, 0, F_DISABLED, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:HIDDEN", "Hidden", 0, 0, 0, 0, F_HIDDEN, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:EIGHTH", "Eighth", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:NINTH", "Ninth", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:TENTH", "Tenth", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:ELEVENTH", "Eleventh", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    {Kind::Tab, "?TAB:TWELFTH", "Twelfth", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::SHEET},
    // Check boxes and radio buttons on the Controls tab.
    {Kind::Check, "?CHECK:OFF", "Unchecked", 12, 166, 80, 10, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:ON", "Checked", 12, 178, 80, 10, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:MIXED", "Indeterminate", 12, 190, 80, 10, F_THREESTATE, nullptr, 0,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:DISABLED", "Disabled, checked", 12, 202, 80, 10, F_DISABLED, nullptr, 0,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:RIGHT", "Box on the right", 12, 214, 80, 10, F_RIGHT, nullptr, 0,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:BOLD", "Bold caption", 100, 166, 80, 10, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS,
     nullptr, nullptr, 0, 700},
    {Kind::Check, "?CHECK:THIN", "Thin caption", 100, 178, 80, 10, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS,
     nullptr, nullptr, 0, 100},
    {Kind::Check, "?CHECK:W600", "Weight 600 caption", 100, 190, 80, 10, 0, nullptr, 0,
     GalleryCtl::TAB_CONTROLS, nullptr, nullptr, 0, 600},
    {Kind::Check, "?CHECK:FLAT", "Flat", 100, 202, 80, 10, F_FLAT, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Check, "?CHECK:ICON", "With an icon", 100, 214, 40, 16, 0, nullptr, IDI_QBDROP,
     GalleryCtl::TAB_CONTROLS},
    {Kind::Radio, "?RADIO:ONE", "Radio one", 190, 166, 80, 10, 0, nullptr, 0, GalleryCtl::TAB_CONTROLS},
    {Kind::Radio, "?RADIO:TWO", "Radio two, disabled", 190, 178, 90, 10, F_DISABLED, nullptr, 0,
     GalleryCtl::TAB_CONTROLS},
    // A sheet on a tab of the main sheet.
    {Kind::Sheet, "?INNERSHEET", "", 12, 24, 200, 70, 0, nullptr, 0, GalleryCtl::TAB_NESTED},
    {Kind::Tab, "?INNERTAB:ONE", "Inner one", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::INNERSHEET},
    {Kind::Tab, "?INNERTAB:TWO", "Inner two", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::INNERSHEET},
    {Kind::String, "?INNERTEXT", "On the inner sheet", 20, 44, 0, 0, F_NATURAL, nullptr, 0,
     GalleryCtl::INNERTAB_ONE},
    {Kind::Check, "?INNERCHECK", "A check box on the inner sheet", 20, 58, 120, 10, 0, nullptr, 0,
     GalleryCtl::INNERTAB_ONE},
    // Sheets whose tabs scroll: arrows at both ends, and both arrows at the right end.
    {Kind::Sheet, "?ARROWSHEET", "", 4, 240, 154, 40, F_HSCROLL},
    {Kind::Tab, "?ARROWTAB:1", "Alpha", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:2", "Beta", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:3", "Gamma", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:4", "Delta", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:5", "Epsilon", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:6", "Zeta", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:7", "Eta", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Tab, "?ARROWTAB:8", "Theta", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::ARROWSHEET},
    {Kind::Sheet, "?RIGHTSHEET", "", 162, 240, 154, 40, F_ARROWSRIGHT},
    {Kind::Tab, "?RIGHTTAB:1", "One", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:2", "Two", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:3", "Three", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:4", "Four", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:5", "Five", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:6", "Six", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:7", "Seven", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    {Kind::Tab, "?RIGHTTAB:8", "Eight", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::RIGHTSHEET},
    // A tab row without a body, with a check box on its first tab.
    {Kind::Sheet, "?TABSONLY", "", 4, 284, 154, 40, F_TABSONLY},
    {Kind::Tab, "?TABSONLYTAB:1", "First", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::TABSONLY},
    {Kind::Tab, "?TABSONLYTAB:2", "Second", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::TABSONLY},
    {Kind::Check, "?TABSONLYCHECK", "On a tabs-only sheet", 12, 304, 120, 10, 0, nullptr, 0,
     GalleryCtl::TABSONLYTAB_1},
    {Kind::Check, "?LOOSECHECK", "Outside every sheet", 166, 288, 120, 10},
    // Drop lists, combo boxes and spin boxes, below the sheets. The spin boxes are 20 and 40
    // pixels high in the gallery's font at 96 dots per inch.
    {Kind::DropList, "?DROPLIST", "", 4, 356, 74, 12},
    {Kind::DropList, "?DROPLIST:DISABLED", "", 82, 356, 74, 12, F_DISABLED},
    {Kind::DropCombo, "?DROPCOMBO", "", 160, 356, 74, 12},
    {Kind::Combo, "?COMBO:SIMPLE", "", 238, 356, 78, 36},
    {Kind::Spin, "?SPIN:SMALL", "", 4, 374, 50, 12, 0, nullptr, 0, 0, "s5", nullptr, 0, 0, 0, 10},
    {Kind::Spin, "?SPIN:TALL", "", 58, 374, 50, 24, 0, nullptr, 0, 0, "s5", nullptr, 0, 0, -5, 5},
    {Kind::Spin, "?SPIN:DISABLED", "", 112, 374, 50, 12, F_DISABLED, nullptr, 0, 0, "s5", nullptr, 0, 0, 0,
     10},
    {Kind::Spin, "?SPIN:READONLY", "", 166, 374, 50, 12, F_READONLY, nullptr, 0, 0, "s5", nullptr, 0, 0, 0,
     10},
    // A toolbar holding an entry and a drop list: controls on a toolbar keep their plain look.
    {Kind::Toolbar, "?TOOLBAR", "", 4, 400, 112, 18},
    {Kind::Entry, "?TOOLBAR:ENTRY", "", 8, 403, 50, 12, 0, nullptr, 0, GalleryCtl::TOOLBAR, "s20"},
    {Kind::DropList, "?TOOLBAR:DROPLIST", "", 62, 403, 50, 12, 0, nullptr, 0, GalleryCtl::TOOLBAR},
    // A combo box whose list drops down, beside the toolbar (last: the numbers above stay).
    {Kind::Combo, "?COMBO:DROPDOWN", "", 120, 403, 74, 12, F_DROPDOWN},
};

// This makes three zones, not two and an end mark: the -1 is the entry of the last zone. The main
// window has a table of the same shape, and there the third zone holds the time. Removing the -1
// would take that zone away, so keep it last when adding another in front.
const int kGalleryZones[] = {120, 160, -1};

}  // namespace

// The definition is const, which would keep it private to this source file, but the extern
// declaration in the included header gives it external linkage; without that include other files
// could not link to it. It refers to tables with static lifetime, so they outlast its users. The
// size of 320 by 422 leaves 4 units around the controls: the main sheet ends at 4 + 312 = 316 and
// the toolbar at 400 + 18 = 418. A control placed lower or further right needs a larger window
// here.
const ui::WindowDef kMainGalleryLayout{
    "Control gallery", 320, 422, "MS Sans Serif", 8, IDI_EXCHANGE, kGalleryControls, kGalleryZones, 100,
};

}  // namespace vk
