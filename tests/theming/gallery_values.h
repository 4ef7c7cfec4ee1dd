// The runtime's gallery opened for the theming tests, with its entries, progress bar, status zones
// and the states of its check boxes and radio buttons bound: unchecked, checked, indeterminate,
// disabled and checked, the first radio button checked.
#pragma once
#include <memory>
#include <string>

#include "resources/gallery_layout.h"
#include "runtime/win32/window.h"

namespace vk::theming::test {

struct GalleryValues {
    std::string entry = "C:\\Wayledger\\DATA\\";
    std::string readOnly = "Read-only, button face";
    std::string notes = "*.* DATA\\*.*\nA second line";
    std::string disabled = "Disabled";
    std::string plainReadOnly = "Read-only, white";
    std::string colour = "Coloured text";
    std::string checkOn = "1";
    std::string checkMixed = "2";
    std::string checkDisabled = "1";
    std::string radioOne = "1";
};

inline std::unique_ptr<ui::Window> OpenGallery(GalleryValues& v) {
    using G = GalleryCtl;
    auto w = ui::Window::Open(kMainGalleryLayout);
    if (!w) return w;
    w->Bind(G::ENTRY, &v.entry, 255);
    w->Bind(G::READONLY, &v.readOnly, 255);
    w->Bind(G::NOTES, &v.notes, 255);
    w->Bind(G::DISABLEDENTRY, &v.disabled, 255);
    w->Bind(G::PLAINREADONLY, &v.plainReadOnly, 255);
    w->Bind(G::COLOURENTRY, &v.colour, 255);
    w->Bind(G::CHECK_ON, &v.checkOn, 1);
    w->Bind(G::CHECK_MIXED, &v.checkMixed, 1);
    w->Bind(G::CHECK_DISABLED, &v.checkDisabled, 1);
    w->Bind(G::RADIO_ONE, &v.radioOne, 1);
    w->SetProgress(G::PROGRESS, 60);
    w->SetStatus(1, "Browsing Records");
    w->SetStatus(2, "Tuesday, October 25, 2022");
    w->SetStatus(3, "09:05");
    w->Display();
    return w;
}

}  // namespace vk::theming::test
