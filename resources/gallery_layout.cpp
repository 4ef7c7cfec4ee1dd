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

const ControlDef kGalleryControls[] = {
    {Kind::Sheet, "?SHEET", "", 4, 4, 312, 176},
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
    {Kind::Sheet, "?WIZARD", "", 4, 184, 180, 22, F_WIZARD},
    {Kind::Tab, "?WIZARDTAB", "Hidden tab row", 0, 0, 0, 0, 0, nullptr, 0, GalleryCtl::WIZARD},
    {Kind::String, "?WIZARDTEXT", "A wizard sheet: a pane without tabs", 10, 191, 0, 0, F_NATURAL, nullptr, 0,
     GalleryCtl::WIZARDTAB},
    {Kind::String, "?STATUSTEXT", "", 190, 191, 60, 10},
    {Kind::Button, "?CLOSE", "Close", 254, 190, 62, 14, F_DEFAULT},
    {Kind::Entry, "?LOC:DISABLED", "", 12, 134, 95, 11, F_DISABLED, nullptr, 0, GalleryCtl::TAB_CONTROLS,
     "s255"},
    {Kind::Entry, "?LOC:PLAINREADONLY", "", 113, 134, 95, 11, F_READONLY, nullptr, 0,
     GalleryCtl::TAB_CONTROLS, "s255"},
    {Kind::Entry, "?LOC:COLOUR", "", 12, 150, 95, 11, F_COLOR, nullptr, 0, GalleryCtl::TAB_CONTROLS, "s255",
     nullptr, 0x000080},
    {Kind::String, "?CLEARLABEL", "A transparent label", 113, 151, 0, 0, F_NATURAL | F_TRANSPARENT, nullptr,
     0, GalleryCtl::TAB_CONTROLS},
};

const int kGalleryZones[] = {120, 160, -1};

}  // namespace

const ui::WindowDef kMainGalleryLayout{
    "Control gallery", 320, 210, "MS Sans Serif", 8, IDI_EXCHANGE, kGalleryControls, kGalleryZones, 100,
};

}  // namespace vk
