/*
 * Describes a window of six lists, each with a label above it, that differ in header format and
 * flags. The format strings come first, the control table attaches one to each list, and the
 * window definition takes the table. No control has a parent, so all of them lie directly on the
 * window.
 */
#include "resources/list_gallery_layout.h"

#include "resources/resource_ids.h"

namespace vk {

namespace {

using ui::ControlDef;
using ui::Kind;
using namespace ui;  // flags

using C = ListGalleryCtl;

// The same format as the list in the control gallery; change both to keep them comparable.
constexpr const char* kMarkers =
    "30R(2)|MF~<+No.>~C(0)@n5@"
    "[70L(2)|M~Name~@s40@45R(2)|M~Size [-]~R(2)@n9@]~Archive~"
    "47R(2)|M~Date~C(0)@d06@35R(2)|M~Time~C(0)@T04@"
    "200L(2)|M~>Notes~@s80@";

// Inside the group the slash starts the second line, so Folder lies below Name instead of beside
// it.
constexpr const char* kTwoLines =
    "25R(2)|F~No.~C(0)@n5@"
    "[70L(2)|~Name~/70L(2)|~Folder~C(6)]~Archive~"
    "40R(2)|~<xSize>~R(2)@n9@"
    "30L(2)|~<~@s10@"
    "60L(2)|~Notes~L(4)@s40@";

// The widths add up to 25 + 0 + 40 + 60 + 60 + 50 + 60 = 295, against a list 200 wide, so there is
// something to scroll.
constexpr const char* kWide =
    "25R(2)|F~No.~C(0)@n5@0L~Hidden~@s5@"
    "[40L(2)|~Kind~]~One~"
    "60L(2)|~Name~@s40@60L(2)|~Folder~@s40@50R(2)|~Size~R@n9@60L(2)|~Notes~@s40@";

// 25 + 50 + 50 + 45 + 60 = 230 units, again more than 200, which gives the horizontal bar a range.
constexpr const char* kBar =
    "25R(2)|F~No.~C(0)@n5@"
    "50L(2)|~Name~@s40@50L(2)|~Folder~@s40@45R(2)|~Size~R@n9@60L(2)|~Notes~@s40@";

constexpr const char* kClear = "25R(2)|~No.~C(0)@n5@60L(2)|~Name~@s40@80L(2)|~Notes~@s40@";

// 190 units in all, so these columns fit the width of 200.
constexpr const char* kShort =
    "25R(2)|F~No.~C(0)@n5@"
    "[60L(2)|~Name~@s40@45R(2)|~Size~R@n9@]~Archive~"
    "60L(2)|~Notes~@s40@";

const ControlDef kControls[] = {
    {Kind::String, "?MARKERSTEXT", "Fixed column, group, sort markers:", 6, 4, 0, 0, F_NATURAL},
    {Kind::List, "?MARKERS", "", 6, 14, 200, 66, F_VSCROLL, nullptr, 0, 0, nullptr, kMarkers},
    {Kind::String, "?TWOLINESTEXT", "A group of two lines, centred and plain titles:", 214, 4, 0, 0,
     F_NATURAL},
    {Kind::List, "?TWOLINES", "", 214, 14, 200, 66, F_VSCROLL, nullptr, 0, 0, nullptr, kTwoLines},
    {Kind::String, "?WIDETEXT", "Wider than the list, no bar (arrow keys):", 6, 84, 0, 0, F_NATURAL},
    {Kind::List, "?WIDE", "", 6, 94, 200, 66, F_VSCROLL, nullptr, 0, 0, nullptr, kWide},
    {Kind::String, "?BARTEXT", "A horizontal bar, one fixed column:", 214, 84, 0, 0, F_NATURAL},
    {Kind::List, "?BAR", "", 214, 94, 200, 66, F_VSCROLL | F_HSCROLL, nullptr, 0, 0, nullptr, kBar},
    {Kind::String, "?CLEARTEXT", "Transparent:", 6, 164, 0, 0, F_NATURAL},
    {Kind::List, "?CLEAR", "", 6, 174, 200, 66, F_VSCROLL | F_TRANSPARENT, nullptr, 0, 0, nullptr, kClear},
    {Kind::String, "?SHORTTEXT", "Short lines:", 214, 164, 0, 0, F_NATURAL},
    {Kind::List, "?SHORT", "", 214, 174, 200, 66, F_VSCROLL, nullptr, 0, 0, nullptr, kShort},
};

// Stops the build when an entry is added or dropped without its constant. It compares only the
// count with the last number, 12; two swapped entries would pass.
static_assert(sizeof(kControls) / sizeof(kControls[0]) == C::SHORT);

}  // namespace

// No status zones are given. The last list ends at 414 and 240, which leaves 6 units to the right
// and below.
const ui::WindowDef kListGalleryLayout{
    "List gallery", 420, 246, "MS Sans Serif", 8, IDI_EXCHANGE, kControls,
};

}  // namespace vk
