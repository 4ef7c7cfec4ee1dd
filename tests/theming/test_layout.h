// A window holding one control of every kind, for the theming tests, and a few controls placed
// where the theming layer treats them apart (inside a toolbar, transparent, read-only, disabled).
#pragma once
#include "runtime/layout.h"

namespace vk::theming::test {

// Describes, as constant data, a window in which the theming layer can be tried on many kinds of
// control at once. The enumerators number the controls from 1 in the order of the rows of
// kKindsControls, and a row names its parent by that number. The two lists therefore have to
// change together: a row put in the middle shifts the numbers of the rows after it, and an
// enumerator left behind would point at its neighbour. kKindsLayout ties the rows to a window
// title, size and font.
struct KindsCtl {
    enum : int {
        SHEET = 1,
        TAB = 2,
        ENTRY = 3,
        READONLY = 4,
        DISABLED = 5,
        CLEARENTRY = 6,  // transparent
        STRING = 7,
        PROMPT = 8,
        BUTTON = 9,
        CHECK = 10,
        RADIO = 11,
        GROUP = 12,
        OPTIONGROUP = 13,
        LIST = 14,
        COMBO = 15,
        DROPLIST = 16,
        DROPCOMBO = 17,
        SPIN = 18,
        TEXT = 19,
        IMAGE = 20,
        PROGRESS = 21,
        TOOLBAR = 22,
        BARENTRY = 23,  // inside the toolbar
        BARSHEET = 24,  // a sheet inside the toolbar
        BARTAB = 25,
        DEEPENTRY = 26,  // on the toolbar's sheet: three levels below the toolbar
        // Follows the last row, so a loop from 1 to LAST visits each control; it must move when a
        // control is added at the end.
        LAST = DEEPENTRY,
    };
};

// Positions are the window's, not the parent's: DEEPENTRY at 218,44 lies inside BARSHEET, which
// spans 214 to 304 across and 24 to 80 down. Its chain of parents is 26, 25, 24, 22, which is what
// puts it under the toolbar.
inline constexpr ui::ControlDef kKindsControls[] = {
    {ui::Kind::Sheet, "?SHEET", "", 4, 4, 200, 150},
    {ui::Kind::Tab, "?TAB", "Controls", 0, 0, 0, 0, 0, nullptr, 0, KindsCtl::SHEET},
    {ui::Kind::Entry, "?ENTRY", "", 10, 24, 80, 11, 0, nullptr, 0, KindsCtl::TAB, "s255"},
    {ui::Kind::Entry, "?READONLY", "", 10, 38, 80, 11, ui::F_READONLY, nullptr, 0, KindsCtl::TAB, "s255"},
    {ui::Kind::Entry, "?DISABLED", "", 10, 52, 80, 11, ui::F_DISABLED, nullptr, 0, KindsCtl::TAB, "s255"},
    {ui::Kind::Entry, "?CLEARENTRY", "", 10, 66, 80, 11, ui::F_TRANSPARENT, nullptr, 0, KindsCtl::TAB,
     "s255"},
    {ui::Kind::String, "?STRING", "String", 100, 24, 40, 10, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Prompt, "?PROMPT", "Prompt", 100, 36, 40, 10, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Button, "?BUTTON", "Button", 100, 48, 40, 14, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Check, "?CHECK", "Check", 100, 64, 40, 10, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Radio, "?RADIO", "Radio", 100, 76, 40, 10, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Group, "?GROUP", "Group", 150, 24, 50, 30, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::OptionGroup, "?OPTIONGROUP", "Options", 150, 58, 50, 30, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::List, "?LIST", "", 10, 90, 80, 40, 0, nullptr, 0, KindsCtl::TAB, nullptr,
     "40L(2)|M~One~@s20@"},
    {ui::Kind::Combo, "?COMBO", "", 100, 90, 40, 12, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::DropList, "?DROPLIST", "", 100, 106, 40, 12, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::DropCombo, "?DROPCOMBO", "", 150, 90, 40, 12, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Spin, "?SPIN", "", 150, 106, 40, 12, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Text, "?TEXT", "", 10, 134, 80, 14, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Image, "?IMAGE", "", 100, 134, 10, 10, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Progress, "?PROGRESS", "", 120, 136, 70, 8, 0, nullptr, 0, KindsCtl::TAB},
    {ui::Kind::Toolbar, "?TOOLBAR", "", 210, 4, 100, 80},
    {ui::Kind::Entry, "?BARENTRY", "", 214, 8, 80, 11, 0, nullptr, 0, KindsCtl::TOOLBAR, "s255"},
    {ui::Kind::Sheet, "?BARSHEET", "", 214, 24, 90, 56, 0, nullptr, 0, KindsCtl::TOOLBAR},
    {ui::Kind::Tab, "?BARTAB", "Bar", 0, 0, 0, 0, 0, nullptr, 0, KindsCtl::BARSHEET},
    {ui::Kind::Entry, "?DEEPENTRY", "", 218, 44, 70, 11, 0, nullptr, 0, KindsCtl::BARTAB, "s255"},
};

// The size leaves room for both halves: the sheet ends at 204 by 154 and the toolbar at 310 by 84.
inline constexpr ui::WindowDef kKindsLayout{"Every kind", 320, 160, "MS Sans Serif", 8, 0, kKindsControls};

}  // namespace vk::theming::test
