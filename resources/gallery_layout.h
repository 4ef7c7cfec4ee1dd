#pragma once
#include "runtime/layout.h"

namespace vk {

// Control numbers of the gallery window: one of every kind of control the runtime builds, for
// looking at the plain and the themed look side by side.
struct GalleryCtl {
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
    };
};

extern const ui::WindowDef kMainGalleryLayout;

}  // namespace vk
