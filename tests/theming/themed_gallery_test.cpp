// The runtime's gallery with the three theming hooks, in the themed and the classic look: entries
// ringed by the visual style's edit frame, or exactly as without the hooks. Screenshots of both
// looks are left as artefacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/hooks.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using G = GalleryCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::Prop;
using ui::Window;

constexpr int kEntries[] = {G::ENTRY, G::READONLY, G::DISABLEDENTRY, G::PLAINREADONLY, G::COLOURENTRY};

struct Values {
    std::string entry = "C:\\Wayledger\\DATA\\";
    std::string readOnly = "Read-only, button face";
    std::string notes = "*.* DATA\\*.*\nA second line";
    std::string disabled = "Disabled";
    std::string plainReadOnly = "Read-only, white";
    std::string colour = "Coloured text";
};

std::unique_ptr<Window> OpenGallery(Values& v) {
    auto w = Window::Open(kMainGalleryLayout);
    if (!w) return w;
    w->Bind(G::ENTRY, &v.entry, 255);
    w->Bind(G::READONLY, &v.readOnly, 255);
    w->Bind(G::NOTES, &v.notes, 255);
    w->Bind(G::DISABLEDENTRY, &v.disabled, 255);
    w->Bind(G::PLAINREADONLY, &v.plainReadOnly, 255);
    w->Bind(G::COLOURENTRY, &v.colour, 255);
    w->SetProgress(G::PROGRESS, 60);
    w->SetStatus(1, "Browsing Records");
    w->SetStatus(2, "Tuesday, October 25, 2022");
    w->SetStatus(3, "09:05");
    w->Display();
    return w;
}

// Opens the gallery (with the hooks when asked), lets it settle, and captures it as it is.
RgbImage Capture(bool hooks, const std::string& artefact, bool* attached = nullptr) {
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    EXPECT_NE(w, nullptr);
    if (!w) return {};
    const bool on = hooks && theming.Opened(*w);
    if (attached) *attached = on;
    RgbImage shot;
    ui::test::RunScript(*w, {[](Window& win) { win.Select(G::CLOSE); }, [](Window&) {},
                             [&](Window& win) {
                                 EXPECT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                                 if (!artefact.empty()) {
                                     EXPECT_TRUE(WritePng(vk::test::ArtifactPath(artefact), shot));
                                 }
                             }});
    theming.Close();
    return shot;
}

TEST(ThemedGallery, EveryEntryIsRingedByTheEditFrame) {
    EngineScope engine;
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    Values v;
    WindowTheming theming;
    auto w = OpenGallery(v);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(theming.Opened(*w));
    ui::test::RunScript(
        *w, {[](Window& win) { win.Select(G::ENTRY); }, [](Window&) {},
             [&](Window& win) {
                 RgbImage shot;
                 ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                 EXPECT_TRUE(WritePng(vk::test::ArtifactPath("gallery_controls_themed.png"), shot));
                 for (int e : kEntries)
                     EXPECT_EQ(RingSides(shot, win.Handle(), win.ControlHandle(e), kEditRing), 4)
                         << "entry " << e << ": "
                         << RingFault(shot, win.Handle(), win.ControlHandle(e), kEditRing);
             }});
    theming.Close();
}

TEST(ThemedGallery, ClassicLookIsExactlyThePlainLook) {
    EngineScope engine;
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    bool attached = true;
    const RgbImage plain = Capture(false, "");
    const RgbImage hooked = Capture(true, "gallery_controls_classic.png", &attached);
    EXPECT_FALSE(attached);
    ASSERT_EQ(plain.width, hooked.width);
    ASSERT_EQ(plain.height, hooked.height);
    EXPECT_TRUE(plain.pixels == hooked.pixels);
}

}  // namespace
}  // namespace vk::theming::test
