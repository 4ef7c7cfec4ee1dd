/*
 * Gives other code the names for the gallery's controls and access to its window definition, so
 * that a control is addressed by a constant instead of a bare position in the table.
 */
#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the gallery window: one of every kind of control the runtime builds, for
// looking at the plain and the themed look side by side.
struct GalleryCtl {
    // Values are written out instead of left to count up, because they must equal the positions in
    // kGalleryControls; no compile-time check here ties the two together.
    enum : int {
        SHEET = 1,
        TAB_CONTROLS = 2,
        TAB_LIST = 3,
        STRING = 4,
        PROMPT = 5,
        ENTRY = 6,
        READONLY = 7,
        NOTES = 8,
        GROUP = 9,
        IMAGE = 10,
        PROGRESS = 11,
        BOLDTEXT = 12,
        ICONBUTTON = 13,
        TIPBUTTON = 14,
        LISTPROMPT = 15,
        LIST = 16,
        WIZARD = 17,
        WIZARDTAB = 18,
        WIZARDTEXT = 19,
        STATUSTEXT = 20,
        CLOSE = 21,
        DISABLEDENTRY = 22,
        PLAINREADONLY = 23,
        COLOURENTRY = 24,
        CLEARLABEL = 25,
        // The main sheet's tabs go on here, far from tabs 2 and 3, so that numbers 4 to 25 stay as
        // they are.
        TAB_NESTED = 26,
        TAB_EMPTY = 27,
        TAB_BLANK = 28,
        TAB_DISABLED = 29,
        TAB_HIDDEN = 30,
        TAB_EIGHTH = 31,
        TAB_NINTH = 32,
        TAB_TENTH = 33,
        TAB_ELEVENTH = 34,
        TAB_TWELFTH = 35,
        CHECK_OFF = 36,
        CHECK_ON = 37,
        CHECK_MIXED = 38,
        CHECK_DISABLED = 39,
        CHECK_RIGHT = 40,
        CHECK_BOLD = 41,
        CHECK_THIN = 42,
        CHECK_W600 = 43,
        CHECK_FLAT = 44,
        CHECK_ICON = 45,
        RADIO_ONE = 46,
        RADIO_TWO = 47,
        INNERSHEET = 48,
        INNERTAB_ONE = 49,
        INNERTAB_TWO = 50,
        INNERTEXT = 51,
        INNERCHECK = 52,
        ARROWSHEET = 53,
        // Only the first of eight tabs is named; the others follow as 55 to 61, which is why the
        // next sheet is 62.
        ARROWTAB_1 = 54,
        RIGHTSHEET = 62,
        // Again the first of eight, covering 63 to 70. Tab k, counted from 1, is RIGHTTAB_1 + k -
        // 1.
        RIGHTTAB_1 = 63,
        TABSONLY = 71,
        TABSONLYTAB_1 = 72,
        TABSONLYTAB_2 = 73,
        TABSONLYCHECK = 74,
        LOOSECHECK = 75,
    };
};

extern const ui::WindowDef kMainGalleryLayout;

}  // namespace vk
